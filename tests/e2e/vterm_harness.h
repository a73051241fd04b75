// The real vcp58e in a pseudo-terminal, with libvterm as the terminal: the
// program's output is fed to libvterm, libvterm's answers (device
// attributes and the like) go back to the program, and tests read the
// screen cell by cell and type keys as byte sequences.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <string>
#include <utility>
#include <vector>

struct E2eOptions {
    std::vector<std::string> args;  // after the program name
    // Answer the kitty keyboard protocol query as kitty does, and record
    // the flags pushed and popped.
    bool kitty = false;
    std::string colorterm;                                 // COLORTERM for the program ("" unset)
    std::vector<std::pair<std::string, std::string>> env;  // more variables
    int cols = 80;
    int rows = 25;
    // A terminal that answers no query (libvterm's answers are dropped).
    bool silent = false;
    std::string term = "xterm-256color";
    // Started by a shell (sh -c) that leads the session and waits for it.
    bool underShell = false;
};

struct E2eTerminal {
    E2eTerminal();
    ~E2eTerminal();

    // Starts the binary in a fresh home folder (VCP58E_HOME, a temporary
    // folder removed afterwards).
    bool Start(const E2eOptions& options);

    // Reads what the program wrote for up to ms milliseconds.
    void Pump(int ms);
    // Waits until text stands at (col, row); false after timeoutMs.
    bool WaitText(int col, int row, const std::string& text, int timeoutMs = 10000);
    // Waits until text stands anywhere on the screen.
    bool WaitAnywhere(const std::string& text, int timeoutMs = 10000);
    // Sends bytes as the terminal's keyboard would.
    void Send(const std::string& bytes);
    // Resizes the terminal (the program gets SIGWINCH).
    void Resize(int cols, int rows);
    // Waits for the program to end; its wait status, or -1 after timeoutMs.
    int WaitExit(int timeoutMs = 10000);

    // The screen: UTF-8 text of a run of cells (blank for empty cells), one
    // cell's character, its colours (indexed 0..15, or -1) and blink.
    std::string Text(int col, int row, int width) const;
    std::string Row(int row) const;
    std::string Screen() const;
    uint32_t Char(int col, int row) const;
    int Fg(int col, int row) const;
    int Bg(int col, int row) const;
    bool Blink(int col, int row) const;

    // The terminal's modes as the program left them.
    bool altScreen = false;
    bool cursorVisible = true;
    int cursorShape = 0;
    int kittyPushes = 0;
    int kittyPops = 0;
    std::string home;
    pid_t pid = -1;
    termios startTermios{};  // the pseudo-terminal's settings before start
    int slave = -1;          // kept open to read the settings after the end
    int master = -1;
    size_t bytesRead = 0;  // how much the program wrote
    std::string output;    // everything it wrote

    // libvterm hooks.
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool emulateKitty = false;
    bool silent = false;
    int64_t startMs = 0;  // when the program was started (steady clock)
    int kittyFlags = 0;
};

// Milliseconds of the steady clock.
int64_t SteadyMs();

// The termios fields that must come back as they were.
bool SameTerminalModes(const termios& a, const termios& b);

// Key sequences as xterm sends them.
namespace keys {
constexpr const char* kEnter = "\r";
constexpr const char* kEsc = "\x1b";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kF12 = "\x1b[24~";
}  // namespace keys
