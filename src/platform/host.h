// The machine the program was written for, as the rest of the program sees
// it: video memory of 80 x 25 cells (plus the adapter's spare cells), a BIOS
// keyboard with character / scan code pairs and a shift-flags byte, an
// 18.2 Hz tick count, the cursor, the speaker and the clock.
//
// Two hosts stand behind this interface: the real terminal (terminal_host)
// and a scripted one that tests drive (scripted_host).
#pragma once

#include <cstdint>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenCols * kScreenRows;
// Video memory holds the 2000 visible cells followed by 5 spare cells that
// the screen slots copy along; they are never shown.
constexpr int kVideoCells = 2005;

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

// A key as the keyboard BIOS delivers it: character (0 for function and
// cursor keys) and PC scan code.
struct KeyEvent {
    uint8_t ch;
    uint8_t scan;
};

// Shift-flags byte of the keyboard BIOS.
constexpr uint8_t kFlagRightShift = 0x01;
constexpr uint8_t kFlagLeftShift = 0x02;
constexpr uint8_t kFlagCtrl = 0x04;
constexpr uint8_t kFlagAlt = 0x08;
constexpr uint8_t kFlagScrollLock = 0x10;
constexpr uint8_t kFlagNumLock = 0x20;
constexpr uint8_t kFlagCapsLock = 0x40;
constexpr uint8_t kFlagInsert = 0x80;
constexpr uint8_t kFlagShift = kFlagRightShift | kFlagLeftShift;

enum class CursorShape : uint8_t { Hidden, Block, Normal };

struct LocalTime {
    int year, month, day;      // month 1..12
    int hour, minute, second;  // hour 0..23
    int millisecond = 0;       // lets a clock wait until the next second
};

// A wait for a key that only a key (or a change of the shift flags) ends.
constexpr int kWaitForever = 0x7FFFFFFF;

// One tick of the PC clock: 65536 / 1193182 s.
constexpr double kTickSeconds = 65536.0 / 1193182.0;

struct Host {
    // The 2005 cells the program writes; the host shows the first 2000.
    virtual Cell* VideoMemory() = 0;
    // Makes the visible screen match video memory and the cursor.
    virtual void Present() = 0;
    // Presents, then waits until a key is waiting, the shift flags changed
    // or waitMs passed. True when a key is waiting.
    virtual bool KeyAvailable(int waitMs) = 0;
    // Takes the waiting key (call only after KeyAvailable said true).
    virtual KeyEvent TakeKey() = 0;
    // Drops every key typed ahead (the DOS flush of the type-ahead buffer).
    virtual void FlushKeys() = 0;
    // Shift-flags byte as the BIOS keeps it.
    virtual uint8_t ShiftFlags() = 0;
    // 18.2 Hz tick count since some fixed moment.
    virtual uint32_t Ticks() = 0;
    // Presents, then pauses for about ms milliseconds without reading input.
    virtual void Delay(int ms) = 0;
    virtual void SetCursor(int col, int row) = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;
    // The speaker: the terminal's bell sounds when it is switched on.
    virtual void Speaker(bool on) = 0;
    virtual LocalTime Now() = 0;
    // True when the display counts as monochrome.
    virtual bool MonoDisplay() = 0;
    // Runs the nested command interpreter with the terminal in its normal
    // mode and takes the terminal back afterwards. The shell starts on the
    // terminal's normal screen showing the rows of video memory above the
    // cursor, with the cursor where it is set.
    virtual void RunShell() = 0;
    // True when a lone press and release of Alt reaches the program (else
    // F12 stands in for it).
    virtual bool ReportsLoneAlt() = 0;
    virtual ~Host() = default;
};

Host& host();
void SetHost(Host* h);

// The host's own clocks, for the hosts that run in real time: the 18.2 Hz
// tick count from the monotonic clock, and the local time with its
// milliseconds.
uint32_t ClockTicks();
LocalTime ClockLocalTime();
