// The real vcp58e in a pseudo-terminal for the benchmarks: started in a
// fresh home folder, its output collected (and its device attributes
// request answered, as a terminal would), keys sent, its CPU time read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
    std::string out;
    std::string home;
    bool answered = false;

    ~PtyProgram() {
        End();
        if (master >= 0) close(master);
        if (!home.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        }
    }

    bool Start(const std::vector<std::pair<std::string, std::string>>& env) {
        char dir[] = "/tmp/vcp58e-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr) return false;
        home = dir;
        winsize ws = {};
        ws.ws_col = 80;
        ws.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid < 0) return false;
        if (pid == 0) {
            setenv("VCP58E_HOME", home.c_str(), 1);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("COLORTERM");
            unsetenv("NO_COLOR");
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            execl(VCP58E_BINARY, VCP58E_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    static int64_t NowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Reads for ms milliseconds; the size of every read goes to chunks.
    void Read(int ms, std::vector<size_t>* chunks = nullptr) {
        int64_t deadline = NowMs() + ms;
        for (;;) {
            int64_t left = deadline - NowMs();
            if (left <= 0) return;
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[65536];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return;
            out.append(buf, static_cast<size_t>(n));
            if (chunks) chunks->push_back(static_cast<size_t>(n));
            if (!answered && out.find("\x1b[c") != std::string::npos) {
                Send("\x1b[?62;22c");
                answered = true;
            }
        }
    }

    bool WaitFor(const std::string& text, int timeoutMs, size_t from = 0) {
        int64_t deadline = NowMs() + timeoutMs;
        while (out.find(text, from) == std::string::npos) {
            if (NowMs() >= deadline) return false;
            Read(20);
        }
        return true;
    }

    void Send(const std::string& bytes) {
        ssize_t n = write(master, bytes.data(), bytes.size());
        (void)n;
    }

    // CPU time the program used so far, in seconds.
    double CpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
        double ns = 0;
        f >> ns;
        return ns / 1e9;
    }

    // Times the program was woken (context switches it gave up).
    long Wakeups() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(f, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
        }
        return 0;
    }

    void End() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
        pid = -1;
    }
};

// Starts the program and brings it to the main screen; false when it did
// not get there.
inline bool StartOnMainScreen(PtyProgram& p, const std::vector<std::pair<std::string, std::string>>& env,
                              size_t* bannerBytes = nullptr, size_t* mainBytes = nullptr) {
    if (!p.Start(env)) return false;
    if (!p.WaitFor("Press any key to start.", 10000)) return false;
    p.Read(300);  // the banner complete
    if (bannerBytes) *bannerBytes = p.out.size();
    size_t before = p.out.size();
    p.Send("\r");
    // "Alt:Menu", or "F12:Menu" where the terminal cannot report a lone Alt.
    if (!p.WaitFor(":Menu", 10000, before)) return false;
    p.Read(300);
    if (mainBytes) *mainBytes = p.out.size() - before;
    return true;
}
