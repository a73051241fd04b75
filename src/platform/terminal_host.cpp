#include "platform/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
// After sys/wait.h: the console's headers define names it uses.
#include <linux/kd.h>
#include <linux/keyboard.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/serial_port.h"

namespace {

// The Linux console's shift flags are read this often while the program
// waits for a key: often enough to see a quick tap of Alt.
constexpr int kConsolePollMs = 25;

// What the signal handlers need to give the terminal back; written only
// while no handler can run on it (gActive 0).
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gWinch = 0;
volatile sig_atomic_t gContinued = 0;
// The nested shell's process (and process group) while it runs.
volatile sig_atomic_t gShellPid = 0;
termios gSaved;
termios gRaw;
char gRestore[96];
size_t gRestoreLen = 0;
int gPipe[2] = {-1, -1};
bool gAtExitSet = false;

const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The signals a terminal in its normal mode sends for a key.
const int kKeySignals[] = {SIGINT, SIGQUIT, SIGTSTP};
struct sigaction gOldActions[NSIG];

void RestoreTerminalNow() {
    if (!gActive) return;
    gActive = 0;
    ssize_t r = write(STDOUT_FILENO, gRestore, gRestoreLen);
    (void)r;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
}

void WakeMainLoop() {
    int e = errno;
    ssize_t r = write(gPipe[1], "s", 1);
    (void)r;
    errno = e;
}

// The nested shell goes with the program: it hears the hang-up first.
void HangUpShell() {
    pid_t shell = static_cast<pid_t>(gShellPid);
    if (shell <= 0) return;
    kill(-shell, SIGHUP);
    kill(-shell, SIGCONT);
}

// On the way out the terminal is given back; the keys still on their way
// from it (a pseudo-terminal passes on what was typed ahead in its own
// time) would then signal: from before that moment they change nothing.
void IgnoreKeySignalsBut(int sig) {
    for (int k : kKeySignals) {
        if (k != sig) signal(k, SIG_IGN);
    }
}

// A request to end: a radio that may be transmitting is told to stop, the
// terminal is given back, then the signal does what it would have done.
void OnEndSignal(int sig) {
    int e = errno;
    HangUpShell();
    IgnoreKeySignalsBut(sig);
    SerialLastWords();
    RestoreTerminalNow();
    EndPrinterCommand();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = e;
}

// A crash: the radio and the terminal first, then whatever handled the signal before
// (a sanitizer's report, say), else the signal's default end.
void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    HangUpShell();
    IgnoreKeySignalsBut(0);
    SerialLastWords();
    RestoreTerminalNow();
    EndPrinterCommand();
    const struct sigaction& before = gOldActions[sig];
    sigaction(sig, &before, nullptr);
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction != nullptr) {
            before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnWinch(int) {
    gWinch = 1;
    WakeMainLoop();
}

// Drops the key signals that are pending (blocked) now: they came from the
// terminal while it was in its normal mode, meant for no one in particular.
void DiscardPendingKeySignals() {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : kKeySignals) {
        if (!sigismember(&pending, sig)) continue;
        struct sigaction ignore, old;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(sig, &ignore, &old);  // an ignored signal is dropped
        sigaction(sig, &old, nullptr);
    }
}

void BlockKeySignals(sigset_t* old) {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kKeySignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, old);
}

// Raw mode with the key signals held back meanwhile and those the normal
// mode let through dropped.
void EnterRawMode() {
    sigset_t old;
    BlockKeySignals(&old);
    tcsetattr(STDIN_FILENO, TCSANOW, &gRaw);
    gActive = 1;
    DiscardPendingKeySignals();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Stopped from outside (kill -TSTP; the terminal itself sends nothing, it
// is in raw mode): the terminal is given back while the program sleeps. A
// process group that no job-control shell can continue (the program leads
// its own session, as under tmux or a terminal started with it) would
// never wake again: there the stop is refused.
void OnTstp(int) {
    int e = errno;
    if (getpgrp() == getsid(0)) {
        errno = e;
        return;
    }
    bool wasActive = gActive;
    RestoreTerminalNow();
    raise(SIGSTOP);
    // Continued. In the foreground the terminal goes raw again at once, so
    // no key typed meanwhile turns into a signal; in the background the
    // main loop does it (and is stopped by the terminal until it is
    // brought to the foreground).
    if (wasActive) {
        if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
            tcsetattr(STDIN_FILENO, TCSANOW, &gRaw);
            gActive = 1;
            DiscardPendingKeySignals();
        }
        gContinued = 1;
        WakeMainLoop();
    }
    errno = e;
}

void RestoreAtExit() { RestoreTerminalNow(); }

void Install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    // The key signals wait while the terminal changes modes in a handler.
    if (handler == OnTstp) {
        for (int sig2 : kKeySignals) sigaddset(&sa.sa_mask, sig2);
    }
    sigaction(sig, &sa, &gOldActions[sig]);
}

