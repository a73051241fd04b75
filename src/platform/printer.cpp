#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

std::string job;
bool jobOpen = false;

// How long one report may take to be handed over: the printer file must
// take it, the print command must read it and end, within this time (a
// spooler such as lp answers at once). Beyond it the printer is not ready.
int handOverLimitMs = 10000;
// After SIGTERM, the time a command is given to end before SIGKILL.
constexpr int kTermGraceMs = 500;

// The print command at work (the leader of its own process group), for
// the signal handlers that end the program; 0 when none.
volatile sig_atomic_t runningCommand = 0;

int64_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int MsLeft(int64_t deadline) {
    int64_t left = deadline - NowMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program the command starts: its first word, looked up as the shell
// would (a word with a slash is a path, any other is searched in PATH).
bool CommandProgramFound(const std::string& command) {
    size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    size_t end = command.find_first_of(" \t;|&<>()", begin);
    std::string word = command.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (word.empty()) return false;
    if (word.find('/') != std::string::npos) return IsExecutableFile(word);
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (IsExecutableFile((dir.empty() ? std::string(".") : dir) + "/" + word)) return true;
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}

// The path opened for appending, and kept non-blocking: a FIFO without a
// reader or a printer device that is off line refuses at once, and one
// that stops taking data cannot hold the program.
int OpenForAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
}

// A write to a pipe or FIFO whose reader has gone raises SIGPIPE, which
// would end the program; it is held back while the printer is written and
// taken off again if it came, so the write just fails with EPIPE.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigprocmask(SIG_BLOCK, &pipeOnly, &old_);
        sigpending(&pendingBefore_);
    }
    ~SigpipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) && !sigismember(&pendingBefore_, SIGPIPE)) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            struct timespec zero = {0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {}
        }
        sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  private:
    sigset_t old_;
    sigset_t pendingBefore_;
};

