/*
 * Runs the program binary in a pseudo-terminal whose other end is a libvterm instance. Start forks
 * the child onto the slave side. Pump reads the master, feeds the bytes to libvterm and counts
 * kitty pops, and libvterm's output callback writes its replies back to the master. The screen and
 * fallback callbacks record alternate screen, cursor and kitty state and answer two queries
 * libvterm does not know. Start must succeed before any other method, since it sets vt, screen and
 * master. The destructor kills and reaps the child, closes both descriptors, frees libvterm and
 * removes the temporary home.
 */
#include "e2e/vterm_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/cp437.h"

namespace {

// The steady clock is used, so deadlines are not moved by changes to the wall clock.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// libvterm's output hook; user is the E2eTerminal registered in Start. Replies are dropped while
// silent or before openpty has set master. The write result is ignored, so a partial write is not
// retried.
void OnOutput(const char* s, size_t len, void* user) {
    auto* t = static_cast<E2eTerminal*>(user);
    if (t->master >= 0 && !t->silent) {
        ssize_t n = write(t->master, s, len);
        (void)n;
    }
}

// Every property is accepted (returns 1), but only these three are recorded.
int OnSetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<E2eTerminal*>(user);
    switch (prop) {
        case VTERM_PROP_ALTSCREEN: t->altScreen = val->boolean; break;
        case VTERM_PROP_CURSORVISIBLE: t->cursorVisible = val->boolean; break;
        case VTERM_PROP_CURSORSHAPE: t->cursorShape = val->number; break;
        default: break;
    }
    return 1;
}

// The kitty keyboard protocol, which libvterm does not know: the query is
// answered (before libvterm answers the device attributes request that
// follows it), pushes and pops are counted.
int OnUnknownCsi(const char* leader, const long args[], int argcount, const char*, char command, void* user) {
    auto* t = static_cast<E2eTerminal*>(user);
    // Only CSI sequences ending in 'u' that carry a leader are handled here; returning 0 leaves
    // every other sequence to libvterm.
    if (command != 'u' || leader == nullptr) return 0;
    if (leader[0] == '?' && t->emulateKitty) {
        // The reply echoes the last pushed flags: after CSI > 5 u the query is answered with ESC [
        // ? 5 u.
        std::string reply = "\x1b[?" + std::to_string(t->kittyFlags) + "u";
        OnOutput(reply.data(), reply.size(), t);
    } else if (leader[0] == '>') {
        t->kittyPushes++;
        // Pushes are counted even when kitty emulation is off. A push without arguments sets the
        // flags to 0, and CSI_ARG strips libvterm's sub-parameter marking from the value.
        t->kittyFlags = argcount > 0 ? static_cast<int>(CSI_ARG(args[0])) : 0;
    }
    return 1;
}

// The palette query: answered as xterm does (its colour 255 is #EEEEEE).
int OnUnknownOsc(const char* command, size_t len, void* user) {
    auto* t = static_cast<E2eTerminal*>(user);
    std::string c(command, len);
    // Only this exact OSC body matches; any other OSC returns 0 and is left to libvterm.
    if (c != "4;255;?") return 0;
    const std::string reply = "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\";
    OnOutput(reply.data(), reply.size(), t);
    return 1;
}

// Positional initialiser: only the fourth slot, the property callback, is set.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, OnSetTermProp, nullptr, nullptr, nullptr, nullptr,
};

// The fourth and fifth slots are the CSI and OSC fallbacks; the rest stay null.
const VTermParserCallbacks kFallbacks = {nullptr, nullptr, nullptr, OnUnknownCsi, OnUnknownOsc, nullptr, nullptr};

}  // namespace

int64_t SteadyMs() { return NowMs(); }

// Compares the four flag words and three control characters only; other c_cc entries and the line
// speeds are not checked.
bool SameTerminalModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR];
}

E2eTerminal::E2eTerminal() = default;

// After WaitExit has reaped the child, pid is -1 and nothing is killed. remove_all with an
// error_code does not throw from the destructor.
E2eTerminal::~E2eTerminal() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    if (vt != nullptr) vterm_free(vt);
    if (!home.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
}