void InstallHandlers() {
    for (int sig : kFatalSignals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = OnFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &gOldActions[sig]);
    }
    for (int sig : kEndSignals) Install(sig, OnEndSignal, 0);
    Install(SIGWINCH, OnWinch, SA_RESTART);
    Install(SIGTSTP, OnTstp, SA_RESTART);
}

void RemoveHandlers() {
    for (int sig : kFatalSignals) sigaction(sig, &gOldActions[sig], nullptr);
    for (int sig : kEndSignals) sigaction(sig, &gOldActions[sig], nullptr);
    sigaction(SIGWINCH, &gOldActions[SIGWINCH], nullptr);
    sigaction(SIGTSTP, &gOldActions[SIGTSTP], nullptr);
}

void SetRestoreBytes(bool kitty) {
    std::string s;
    EncodeLeaveScreen(kitty, s);
    bool was = gActive;
    gActive = 0;
    std::memcpy(gRestore, s.data(), s.size());
    gRestoreLen = s.size();
    gActive = was;
}

int64_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void WriteFd(int fd, const char* data, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        return;  // the terminal is gone
    }
}

void DrainPipe() {
    char buf[64];
    while (read(gPipe[0], buf, sizeof buf) > 0) {}
}

termios RawMode(const termios& t) {
    termios raw = t;
    raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

bool TerminalHost::Open() {
    if (open_) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vcp58e: needs a terminal: standard input and output must both be one.\n");
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &gSaved) != 0) {
        std::fprintf(stderr, "vcp58e: cannot read the terminal's settings: %s\n", std::strerror(errno));
        return false;
    }
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "vcp58e: %s\n", std::strerror(errno));
        return false;
    }
    gRaw = RawMode(gSaved);
    SetRestoreBytes(false);
    // Until the terminal is raw, a key that signals reaches no handler.
    sigset_t oldMask;
    BlockKeySignals(&oldMask);
    InstallHandlers();
    if (!gAtExitSet) {
        std::atexit(RestoreAtExit);
        gAtExitSet = true;
    }

    char probe = 6;
    console_ = ioctl(STDIN_FILENO, TIOCLINUX, &probe) == 0;
    decoder_.linuxConsole = console_;
    decoder_.altEvents = !console_;
    lastInputMs_ = MonotonicMs();

    colorEnv_.colorterm = std::getenv("COLORTERM");
    colorEnv_.term = std::getenv("TERM");
    colorEnv_.noColor = std::getenv("NO_COLOR");
    colorEnv_.forced = std::getenv("VCP58E_COLORS");
    colorMode_ = ChooseColorMode(colorEnv_);
    const char* monoSetting = std::getenv("VCP58E_MONO");
    mono_ = (monoSetting != nullptr && std::strcmp(monoSetting, "1") == 0) || colorMode_ == ColorMode::Mono;

    open_ = true;
    holding_ = true;
    EnterTerminal();
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    if (console_) {
        PollConsoleFlags();
        queue_.flags = consoleFlags_;
        queue_.events.clear();
    } else {
        SendQueries();
    }
    return true;
}

// Raw mode, the alternate screen, the screen drawn again from nothing.
void TerminalHost::EnterTerminal() {
    EnterRawMode();
    std::string s;
    EncodeEnterScreen(s);
    if (kitty_) s += kKittyPush;
    Write(s);
    shownValid_ = false;
    noticeShown_ = false;
    pen_ = TermPen();
    UpdateSize();
}

// The palette query (where its answer could raise the colour mode) and
// the kitty keyboard protocol query, both ahead of the device attributes
// request that every terminal answers. Nothing waits for the answers:
// they change how keys are read and how colours are written, and are
// taken whenever they come (TakeEvents).
void TerminalHost::SendQueries() {
    std::string s;
    if (PaletteQueryUseful(colorEnv_)) {
        s += kColorQuery;
        decoder_.oscReplies = true;
    }
    s += kKittyQuery;
    Write(s);
    queriesPending_ = true;
}

void TerminalHost::EnableKitty() {
    if (kitty_) return;
    SetRestoreBytes(true);
    Write(kKittyPush);
    kitty_ = true;
    decoder_.kitty = true;
}

