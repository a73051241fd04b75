// Clone transfer speed: a full Read from radio and Write to radio against
// lrsim on a pseudo-terminal with its line pacing on (9600 baud 8N2), run
// by the program's own code through the scripted host in real time, and
// by the real vcp58e in a pseudo-terminal (chosen from its Program menu,
// timed from the Enter that confirms to the terminal bell of the final
// message, with the CPU time of the vcp58e process).
//
// The yardstick, in the same run against the same lrsim: a minimal client
// that does only the clone exchange (STX and the ID, the ACK, then the
// blocks), pausing exactly 1.72 ms after each byte it sends and reading
// each answer whole. Targets: every transfer within 1.02 times the
// yardstick's time (the best of the runs of each), and at most 5 ms of CPU
// per transfer beyond what the yardstick itself spends (the least of the
// runs of each). The pause after each byte the PC sends costs one wake-up
// whose price is the machine's: the benchmark also shows what the pauses
// alone cost (a loop that only sleeps 1.72 ms once for each byte sent), the
// floor below which no client that pauses after each byte can go, and the
// wake-ups of each transfer. A target missed gets up to two more rounds of
// runs. Exits 1 when a target is missed, 2 when a transfer failed.
//
// --short: fewer runs (for CI). Needs lrsim built beside this benchmark (or
// named by LRSIM) and vcp58e.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "link/clone_transfer.h"
#include "link/serial_link.h"
#include "lrsim_process.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "pty_driver.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr double kTargetRatio = 1.02;
constexpr double kTargetExtraCpuMs = 5.0;
int runCount = 5;
constexpr int kMaxRounds = 3;
int rounds = 0;
bool missed = false;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double CpuMs() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Times this process was woken (context switches it gave up).
long Wakeups() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// The scripted host, noting the moment the speaker first sounds: the beep of
// "Done Reading ..." / "Done Writing ..." after the last block.
struct BenchHost : ScriptedHost {
    bool ended = false;
    double endMs = 0, endCpuMs = 0;
    long endWakeups = 0;
    void Speaker(bool on) override {
        if (on && !ended) {
            ended = true;
            endMs = NowMs();
            endCpuMs = CpuMs();
            endWakeups = Wakeups();
        }
        ScriptedHost::Speaker(on);
    }
};

struct Result {
    double ms, cpuMs;
    long wakeups;
};

// One transfer: Ok, then the key for the final message.
bool Transfer(BenchHost& host, int direction, Result& out) {
    host.script.clear();
    host.Key(13, scan::Enter);
    host.Key(13, scan::Enter);
    host.ended = false;
    ReleaseAllScreens();
    double start = NowMs(), startCpu = CpuMs();
    long startWakeups = Wakeups();
    RunCloneTransfer(direction);
    if (!host.ended || lastKey != KeyEsc) return false;
    out = {host.endMs - start, host.endCpuMs - startCpu, host.endWakeups - startWakeups};
    return true;
}

