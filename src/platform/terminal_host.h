// The real host: the program's PC screen and keyboard on the controlling
// terminal. The screen is shown in the alternate screen; keys are read in
// raw mode and decoded (terminal_input); the terminal is given back as it
// was on every way out: Close, exit(), SIGTERM, SIGHUP, SIGINT, and a crash.
//
// Invariants of the terminal's modes and the signals:
// 1. While the terminal is in its normal (cooked) mode the program's own
//    handlers never act on a signal the terminal generates (SIGINT,
//    SIGQUIT, SIGTSTP): those are ignored, or blocked and then discarded,
//    around every change between raw and normal mode (start-up, exit, a
//    stop and continue, the nested shell).
// 2. gActive is 1 exactly while the terminal may need giving back; the
//    handlers restore it only then.
// 3. The nested shell runs in a process group of its own that holds the
//    terminal, so the keys that signal reach it and never the program;
//    the program takes the terminal back before it goes raw again.
// 4. The start-up queries (palette, kitty keyboard protocol, device
//    attributes) are never waited for: the first frame goes out at once
//    and the answers are taken when they come.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/terminal_input.h"
#include "platform/terminal_output.h"

struct TerminalHost : Host {
    // Takes the terminal over. False, with a message on stderr, when
    // standard input or output is not a terminal.
    bool Open();
    // Gives the terminal back exactly as Open found it.
    void Close();

    Cell* VideoMemory() override;
    void Present() override;
    bool KeyAvailable(int waitMs) override;
    KeyEvent TakeKey() override;
    void FlushKeys() override;
    uint8_t ShiftFlags() override;
    uint32_t Ticks() override;
    void Delay(int ms) override;
    void SetCursor(int col, int row) override;
    void SetCursorShape(CursorShape shape) override;
    void Speaker(bool on) override;
    LocalTime Now() override;
    bool MonoDisplay() override;
    void RunShell() override;
    bool ReportsLoneAlt() override;

  private:
    void EnterTerminal();
    void SendQueries();
    void EnableKitty();
    bool Small() const;
    void DrawShellScreen();
    void UpdateSize();
    void HandleSignals();
    void Pump(int timeoutMs);
    void TakeEvents();
    void PollConsoleFlags();
    int PumpTimeout(int64_t deadline);
    void Write(const std::string& bytes);

    Cell video_[kVideoCells] = {};
    Frame shown_ = {};
    Frame next_ = {};
    bool shownValid_ = false;
    TermPen pen_;
    ColorMode colorMode_ = ColorMode::Ansi16;
    ColorEnv colorEnv_;
    bool mono_ = false;
    int cursorCol_ = 0;
    int cursorRow_ = 0;
    CursorShape cursorShape_ = CursorShape::Normal;
    int termCols_ = kScreenCols;
    int termRows_ = kScreenRows;
    bool noticeShown_ = false;
    bool resizeAsked_ = false;  // the request to become 80 x 25 went out

    InputDecoder decoder_;
    std::vector<InputEvent> decoded_;
    KeyQueue queue_;
    int64_t lastInputMs_ = 0;

    bool open_ = false;
    bool holding_ = false;  // start-up's bytes wait in held_ for the first frame
    std::string held_;
    bool kitty_ = false;
    bool queriesPending_ = false;  // the start-up queries wait for their answers
    bool console_ = false;
    uint8_t consoleFlags_ = 0;
    int64_t nextConsolePollMs_ = 0;
    bool speakerOn_ = false;
    std::string out_;
};