void TerminalHost::Close() {
    if (!open_) return;
    if (holding_) {
        holding_ = false;
        Write(held_);
    }
    // The terminal goes back to its normal mode with the key signals held,
    // and from then on they are ignored: the program ends as it was asked
    // to, not by a key typed into its last moments.
    sigset_t oldMask;
    BlockKeySignals(&oldMask);
    RestoreTerminalNow();
    RemoveHandlers();
    IgnoreKeySignalsBut(0);
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    open_ = false;
    kitty_ = false;
}

bool TerminalHost::ReportsLoneAlt() { return kitty_ || console_; }

void TerminalHost::UpdateSize() {
    winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        termCols_ = ws.ws_col;
        termRows_ = ws.ws_row;
    } else {
        termCols_ = kScreenCols;
        termRows_ = kScreenRows;
    }
}

void TerminalHost::HandleSignals() {
    if (gContinued) {
        gContinued = 0;
        gWinch = 0;
        EnterTerminal();
    }
    if (gWinch) {
        gWinch = 0;
        UpdateSize();
        // Terminals differ in what a resize leaves on the screen: draw all.
        shownValid_ = false;
        noticeShown_ = false;
    }
}

Cell* TerminalHost::VideoMemory() { return video_; }

void TerminalHost::Write(const std::string& bytes) {
    if (holding_) {
        held_ += bytes;
        return;
    }
    WriteFd(STDOUT_FILENO, bytes.data(), bytes.size());
}

bool TerminalHost::Small() const { return termCols_ < kScreenCols || termRows_ < kScreenRows; }

void TerminalHost::Present() {
    if (!open_) return;
    // What start-up wrote (the screen switch, the queries) goes out with the
    // first frame, in the same write.
    std::string start;
    if (holding_) {
        holding_ = false;
        start.swap(held_);
    }
    HandleSignals();
    if (Small()) {
        if (!noticeShown_) {
            out_.clear();
            // Terminals that allow it become 80 x 25 when asked, once.
            if (!resizeAsked_) out_ += kResizeRequest;
            resizeAsked_ = true;
            EncodeSmallNotice(termCols_, termRows_, out_);
            out_.insert(0, start);
            start.clear();
            Write(out_);
            noticeShown_ = true;
            // Keys typed ahead would act on a screen the user cannot see.
            DropQueuedKeys(queue_);
        }
        shownValid_ = false;
        if (!start.empty()) Write(start);
        return;
    }
    if (noticeShown_) {
        // The flags as they are now, without the changes the notice hid.
        noticeShown_ = false;
        queue_.flags = decoder_.flags;
    }
    std::memcpy(next_.cells, video_, sizeof next_.cells);
    next_.cursorCol = cursorCol_;
    next_.cursorRow = cursorRow_;
    next_.cursorShape = cursorShape_;
    if (shownValid_ && std::memcmp(next_.cells, shown_.cells, sizeof next_.cells) == 0 &&
        next_.cursorShape == shown_.cursorShape &&
        (next_.cursorShape == CursorShape::Hidden ||
         (next_.cursorCol == shown_.cursorCol && next_.cursorRow == shown_.cursorRow))) {
        if (!start.empty()) Write(start);
        return;
    }
    out_ = start;
    EncodeFrame(shownValid_ ? &shown_ : nullptr, next_, colorMode_, pen_, out_);
    // One write for the whole change: the terminal never shows half of it.
    Write(out_);
    shown_ = next_;
    shownValid_ = true;
}

void TerminalHost::PollConsoleFlags() {
    char state = 6;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &state) != 0) return;
    unsigned s = static_cast<unsigned char>(state);
    uint8_t f = 0;
    if (s & (1u << KG_SHIFTL)) f |= kFlagLeftShift;
    if (s & (1u << KG_SHIFTR)) f |= kFlagRightShift;
    if ((s & (1u << KG_SHIFT)) && !(f & kFlagShift)) f |= kFlagLeftShift;
    if (s & (1u << KG_CTRL)) f |= kFlagCtrl;
    if (s & ((1u << KG_ALT) | (1u << KG_ALTGR))) f |= kFlagAlt;
    char locks = 0;
    if (ioctl(STDIN_FILENO, KDGKBLED, &locks) == 0) {
        if (locks & LED_SCR) f |= kFlagScrollLock;
        if (locks & LED_NUM) f |= kFlagNumLock;
        if (locks & LED_CAP) f |= kFlagCapsLock;
    }
    if (f != consoleFlags_) {
        consoleFlags_ = f;
        decoder_.flags = f;
        queue_.events.push_back({InputKind::Flags, {0, 0}, f});
    }
}

