// A host without a screen or keyboard, for the command line: video memory
// that nobody sees, no keys ever, the real monotonic clock and local time.
// The link code runs on it unchanged (it counts ticks and presents the
// screen while it waits; here presenting does nothing).
#pragma once

#include "platform/host.h"

struct BatchHost : Host {
    Cell video[kVideoCells] = {};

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
