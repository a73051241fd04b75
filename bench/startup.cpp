// Start-up: the time from starting vcp58e in a pseudo-terminal to its first
// full frame (the banner's last cell drawn), for a terminal that answers
// the start-up queries at once, after 30 ms, and never; each as a ratio to
// a yardstick program that writes the same bytes without waiting for
// anything (this benchmark started again as that program). The best run of
// each is compared: a start of 2 ms meets the machine's scheduling noise,
// which only ever adds. Then the
// program's wake-ups while the banner waits for a key. Needs vcp58e built.
//
//   bench_startup           30 runs a case, 10 s on the banner
//   bench_startup --short   15 runs a case, 3 s on the banner; exits 1 when
//                           a target is missed (as CI runs it)
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pty_driver.h"

namespace {

// The banner's bottom right corner, the last cell it draws.
const char kLastCell[] = "\xe2\x95\x9d";
constexpr double kTargetRatio = 1.2;

// The yardstick: writes the file's bytes to the terminal in one write and
// waits for a key, as the program does.
int Yardstick(const char* file) {
    std::ifstream f(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    (void)n;
    char c;
    n = read(STDIN_FILENO, &c, 1);
    return 0;
}

struct Run {
    pid_t pid = -1;
    int master = -1;
    std::string out;
    ~Run() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status;
            waitpid(pid, &status, 0);
        }
        if (master >= 0) close(master);
    }
};

// Starts argv in a fresh 80 x 25 pseudo-terminal and returns the
// milliseconds to the first full frame; the terminal answers the device
// attributes request after answerMs (-1 never).
double TimeToFrame(const std::vector<std::string>& args, const std::string& home, int answerMs, Run& r,
                   int64_t* frameAtUs = nullptr) {
    winsize ws = {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    auto t0 = std::chrono::steady_clock::now();
    r.pid = forkpty(&r.master, nullptr, nullptr, &ws);
    if (r.pid == 0) {
        setenv("VCP58E_HOME", home.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    auto elapsedUs = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    int64_t askedAt = -1;
    bool answered = false;
    for (;;) {
        int64_t now = elapsedUs();
        if (now > 5000000) return -1;
        if (!answered && askedAt >= 0 && answerMs >= 0 && now >= askedAt + answerMs * 1000) {
            ssize_t n = write(r.master, "\x1b[?62;22c", 9);
            (void)n;
            answered = true;
        }
        pollfd p = {r.master, POLLIN, 0};
        if (poll(&p, 1, 1) <= 0) continue;
        char buf[65536];
        ssize_t n = read(r.master, buf, sizeof buf);
        if (n <= 0) return -1;
        r.out.append(buf, static_cast<size_t>(n));
        if (askedAt < 0 && r.out.find("\x1b[c") != std::string::npos) askedAt = elapsedUs();
        if (r.out.find(kLastCell) != std::string::npos) {
            if (frameAtUs) *frameAtUs = elapsedUs();
            return static_cast<double>(elapsedUs()) / 1000.0;
        }
    }
}

double Best(const std::vector<double>& v) {
    double best = -1;
    for (double x : v) {
        if (x > 0 && (best < 0 || x < best)) best = x;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--yardstick") == 0) return Yardstick(argv[2]);
    bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int runs = brief ? 15 : 30;
    const int idleSeconds = brief ? 3 : 10;

    char dir[] = "/tmp/vcp58e-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string home = dir;
    // A first start installs the folders and the help file; the bytes of
    // its banner are the yardstick's.
    std::string frameBytes;
    {
        Run r;
        if (TimeToFrame({VCP58E_BINARY}, home, 0, r) < 0) {
            std::fprintf(stderr, "startup: vcp58e drew no banner\n");
            return 1;
        }
        frameBytes = r.out.substr(0, r.out.find(kLastCell) + std::strlen(kLastCell));
    }
    const std::string frameFile = home + "/frame.bin";
    std::ofstream(frameFile, std::ios::binary) << frameBytes;
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    self[len] = 0;

    bool ok = true;
    std::printf("start to first full frame in a pseudo-terminal (best of %d runs):\n", runs);
    const struct {
        const char* name;
        int answerMs;
    } cases[] = {{"answers at once", 0}, {"answers after 30 ms", 30}, {"never answers", -1}};
    for (const auto& c : cases) {
        std::vector<double> program, yardstick;
        double p = -1, y = -1, ratio = 0;
        bool met = false;
        // A busy moment of the machine only ever adds to a start of 2 ms: a
        // case that misses gets up to two more rounds of runs, and the best
        // of all of them counts.
        int rounds = 0;
        while (!met && rounds < 3) {
            rounds++;
            for (int i = 0; i < runs; i++) {
                // Taken in turns, so both meet the machine's load alike.
                Run a, b;
                program.push_back(TimeToFrame({VCP58E_BINARY}, home, c.answerMs, a));
                yardstick.push_back(TimeToFrame({self, "--yardstick", frameFile}, home, c.answerMs, b));
            }
            p = Best(program);
            y = Best(yardstick);
            ratio = p / y;
            met = p > 0 && y > 0 && ratio <= kTargetRatio;
        }
        ok = ok && met;
        std::printf("  %-20s %7.1f ms, yardstick %7.1f ms, ratio %5.2f   (target <= %.1f)  %s%s\n", c.name, p, y, ratio,
                    kTargetRatio, met ? "ok" : "OVER", rounds > 1 ? "  (after more runs)" : "");
    }

    // Wake-ups while the banner waits for a key, the queries unanswered.
    {
        Run r;
        if (TimeToFrame({VCP58E_BINARY}, home, -1, r) < 0) return 1;
        PtyProgram probe;
        probe.pid = r.pid;
        usleep(300000);  // the last of start-up settles
        long before = probe.Wakeups();
        usleep(static_cast<useconds_t>(idleSeconds) * 1000000);
        long wakeups = probe.Wakeups() - before;
        probe.pid = -1;
        double perSecond = static_cast<double>(wakeups) / idleSeconds;
        bool met = wakeups == 0;
        ok = ok && met;
        std::printf("idle on the banner for %d s: %6.1f wake-ups per second   (target 0)  %s\n", idleSeconds, perSecond,
                    met ? "ok" : "OVER");
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return ok ? 0 : 1;
}
