// Clone transfer speed: a full Read from radio and Write to radio against
// lrsim on a pseudo-terminal with its line pacing on (9600 baud 8N2), run
// by the program's own code through the scripted host in real time. Each is
// reported as a ratio to the wire minimum, every byte of the exchange at
// 11 bits / 9600 baud plus the 1.72 ms pause after each byte the PC sends,
// and with the CPU the program used meanwhile, as a share of one core.
// The transfer is timed from its start to the beep of the final message.
// It runs twice over: inside this program, through the scripted host, and
// as the real vcp58e in a pseudo-terminal, chosen from its Program menu,
// timed from the Enter that confirms to the terminal bell of the final
// message, with the CPU time of the vcp58e process. Needs lrsim built
// beside this benchmark (or named by LRSIM) and vcp58e.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "pty_driver.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "link/clone_transfer.h"
#include "link/serial_link.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

extern char** environ;

namespace {

constexpr double kByteMs = 11.0 * 1000.0 / 9600.0;         // start, 8 data, 2 stop bits
constexpr double kPauseMs = 2048.0 * 1000.0 / 1193182.0;   // after each byte the PC sends
constexpr double kTargetRatio = 1.10;
constexpr double kTargetCpuPercent = 10.0;
constexpr int kRuns = 3;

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

// The scripted host, noting the moment the speaker first sounds: the beep of
// "Done Reading ..." / "Done Writing ..." after the last block.
struct BenchHost : ScriptedHost {
    bool ended = false;
    double endMs = 0, endCpuMs = 0;
    void Speaker(bool on) override {
        if (on && !ended) {
            ended = true;
            endMs = NowMs();
            endCpuMs = CpuMs();
        }
        ScriptedHost::Speaker(on);
    }
};

std::string LrsimPath() {
    if (const char* env = std::getenv("LRSIM")) return env;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lrsim").string();
}

struct Sim {
    pid_t pid = -1;
    bool Start(const std::string& binary, const std::string& link) {
        std::vector<std::string> args = {binary, "--link", link};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int r = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) return false;
        struct stat st;
        for (int i = 0; i < 500 && stat(link.c_str(), &st) != 0; i++) usleep(10000);
        return stat(link.c_str(), &st) == 0;
    }
    ~Sim() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

struct Result {
    double ms, cpuMs;
};

// One transfer: Ok, then the key for the final message.
bool Transfer(BenchHost& host, int direction, Result& out) {
    host.script.clear();
    host.Key(13, scan::Enter);
    host.Key(13, scan::Enter);
    host.ended = false;
    ReleaseAllScreens();
    double start = NowMs(), startCpu = CpuMs();
    RunCloneTransfer(direction);
    if (!host.ended || lastKey != KeyEsc) return false;
    out = {host.endMs - start, host.endCpuMs - startCpu};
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
    out = {NowMs() - start, p.CpuSeconds() * 1000.0 - startCpu};
    p.Read(300);
    p.Send("\r");
    p.Read(300);
    return true;
}

void Report(const char* what, int pcBytes, int radioBytes, const std::vector<Result>& runs) {
    double minimum = (pcBytes + radioBytes) * kByteMs + pcBytes * kPauseMs;
    double worst = 0, worstCpu = 0;
    std::printf("%s: %d bytes from the PC, %d from the radio; wire minimum %.1f ms\n", what, pcBytes, radioBytes,
                minimum);
    for (const Result& r : runs) {
        double cpu = 100.0 * r.cpuMs / r.ms;
        std::printf("  %8.1f ms   ratio %5.3f   CPU %5.2f %% of one core\n", r.ms, r.ms / minimum, cpu);
        worst = std::max(worst, r.ms / minimum);
        worstCpu = std::max(worstCpu, cpu);
    }
    std::printf("  worst ratio  %5.3f   (target <= %.2f)  %s\n", worst, kTargetRatio,
                worst <= kTargetRatio ? "ok" : "OVER");
    std::printf("  worst CPU    %5.2f %% (target < %.0f %%)   %s\n", worstCpu, kTargetCpuPercent,
                worstCpu < kTargetCpuPercent ? "ok" : "OVER");
}

}  // namespace

int main() {
    char dir[] = "/tmp/vcp58e-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    std::string link = std::string(dir) + "/com1";
    setenv("VCP58E_COM1", link.c_str(), 1);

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
        if (!sim.Start(LrsimPath(), link)) {
            std::fprintf(stderr, "clone_transfer: lrsim (%s) did not come up\n", LrsimPath().c_str());
            status = 1;
        } else {
            // The read brings the radio's data, which the writes send back.
            std::vector<Result> reads, writes;
            for (int i = 0; i < kRuns && status == 0; i++) {
                Result r;
                if (!Transfer(host, 0, r)) status = 1;
                reads.push_back(r);
            }
            for (int i = 0; i < kRuns && status == 0; i++) {
                Result r;
                if (!Transfer(host, 1, r)) status = 1;
                writes.push_back(r);
            }
            // The real program: F12 opens the menu bar on File, two steps
            // right is Program; the menu opens there again afterwards.
            PtyProgram p;
            const std::string f12 = "\x1b[24~", right = "\x1b[C";
            std::vector<Result> realReads, realWrites;
            if (status == 0 && !StartOnMainScreen(p, {{"VCP58E_COM1", link}})) status = 2;
            for (int i = 0; i < kRuns && status == 0; i++) {
                Result r;
                std::vector<std::string> keys = {f12};
                if (i == 0) keys.insert(keys.end(), {right, right});
                keys.push_back("r");
                if (!EndToEnd(p, keys, "Read data from the radio.", r)) status = 2;
                realReads.push_back(r);
            }
            for (int i = 0; i < kRuns && status == 0; i++) {
                Result r;
                if (!EndToEnd(p, {f12, "w"}, "Write data to the radio.", r)) status = 2;
                realWrites.push_back(r);
            }
            p.End();
            if (status != 0) {
                std::fprintf(stderr, "clone_transfer: a transfer %s failed\n", status == 1 ? "in process" : "of vcp58e");
            } else {
                // Handshake: STX, the 8-character ID, ACK and the radio's
                // byte. Read: 'R' header and ACK from the PC, header, 8 bytes
                // and ACK from the radio, 32 blocks. Write: header and 8 bytes
                // from the PC, ACK from the radio, 30 blocks.
                const int readPc = 2 + 32 * 5, readRadio = 9 + 32 * 13;
                const int writePc = 2 + 30 * 12, writeRadio = 9 + 30 * 1;
                std::printf("In process (the link and transfer code, scripted host):\n");
                Report("Read from radio", readPc, readRadio, reads);
                Report("Write to radio", writePc, writeRadio, writes);
                std::printf("\nvcp58e in a pseudo-terminal (Program menu, terminal output included):\n");
                Report("Read from radio", readPc, readRadio, realReads);
                Report("Write to radio", writePc, writeRadio, realWrites);
                std::printf("\nThe minimum adds each PC byte's line time to the pause after it; on the line\n"
                            "the pause covers that byte, so a transfer can come in under 1.00.\n");
            }
        }
    }
    RemoveLinkTickHook();
    SerialCloseAll();
    std::filesystem::remove_all(dir);
    return status;
}