// Moves what the decoder made into the queue. While the terminal is too
// small for the screen, keys and flag changes are dropped: nothing may
// happen that the user cannot see. Ctrl+C still ends the program.
void TerminalHost::TakeEvents() {
    bool redraw = false;
    for (const InputEvent& e : decoded_) {
        switch (e.kind) {
            case InputKind::Key:
                if (!Small())
                    queue_.events.push_back(e);
                else if (e.key.ch == 0x03)
                    OnEndSignal(SIGINT);
                break;
            case InputKind::Flags:
                if (!Small()) queue_.events.push_back(e);
                break;
            case InputKind::KittyReply:
                if (queriesPending_) EnableKitty();
                break;
            case InputKind::ColorReply:
                if (queriesPending_ && !colorEnv_.paletteAnswered) {
                    colorEnv_.paletteAnswered = true;
                    ColorMode mode = ChooseColorMode(colorEnv_);
                    if (mode != colorMode_) {
                        colorMode_ = mode;
                        shownValid_ = false;
                        redraw = true;
                    }
                }
                break;
            case InputKind::DeviceAttributes:
                // The last answer to the start-up queries.
                queriesPending_ = false;
                decoder_.oscReplies = false;
                break;
        }
    }
    decoded_.clear();
    if (redraw) Present();
}

void TerminalHost::Pump(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gPipe[0], POLLIN, 0}};
    int r = poll(fds, 2, timeoutMs < 0 ? 0 : timeoutMs);
    int64_t now = MonotonicMs();
    if (r > 0 && (fds[1].revents & POLLIN)) DrainPipe();
    // A resize is seen to before the keys that came with it.
    if (gWinch || gContinued) Present();
    if (r > 0 && (fds[0].revents & POLLIN)) {
        uint8_t buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            DecodeInput(decoder_, buf, static_cast<size_t>(n), decoded_);
            TakeEvents();
            lastInputMs_ = now;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal hung up.
            OnEndSignal(SIGHUP);
        }
    } else if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        OnEndSignal(SIGHUP);
    }
    int pendingMs = DecodePendingMs(decoder_);
    if (pendingMs >= 0 && now - lastInputMs_ >= pendingMs) {
        DecodeTimeout(decoder_, decoded_);
        TakeEvents();
    }
    if (console_ && now >= nextConsolePollMs_) {
        PollConsoleFlags();
        nextConsolePollMs_ = now + kConsolePollMs;
    }
}

// How long one wait may last: up to the deadline, but not past the moment a
// lone ESC settles or the console's flags are due.
int TerminalHost::PumpTimeout(int64_t deadline) {
    int64_t now = MonotonicMs();
    int64_t until = deadline;
    int pendingMs = DecodePendingMs(decoder_);
    if (pendingMs >= 0 && lastInputMs_ + pendingMs < until) until = lastInputMs_ + pendingMs;
    if (console_ && nextConsolePollMs_ < until) until = nextConsolePollMs_;
    int64_t t = until - now;
    return t < 0 ? 0 : static_cast<int>(t);
}

bool TerminalHost::KeyAvailable(int waitMs) {
    Present();
    int64_t deadline = MonotonicMs() + (waitMs > 0 ? waitMs : 0);
    bool waited = false;
    for (;;) {
        switch (ServeQueue(queue_)) {
            case QueueState::FlagsApplied: return false;
            case QueueState::KeyWaiting: return true;
            case QueueState::KeyLeftWaiting:
                if (waited && MonotonicMs() >= deadline) return true;
                break;
            case QueueState::Empty:
                if (waited && MonotonicMs() >= deadline) return false;
                break;
        }
        Pump(PumpTimeout(deadline));
        waited = true;
    }
}

KeyEvent TerminalHost::TakeKey() { return TakeQueuedKey(queue_); }

void TerminalHost::FlushKeys() {
    if (open_) {
        // What the terminal already sent counts as typed ahead too.
        pollfd p = {STDIN_FILENO, POLLIN, 0};
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            uint8_t buf[4096];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            DecodeInput(decoder_, buf, static_cast<size_t>(n), decoded_);
            TakeEvents();
            lastInputMs_ = MonotonicMs();
        }
        // A lone ESC still waiting to settle was typed ahead as well.
        decoder_.pendingLen = 0;
    }
    DropQueuedKeys(queue_);
}

uint8_t TerminalHost::ShiftFlags() { return queue_.flags; }

uint32_t TerminalHost::Ticks() { return ClockTicks(); }

