// The real host: the program's PC screen and keyboard on the controlling
// terminal. The screen is shown in the alternate screen; keys are read in
// raw mode and decoded (terminal_input); the terminal is given back as it
// was on every way out: Close, exit(), SIGTERM, SIGHUP, SIGINT, and a crash.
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

  private:
    void EnterTerminal();
    bool DetectKitty();
    void EnableKitty();
    void UpdateSize();
    void HandleSignals();
    void Pump(int timeoutMs);
    void TakeEvents();
    void PollConsoleFlags();
    int PumpTimeout(int64_t deadline);
    void Write(const std::string& bytes);
    void PrintRowsAboveCursor();

    Cell video_[kVideoCells] = {};
    Frame shown_ = {};
    Frame next_ = {};
    bool shownValid_ = false;
    TermPen pen_;
    ColorMode colorMode_ = ColorMode::Ansi16;
    bool mono_ = false;
    int cursorCol_ = 0;
    int cursorRow_ = 0;
    CursorShape cursorShape_ = CursorShape::Normal;
    int termCols_ = kScreenCols;
    int termRows_ = kScreenRows;
    bool noticeShown_ = false;

    InputDecoder decoder_;
    std::vector<InputEvent> decoded_;
    KeyQueue queue_;
    int64_t lastInputMs_ = 0;

    bool open_ = false;
    bool kitty_ = false;
    bool kittyAsked_ = false;  // the query went out without an answer in time
    bool console_ = false;
    uint8_t consoleFlags_ = 0;
    int64_t nextConsolePollMs_ = 0;
    bool speakerOn_ = false;
    std::string out_;
};
