// PC keyboard scan codes (set 1, as the keyboard BIOS reports them) and the
// key events a PC keyboard produces, for the hosts that have to make them.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace scan {
constexpr uint8_t Esc = 0x01;
constexpr uint8_t Backspace = 0x0E;
constexpr uint8_t Tab = 0x0F;
constexpr uint8_t Enter = 0x1C;
constexpr uint8_t Space = 0x39;
constexpr uint8_t F1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr uint8_t F11 = 0x85;
constexpr uint8_t F12 = 0x86;
constexpr uint8_t Home = 0x47;
constexpr uint8_t Up = 0x48;
constexpr uint8_t PgUp = 0x49;
constexpr uint8_t KeypadMinus = 0x4A;
constexpr uint8_t Left = 0x4B;
constexpr uint8_t Keypad5 = 0x4C;
constexpr uint8_t Right = 0x4D;
constexpr uint8_t KeypadPlus = 0x4E;
constexpr uint8_t End = 0x4F;
constexpr uint8_t Down = 0x50;
constexpr uint8_t PgDn = 0x51;
constexpr uint8_t Ins = 0x52;
constexpr uint8_t Del = 0x53;
constexpr uint8_t ShiftF1 = 0x54;  // Shift+F1..F10: 0x54..0x5D
constexpr uint8_t CtrlF1 = 0x5E;   // Ctrl+F1..F10: 0x5E..0x67
constexpr uint8_t AltF1 = 0x68;    // Alt+F1..F10: 0x68..0x71
constexpr uint8_t Point = 0x34;    // the full-stop key
}  // namespace scan

// Scan code of the key that types this ASCII character on a US keyboard
// (0 when no key does).
uint8_t ScanCodeOf(char c);

// The key event of function key n (1..10) with the modifiers in flags
// (Shift, Ctrl or Alt forms as the BIOS gives them); F11 and F12 too.
KeyEvent FunctionKey(int n, uint8_t flags);

// A key of the cursor block given by its plain scan code (Home, Up, PgUp,
// Left, Right, End, Down, PgDn, Ins, Del) with the given flags: the BIOS
// gives Ctrl and Alt forms scan codes of their own, Shift none.
KeyEvent CursorKey(uint8_t scanCode, uint8_t flags);

// A printable character typed with the given flags: Ctrl gives the control
// character, Alt gives character 0, as the BIOS does.
KeyEvent CharKey(char c, uint8_t flags);