void TerminalHost::Delay(int ms) {
    Present();
    if (ms <= 0) return;
    int64_t deadline = MonotonicMs() + ms;
    for (;;) {
        int64_t left = deadline - MonotonicMs();
        if (left <= 0) return;
        if (!open_) {
            timespec ts = {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
            nanosleep(&ts, nullptr);
            return;
        }
        // Input waits; only a resize is seen to at once.
        pollfd p = {gPipe[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0) {
            DrainPipe();
            Present();
        }
    }
}

void TerminalHost::SetCursor(int col, int row) {
    cursorCol_ = col;
    cursorRow_ = row;
}

void TerminalHost::SetCursorShape(CursorShape shape) { cursorShape_ = shape; }

void TerminalHost::Speaker(bool on) {
    if (on && !speakerOn_ && open_) Write("\a");
    speakerOn_ = on;
}

LocalTime TerminalHost::Now() { return ClockLocalTime(); }

bool TerminalHost::MonoDisplay() { return mono_; }

// The normal screen as the shell finds it: cleared light grey on black,
// the rows of video memory above the cursor (the box telling how to come
// back) at the top, the cursor below them in the normal shape.
void TerminalHost::DrawShellScreen() {
    int rows = cursorRow_ < 0 ? 0 : cursorRow_ > kScreenRows ? kScreenRows : cursorRow_;
    const Cell blank = {' ', 0x07};
    Frame cleared;
    for (Cell& c : cleared.cells) c = blank;
    cleared.cursorCol = 0;
    cleared.cursorRow = 0;
    cleared.cursorShape = CursorShape::Hidden;
    Frame shell = cleared;
    for (int i = 0; i < rows * kScreenCols; i++) {
        shell.cells[i] = video_[i];
        if (shell.cells[i].ch == 0) shell.cells[i].ch = ' ';
    }
    shell.cursorCol = cursorCol_;
    shell.cursorRow = rows;
    shell.cursorShape = CursorShape::Normal;
    TermPen pen;
    std::string s;
    EncodeAttr(0x07, colorMode_, pen, s);
    s += "\x1b[H\x1b[2J";  // cleared in the pen's colours
    pen.col = 0;
    pen.row = 0;
    EncodeFrame(&cleared, shell, colorMode_, pen, s);
    EncodeAttr(0x07, colorMode_, pen, s);
    Write(s);
}

void TerminalHost::RunShell() {
    if (!open_) return;
    // The keys that signal belong to the shell from before the terminal
    // leaves raw mode until after it is raw again; the terminal changes
    // hands (tcsetpgrp) without the program being stopped for it.
    const int kShellSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
    struct sigaction ignore, old[5];
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 5; i++) sigaction(kShellSignals[i], &ignore, &old[i]);

    RestoreTerminalNow();
    DrawShellScreen();

    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, in the foreground of the terminal; told
        // (SIGHUP) when the program goes, however it goes.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        prctl(PR_SET_PDEATHSIG, SIGHUP);
        if (getppid() != parent) _exit(129);
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGTERM, SIGHUP, SIGWINCH, SIGSEGV, SIGABRT, SIGBUS,
                        SIGFPE, SIGILL}) {
            signal(sig, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The command interpreter: COMSPEC when set, else SHELL, else
        // /bin/sh; each a program path, started without arguments, so
        // interactive.
        const char* candidates[] = {std::getenv("COMSPEC"), std::getenv("SHELL"), "/bin/sh"};
        for (const char* path : candidates) {
            if (path == nullptr || *path == '\0') continue;
            execl(path, path, static_cast<char*>(nullptr));
        }
        std::fprintf(stderr, "vcp58e: cannot start a shell: %s\r\n", std::strerror(errno));
        _exit(127);
    }
    if (pid > 0) {
        // Both sides set the group and hand over the terminal, so neither
        // order of running leaves a moment where it is not so.
        setpgid(pid, pid);
        tcsetpgrp(STDIN_FILENO, pid);
        gShellPid = pid;
        for (;;) {
            int status;
            pid_t r = waitpid(pid, &status, WUNTRACED);
            if (r < 0 && errno == EINTR) continue;
            if (r == pid && WIFSTOPPED(status)) {
                // A shell that stops itself would leave the program waiting
                // for good: it is given the terminal and continued.
                tcsetpgrp(STDIN_FILENO, pid);
                kill(-pid, SIGCONT);
                continue;
            }
            break;
        }
        gShellPid = 0;
    } else {
        std::fprintf(stderr, "vcp58e: cannot start a shell: %s\r\n", std::strerror(errno));
    }

    // The terminal back in the program's process group (SIGTTOU is still
    // ignored), raw, and only then the program's own handlers.
    tcsetpgrp(STDIN_FILENO, getpgrp());
    DrainPipe();
    gWinch = 0;
    EnterTerminal();
    for (int i = 0; i < 5; i++) sigaction(kShellSignals[i], &old[i], nullptr);
    Present();
}