// The real program: keys to its Program menu item, Enter to confirm, and
// the time until the bell of "Done ...", then a key for the message.
bool EndToEnd(PtyProgram& p, const std::vector<std::string>& keys, const char* question, Result& out) {
    size_t from = p.out.size();
    for (const std::string& k : keys) {
        p.Send(k);
        p.Read(150);
    }
    if (!p.WaitFor(question, 5000, from)) return false;
    from = p.out.size();
    double start = NowMs(), startCpu = p.CpuSeconds() * 1000.0;
    long startWakeups = p.Wakeups();
    p.Send("\r");
    while (p.out.find('\a', from) == std::string::npos) {
        if (NowMs() - start > 10000) return false;
        pollfd pf = {p.master, POLLIN, 0};
        if (poll(&pf, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = read(p.master, buf, sizeof buf);
        if (n <= 0) return false;
        p.out.append(buf, static_cast<size_t>(n));
    }
    out = {NowMs() - start, p.CpuSeconds() * 1000.0 - startCpu, p.Wakeups() - startWakeups};
    p.Read(300);
    p.Send("\r");
    p.Read(300);
    return true;
}

// ---- the yardstick: only the clone exchange, exactly paced ----------------------

struct MinimalClient {
    int fd = -1;

    bool Open(const std::string& path) {
        fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        termios t;
        if (tcgetattr(fd, &t) != 0) return false;
        cfmakeraw(&t);
        t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
        tcflush(fd, TCIOFLUSH);
        return true;
    }
    ~MinimalClient() {
        if (fd >= 0) close(fd);
    }

    static int64_t Ns() {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }

    static void Pause() {
        int64_t until = Ns() + kSerialPacingNs;
        timespec t = {static_cast<time_t>(until / 1000000000LL), static_cast<long>(until % 1000000000LL)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {}
    }

    // Each byte, then exactly the pause after it.
    bool Send(const uint8_t* bytes, int count) {
        for (int i = 0; i < count; i++) {
            if (write(fd, &bytes[i], 1) != 1) return false;
            Pause();
        }
        return true;
    }

    bool Receive(uint8_t* buf, int count) {
        int got = 0;
        while (got < count) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return false;
            ssize_t n = read(fd, buf + got, static_cast<size_t>(count - got));
            if (n <= 0) return false;
            got += static_cast<int>(n);
        }
        return true;
    }

    bool Exchange(const uint8_t* out, int n, uint8_t* in, int m) { return Send(out, n) && Receive(in, m); }

    bool Handshake() {
        uint8_t stx = 0x02, ack = 0x06, id[8], b;
        return Exchange(&stx, 1, id, 8) && Exchange(&ack, 1, &b, 1);
    }

    bool Read(uint8_t* image) {
        if (!Handshake()) return false;
        for (int a = 0; a < 256; a += 8) {
            uint8_t request[4] = {'R', 0x00, static_cast<uint8_t>(a), 0x08}, answer[12], ack = 0x06, b;
            if (!Exchange(request, 4, answer, 12) || !Exchange(&ack, 1, &b, 1)) return false;
            std::memcpy(image + a, answer + 4, 8);
        }
        return true;
    }

    bool Write(const uint8_t* image) {
        if (!Handshake()) return false;
        for (int a = 0; a < 240; a += 8) {
            uint8_t block[12] = {'W', 0x00, static_cast<uint8_t>(a), 0x08}, b;
            std::memcpy(block + 4, image + a, 8);
            if (!Exchange(block, 12, &b, 1)) return false;
        }
        return true;
    }
};

bool Yardstick(const std::string& link, int direction, Result& out) {
    MinimalClient c;
    if (!c.Open(link)) return false;
    static uint8_t image[256];
    double start = NowMs(), startCpu = CpuMs();
    long startWakeups = Wakeups();
    bool ok = direction == 0 ? c.Read(image) : c.Write(image);
    out = {NowMs() - start, CpuMs() - startCpu, Wakeups() - startWakeups};
    return ok;
}

// What the pauses alone cost: one exact 1.72 ms sleep for each of count
// bytes, nothing sent.
Result PausesAlone(int count) {
    double start = NowMs(), startCpu = CpuMs();
    long startWakeups = Wakeups();
    MinimalClient c;
    for (int i = 0; i < count; i++) c.Pause();
    return {NowMs() - start, CpuMs() - startCpu, Wakeups() - startWakeups};
}

double Best(const std::vector<Result>& runs) {
    double best = 1e30;
    for (const Result& r : runs) best = std::min(best, r.ms);
    return best;
}

double LeastCpu(const std::vector<Result>& runs) {
    double least = 1e30;
    for (const Result& r : runs) least = std::min(least, r.cpuMs);
    return least;
}

// Whether the runs of one transfer meet both targets.
bool Met(const std::vector<Result>& runs, double yardstickMs, double yardstickCpuMs) {
    return Best(runs) / yardstickMs <= kTargetRatio && LeastCpu(runs) - yardstickCpuMs <= kTargetExtraCpuMs;
}

// The runs of one transfer against the yardstick's best time and least CPU.
void Report(const char* what, const std::vector<Result>& runs, double yardstickMs, double yardstickCpuMs) {
    double best = Best(runs);
    std::printf("%s:\n", what);
    for (const Result& r : runs) {
        std::printf("  %8.1f ms   ratio %5.3f   CPU %6.2f ms   %4ld wake-ups\n", r.ms, r.ms / yardstickMs, r.cpuMs,
                    r.wakeups);
    }
    double extraCpu = LeastCpu(runs) - yardstickCpuMs;
    bool ratioOk = best / yardstickMs <= kTargetRatio, cpuOk = extraCpu <= kTargetExtraCpuMs;
    std::printf("  best ratio  %5.3f    (target <= %.2f)  %s\n", best / yardstickMs, kTargetRatio,
                ratioOk ? "ok" : "OVER");
    std::printf("  CPU beyond the yardstick's %6.2f ms (target <= %.0f ms)  %s\n", extraCpu, kTargetExtraCpuMs,
                cpuOk ? "ok" : "OVER");
    if (!ratioOk || !cpuOk) missed = true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--short") == 0) {
            runCount = 2;
        } else {
            std::fprintf(stderr, "usage: clone_transfer [--short]\n");
            return 2;
        }
    }
    char dir[] = "/tmp/vcp58e-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 2;
    std::string link = std::string(dir) + "/com1";
    setenv("VCP58E_COM1", link.c_str(), 1);
    // The yardstick's pauses are exact too.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    static BenchHost host;
    host.realTime = true;
    host.idleLimit = 0;
    SetHost(&host);
    SetColorDefaults();
    BuildNumberTexts();
    comPort = 0;
    InstallLinkTickHook();
    ClearRadioImage();

    int status = 0;
    {
        Sim sim;
        if (!sim.Start(link)) {
            std::fprintf(stderr, "clone_transfer: lrsim (%s) did not come up\n", Beside("lrsim", "LRSIM").c_str());
            status = 2;
        } else {
            // The read brings the radio's data, which the writes send back.
            // Yardstick and program take turns, so a busy moment of the
            // machine falls on both alike. A target missed gets up to two
            // more rounds of runs (the machine's noise only ever adds), and
            // the best of all rounds counts.
            std::vector<Result> reads, writes, stickReads, stickWrites, realReads, realWrites;
            for (int round = 1; round <= kMaxRounds && status == 0; round++) {
                rounds = round;
                for (int direction = 0; direction < 2 && status == 0; direction++) {
                    for (int i = 0; i < runCount && status == 0; i++) {
                        Result r;
                        SerialCloseAll();
                        if (!Yardstick(link, direction, r)) status = 3;
                        (direction == 0 ? stickReads : stickWrites).push_back(r);
                        if (status == 0 && !Transfer(host, direction, r)) status = 1;
                        (direction == 0 ? reads : writes).push_back(r);
                    }
                }
                SerialCloseAll();
                // The real program: F12 opens the menu bar on File, two steps
                // right is Program; the menu opens there again afterwards.
                PtyProgram p;
                const std::string f12 = "\x1b[24~", right = "\x1b[C";
                if (status == 0 && !StartOnMainScreen(p, {{"VCP58E_COM1", link}})) status = 2;
                for (int i = 0; i < runCount && status == 0; i++) {
                    Result r;
                    std::vector<std::string> keys = {f12};
                    if (i == 0) keys.insert(keys.end(), {right, right});
                    keys.push_back("r");
                    if (!EndToEnd(p, keys, "Read data from the radio.", r)) status = 2;
                    realReads.push_back(r);
                }
                for (int i = 0; i < runCount && status == 0; i++) {
                    Result r;
                    if (!EndToEnd(p, {f12, "w"}, "Write data to the radio.", r)) status = 2;
                    realWrites.push_back(r);
                }
                p.End();
                if (status != 0) break;
                double stickRead = Best(stickReads), stickWrite = Best(stickWrites);
                double stickReadCpu = LeastCpu(stickReads), stickWriteCpu = LeastCpu(stickWrites);
                if (Met(reads, stickRead, stickReadCpu) && Met(writes, stickWrite, stickWriteCpu) &&
                    Met(realReads, stickRead, stickReadCpu) && Met(realWrites, stickWrite, stickWriteCpu))
                    break;
            }
            if (status != 0) {
                std::fprintf(stderr, "clone_transfer: a transfer %s failed\n",
                             status == 1   ? "in process"
                             : status == 3 ? "of the yardstick"
                                           : "of vcp58e");
                status = 2;
            } else {
                // Bytes the PC sends: the handshake's STX and ACK; read: 'R'
                // header and ACK, 32 blocks; write: header and 8 bytes, 30
                // blocks. Each is followed by its pause.
                const int readPc = 2 + 32 * 5, writePc = 2 + 30 * 12;
                std::vector<Result> aloneReads, aloneWrites;
                for (int i = 0; i < runCount; i++) {
                    aloneReads.push_back(PausesAlone(readPc));
                    aloneWrites.push_back(PausesAlone(writePc));
                }
                double stickRead = Best(stickReads), stickWrite = Best(stickWrites);
                double stickReadCpu = LeastCpu(stickReads), stickWriteCpu = LeastCpu(stickWrites);
                if (rounds > 1) std::printf("%d rounds (a target was missed after %d)\n", rounds, rounds - 1);
                std::printf("Yardstick (only the clone exchange, exact pacing), best of %zu:\n", stickReads.size());
                std::printf("  read  %8.1f ms   CPU %6.2f ms   %4ld wake-ups\n", stickRead, stickReadCpu,
                            stickReads[0].wakeups);
                std::printf("  write %8.1f ms   CPU %6.2f ms   %4ld wake-ups\n", stickWrite, stickWriteCpu,
                            stickWrites[0].wakeups);
                std::printf("The pauses alone (one 1.72 ms sleep for each byte the PC sends), least of %d:\n",
                            runCount);
                std::printf("  read  (%3d bytes)   CPU %6.2f ms   %.1f us a wake-up\n", readPc, LeastCpu(aloneReads),
                            LeastCpu(aloneReads) * 1000.0 / readPc);
                std::printf("  write (%3d bytes)   CPU %6.2f ms   %.1f us a wake-up\n", writePc, LeastCpu(aloneWrites),
                            LeastCpu(aloneWrites) * 1000.0 / writePc);
                std::printf("\nIn process (the link and transfer code, scripted host):\n");
                Report("Read from radio", reads, stickRead, stickReadCpu);
                Report("Write to radio", writes, stickWrite, stickWriteCpu);
                std::printf("\nvcp58e in a pseudo-terminal (Program menu, terminal output included):\n");
                Report("Read from radio", realReads, stickRead, stickReadCpu);
                Report("Write to radio", realWrites, stickWrite, stickWriteCpu);
                if (missed) {
                    std::printf("\nA target was missed.\n");
                    status = 1;
                }
            }
        }
    }
    RemoveLinkTickHook();
    SerialCloseAll();
    std::filesystem::remove_all(dir);
    return status;
}