bool E2eTerminal::Start(const E2eOptions& options) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char dir[] = "/tmp/vcp58e-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    home = dir;
    emulateKitty = options.kitty;
    silent = options.silent;

    // vterm_new takes rows before columns.
    vt = vterm_new(options.rows, options.cols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, OnOutput, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &kScreenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen, &kFallbacks, this);
    vterm_screen_reset(screen, 1);

    winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(options.cols);
    ws.ws_row = static_cast<unsigned short>(options.rows);
    // The winsize gives the child its starting size. On failure vt is already allocated, and the
    // destructor frees it.
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    // Close-on-exec keeps the exec'd program from inheriting either pty descriptor.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Read before fork, so it holds the settings before the program could change them.
    tcgetattr(slave, &startTermios);

    std::vector<std::string> argStore;
    // The shell stays a while after the program, as a terminal's would.
    if (options.underShell) argStore = {"/bin/sh", "-c", "\"$0\" \"$@\"; sleep 3"};
    argStore.push_back(VCP58E_BINARY);
    startMs = NowMs();
    for (const std::string& a : options.args) argStore.push_back(a);
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // dup gives a descriptor without close-on-exec; login_tty makes it the controlling
        // terminal and the child's stdin, stdout and stderr.
        int s = dup(slave);
        login_tty(s);
        // Core dumps are turned off so that crashing runs leave no core file.
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("VCP58E_HOME", home.c_str(), 1);
        setenv("TERM", options.term.c_str(), 1);
        if (options.colorterm.empty())
            unsetenv("COLORTERM");
        else
            setenv("COLORTERM", options.colorterm.c_str(), 1);
        // These are cleared so that colour depends only on TERM, COLORTERM and options.env, which
        // is applied last and can set them again.
        unsetenv("NO_COLOR");
        unsetenv("VCP58E_MONO");
        unsetenv("VCP58E_COLORS");
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a full path. If exec fails, _exit(127)
        // skips the parent's destructors, which were copied by fork.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

void E2eTerminal::Pump(int ms) {
    int64_t deadline = NowMs() + ms;
    for (;;) {
        int64_t left = deadline - NowMs();
        pollfd p = {master, POLLIN, 0};
        // With no time left, the timeout is 0 and poll only checks for data already waiting.
        int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[8192];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                bytesRead += static_cast<size_t>(n);
                // libvterm drops CSI < u without a word: pops are counted here.
                size_t from = output.size() >= 3 ? output.size() - 3 : 0;
                output.append(buf, static_cast<size_t>(n));
                for (size_t at = output.find("\x1b[<u", from); at != std::string::npos;
                     at = output.find("\x1b[<u", at + 1)) {
                    kittyPops++;
                    kittyFlags = 0;
                }
                vterm_input_write(vt, buf, static_cast<size_t>(n));
                // While data keeps arriving, reading goes on past the deadline, because poll is
                // then called with timeout 0.
                continue;  // more may follow at once
            }
        }
        // If poll reported an event but no data was read, the loop repeats until the deadline.
        if (left <= 0 || r <= 0) return;
    }
}

bool E2eTerminal::WaitText(int col, int row, const std::string& text, int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    int cells = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // Counts every byte that is not a UTF-8 continuation byte, one cell per character: C3 A9
        // 31 ("é1") gives 2 cells.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cells++;
    }
    for (;;) {
        // The screen is checked before pumping, so text already shown returns at once.
        if (Text(col, row, cells) == text) return true;
        if (NowMs() >= deadline) return false;
        Pump(20);
    }
}

bool E2eTerminal::WaitAnywhere(const std::string& text, int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (Screen().find(text) != std::string::npos) return true;
        if (NowMs() >= deadline) return false;
        Pump(20);
    }
}

void E2eTerminal::Send(const std::string& bytes) {
    ssize_t n = write(master, bytes.data(), bytes.size());
    (void)n;
}

void E2eTerminal::Resize(int cols, int rows) {
    // libvterm is resized first. TIOCSWINSZ on the master makes the kernel send SIGWINCH to the
    // terminal's foreground process group.
    vterm_set_size(vt, rows, cols);
    winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
}

int E2eTerminal::WaitExit(int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // pid is cleared so that the destructor neither kills nor waits again. Pump then
            // gathers the last bytes the child wrote.
            pid = -1;
            Pump(50);  // the last bytes it wrote
            return status;
        }
        // On timeout the child is still running and pid is kept, so the destructor kills it.
        if (NowMs() >= deadline) return -1;
        Pump(20);
    }
}

std::string E2eTerminal::Text(int col, int row, int width) const {
    std::string s;
    for (int c = col; c < col + width; c++) {
        uint32_t u = Char(c, row);
        char buf[4];
        // Char returns 0 for empty cells and for positions libvterm refuses; both are shown as a
        // space.
        int n = EncodeUtf8(u == 0 ? ' ' : u, buf);
        s.append(buf, static_cast<size_t>(n));
    }
    return s;
}

std::string E2eTerminal::Row(int row) const {
    int rows, cols;
    // The size comes from libvterm, so rows follow the latest Resize.
    vterm_get_size(vt, &rows, &cols);
    return Text(0, row, cols);
}

std::string E2eTerminal::Screen() const {
    int rows, cols;
    vterm_get_size(vt, &rows, &cols);
    std::string s;
    // Each row ends in a newline, so WaitAnywhere never matches text without a newline across two
    // rows.
    for (int r = 0; r < rows; r++) s += Row(r) + "\n";
    return s;
}

uint32_t E2eTerminal::Char(int col, int row) const {
    VTermScreenCell cell;
    // Only the cell's first code point is returned; any combining characters after it are dropped.
    if (!vterm_screen_get_cell(screen, VTermPos{row, col}, &cell)) return 0;
    return cell.chars[0];
}

int E2eTerminal::Fg(int col, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    // Gives -1 for any colour libvterm does not hold in indexed form.
    return VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
}

int E2eTerminal::Bg(int col, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
}

bool E2eTerminal::Blink(int col, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell.attrs.blink;
}
