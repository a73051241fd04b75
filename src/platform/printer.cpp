#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string job;
bool jobOpen = false;

// Commands still at work when their job was handed over; reaped later so
// that they do not linger as zombies.
constexpr int kPendingMax = 16;
pid_t pending[kPendingMax];
int pendingCount = 0;

// How long a print command may take before the program goes on without
// waiting for its end (a spooler such as lp answers at once).
constexpr int kCommandWaitMs = 10000;

void ReapPending() {
    int kept = 0;
    for (int i = 0; i < pendingCount; i++) {
        if (waitpid(pending[i], nullptr, WNOHANG) == 0) pending[kept++] = pending[i];
    }
    pendingCount = kept;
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

// The path opened for appending; a FIFO without a reader or a printer
// device that is off line refuses at once instead of blocking.
int OpenForAppend(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return -1;
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool AppendToPath(const std::string& path, const std::string& data) {
    int fd = OpenForAppend(path);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data);
    if (close(fd) != 0) ok = false;
    return ok;
}

// The report goes into an unlinked temporary file that becomes the
// command's standard input, so the command reads it at its own pace and
// the program never blocks on a command that does not read.
int ReportFile(const std::string& data) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/vcp58e-print-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return -1;
    unlink(name.c_str());
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (!WriteAll(fd, data) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseFrom(int first) {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
    for (int fd = first; fd < 1024; fd++) close(fd);
}

bool RunCommand(const std::string& command, const std::string& data) {
    int input = ReportFile(data);
    if (input < 0) return false;
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int done[2];
    if (devNull < 0 || pipe2(done, O_CLOEXEC) != 0) {
        close(input);
        if (devNull >= 0) close(devNull);
        return false;
    }
    // The command's own output would land on the full-screen display.
    char sh[] = "/bin/sh", shName[] = "sh", dashC[] = "-c";
    char* argv[] = {shName, dashC, const_cast<char*>(command.c_str()), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        int in = fcntl(input, F_DUPFD, 10);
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
    close(input);
    close(devNull);
    close(done[1]);
    if (pid < 0) {
        close(done[0]);
        return false;
    }
    struct pollfd p = {done[0], POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, kCommandWaitMs);
    } while (r < 0 && errno == EINTR);
    close(done[0]);
    int status = 0;
    pid_t w = waitpid(pid, &status, r > 0 ? 0 : WNOHANG);
    if (w == 0) {
        if (pendingCount < kPendingMax) pending[pendingCount++] = pid;
        return true;
    }
    return w == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    ReapPending();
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