// Writes what is left of data from *done on, as far as the descriptor
// takes it now. False when it refuses for good (the reader has gone, a
// device error); true while it is only full.
bool WriteSome(int fd, const std::string& data, size_t* done) {
    while (*done < data.size()) {
        ssize_t n = write(fd, data.data() + *done, data.size() - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        *done += static_cast<size_t>(n);
    }
    return true;
}

bool AppendToPath(const std::string& path, const std::string& data) {
    int fd = OpenForAppend(path);
    if (fd < 0) return false;
    SigpipeHeld held;
    const int64_t deadline = NowMs() + handOverLimitMs;
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        ok = WriteSome(fd, data, &done);
        if (!ok || done == data.size()) break;
        // Full: wait for room, but never past the limit.
        struct pollfd p = {fd, POLLOUT, 0};
        int left = MsLeft(deadline);
        int r = left > 0 ? poll(&p, 1, left) : 0;
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) ok = false;  // the printer stopped taking data
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

void CloseFrom(int first) {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
    for (int fd = first; fd < 1024; fd++) close(fd);
}

// The command and whatever it started: SIGTERM (with SIGCONT for a
// stopped one), then SIGKILL once the grace is over, then its shell
// reaped. Async-signal-safe.
void EndCommandGroup(pid_t pid, int graceMs) {
    kill(-pid, SIGTERM);
    kill(-pid, SIGCONT);
    struct timespec step = {0, 10 * 1000000};
    for (int waited = 0; waited < graceMs; waited += 10) {
        siginfo_t info;
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        nanosleep(&step, nullptr);
    }
    kill(-pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// The report goes to the command's standard input through a pipe, which
// the command must drain, and the command must end, within the hand-over
// limit; a command that does not is ended with all it started.
bool RunCommand(const std::string& command, const std::string& data) {
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int input[2] = {-1, -1}, done[2] = {-1, -1};
    if (devNull < 0 || pipe2(input, O_CLOEXEC) != 0 || pipe2(done, O_CLOEXEC) != 0) {
        for (int fd : {devNull, input[0], input[1], done[0], done[1]})
            if (fd >= 0) close(fd);
        return false;
    }
    // The command's own output would land on the full-screen display.
    char sh[] = "/bin/sh", shName[] = "sh", dashC[] = "-c";
    char* argv[] = {shName, dashC, const_cast<char*>(command.c_str()), nullptr};
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own, so that all it starts can be ended
        // together; and it dies with the program even when the program is
        // killed outright.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        int in = fcntl(input[0], F_DUPFD, 10);
        int out = fcntl(devNull, F_DUPFD, 10);
        int end = fcntl(done[1], F_DUPFD, 10);
        if (in < 0 || out < 0 || end < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Held open by the command until it ends: the program sees the
        // end as the pipe's hang-up.
        dup2(end, 3);
        CloseFrom(4);
        execv(sh, argv);
        _exit(127);
    }
    close(devNull);
    close(input[0]);
    close(done[1]);
    if (pid < 0) {
        close(input[1]);
        close(done[0]);
        return false;
    }
    setpgid(pid, pid);  // also here, so that it holds before the child runs
    runningCommand = pid;

    int fl = fcntl(input[1], F_GETFL);
    if (fl >= 0) fcntl(input[1], F_SETFL, fl | O_NONBLOCK);
    const int64_t deadline = NowMs() + handOverLimitMs;
    size_t written = 0;
    bool taken = true;  // the command has read all of the report so far
    bool ended = false;
    {
        SigpipeHeld held;
        for (;;) {
            if (input[1] >= 0) {
                if (!WriteSome(input[1], data, &written)) taken = false;
                if (!taken || written == data.size()) {
                    close(input[1]);
                    input[1] = -1;
                }
            }
            struct pollfd p[2] = {{done[0], POLLIN, 0}, {input[1], POLLOUT, 0}};
            int left = MsLeft(deadline);
            if (left == 0) break;
            int r = poll(p, input[1] >= 0 ? 2 : 1, left);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) break;
            if (p[0].revents & POLLIN) {
                // Whatever the command writes there is not for the program.
                char scratch[256];
                if (read(done[0], scratch, sizeof scratch) > 0) continue;
                ended = true;
                break;
            }
            if (p[0].revents != 0) {
                ended = true;
                break;
            }
        }
    }
    if (input[1] >= 0) close(input[1]);
    close(done[0]);

    // The shell has closed its end: it is ending or has ended; it still
    // has until the limit to do so.
    bool exited = false;
    siginfo_t info;
    while (ended) {
        info.si_pid = 0;
        int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid) {
            exited = true;
            break;
        }
        if ((r < 0 && errno != EINTR) || MsLeft(deadline) == 0) break;
        struct timespec step = {0, 5 * 1000000};
        nanosleep(&step, nullptr);
    }
    bool ok = false;
    if (exited) {
        // Anything it left running in its group goes with it; the shell,
        // not reaped yet, keeps the group's number from being reused.
        kill(-pid, SIGKILL);
        int status = 0;
        pid_t w;
        do {
            w = waitpid(pid, &status, 0);
        } while (w < 0 && errno == EINTR);
        ok = taken && written == data.size() && w == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        EndCommandGroup(pid, kTermGraceMs);
    }
    runningCommand = 0;
    return ok;
}

}  // namespace

PrinterTarget ConfiguredPrinter() {
    const char* v = std::getenv("VCP58E_PRINTER");
    std::string s = v && *v ? v : "|lp";
    if (s[0] == '|') return {true, s.substr(1)};
    return {false, s};
}

bool PrinterOnline() {
    PrinterTarget t = ConfiguredPrinter();
    if (t.isCommand) return CommandProgramFound(t.value);
    int fd = OpenForAppend(t.value);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void PrinterBeginJob() {
    job.clear();
    jobOpen = true;
}

void PrinterPutChar(uint8_t c) {
    if (jobOpen) job.push_back(static_cast<char>(c));
}

bool PrinterEndJob() {
    if (!jobOpen) return false;
    jobOpen = false;
    PrinterTarget t = ConfiguredPrinter();
    bool ok = t.isCommand ? RunCommand(t.value, job) : AppendToPath(t.value, job);
    job.clear();
    return ok;
}

void SetPrinterTimeLimit(int ms) { handOverLimitMs = ms; }

void EndPrinterCommand() {
    pid_t pid = runningCommand;
    if (pid <= 0) return;
    runningCommand = 0;
    int e = errno;
    EndCommandGroup(pid, 100);
    errno = e;
}
