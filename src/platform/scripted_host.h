// A host without a terminal, for tests: keys and shift-flag changes come from
// a script, the 80 x 25 cell image is read back from video memory, time is
// virtual (a wait advances the clock at once) unless realTime is set, which
// the link tests need against a real pseudo-terminal.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/host.h"

// Thrown when the program waits for input after the script ran out.
struct ScriptEnd {};

struct ScriptedHost : Host {
    struct Event {
        bool isKey;
        KeyEvent key;
        uint8_t flags;
    };

    Cell video[kVideoCells] = {};
    std::deque<Event> script;
    uint8_t flags = 0;
    LocalTime now = {1997, 12, 1, 14, 5, 7};
    bool mono = false;
    bool loneAlt = true;  // the terminal reports a lone Alt
    // The clock runs with virtual time (Now is `now` plus the time waited);
    // each wait then lasts lateMs longer than asked, as a busy host's do.
    bool clockRuns = false;
    int lateMs = 0;
    // Called at every Present, so a test can watch the screen change.
    std::function<void(ScriptedHost&)> onPresent;
    bool realTime = false;
    int64_t virtualNs = 0;
    int idleWaits = 0;
    int idleLimit = 50;  // waits on an empty script before ScriptEnd
    int cursorCol = 0, cursorRow = 0;
    CursorShape cursorShape = CursorShape::Normal;
    bool speakerOn = false;
    int beeps = 0;  // times the speaker was switched on
    int presents = 0;
    int shells = 0;

    // The clock in nanoseconds (virtual unless realTime), and a step of the
    // virtual clock (what a simulated device's waits take).
    int64_t ClockNs();
    void AdvanceNs(int64_t ns);

    // Script building.
    void Key(uint8_t ch, uint8_t scan);
    void Flags(uint8_t f);
    // A lone modifier: pressed, then released.
    void Tap(uint8_t modifierFlags);
    // Printable ASCII text typed as keys (scan codes of a US keyboard).
    void Type(const std::string& text);

    // Screen reading: row text with NUL shown as blank.
    std::string Row(int row) const;
    std::string Text(int col, int row, int width) const;
    uint8_t Attr(int col, int row) const;
    uint8_t Char(int col, int row) const;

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
};

// US keyboard scan code of a printable ASCII character (0 when none).
uint8_t ScanCodeOf(char c);
