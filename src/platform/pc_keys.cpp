/*
 * Turns ASCII characters and key requests into the character and scan-code pairs a PC keyboard
 * BIOS reports. ScanCodeOf finds a key by its position in rows of the US layout. CharKey adds the
 * character byte, and FunctionKey and CursorKey choose each modifier's own scan code.
 */
#include "platform/pc_keys.h"

#include <cctype>

uint8_t ScanCodeOf(char c) {
    // Each row lists its keys in scan-code order, starting at first[r], and shifted[r] gives the
    // same keys' shifted characters at the same indices. The loop skips row 0.
    static const char* const rows[] = {
        "\x01",          // unused (Esc has no character here)
        "1234567890-=",  // 0x02..0x0D
        "qwertyuiop[]",  // 0x10..0x1B
        "asdfghjkl;'`",  // 0x1E..0x29
        "\\zxcvbnm,./",  // 0x2B..0x35
    };
    static const uint8_t first[] = {0x01, 0x02, 0x10, 0x1E, 0x2B};
    static const char* const shifted[] = {"", "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    if (c == ' ') return scan::Space;
    if (c == '\r' || c == '\n') return scan::Enter;
    if (c == '\t') return scan::Tab;
    if (c == 8) return scan::Backspace;
    if (c == 27) return scan::Esc;
    for (int r = 1; r < 5; r++) {
        for (int i = 0; rows[r][i]; i++) {
            // 'w' and 'W' are both index 1 of row 2, giving 0x10 + 1 = 0x11.
            if (rows[r][i] == c || shifted[r][i] == c) return static_cast<uint8_t>(first[r] + i);
        }
    }
    return 0;
}

KeyEvent FunctionKey(int n, uint8_t flags) {
    // The F11 and F12 forms go up in steps of two, with Alt taking priority over Ctrl and Ctrl
    // over Shift: Ctrl+F11 is 0x85 + 4 = 0x89.
    if (n == 11 || n == 12) {
        uint8_t s = n == 11 ? scan::F11 : scan::F12;
        if (flags & kFlagAlt)
            s += 6;
        else if (flags & kFlagCtrl)
            s += 4;
        else if (flags & kFlagShift)
            s += 2;
        return {0, s};
    }
    uint8_t s = static_cast<uint8_t>(scan::F1 + n - 1);
    if (flags & kFlagAlt)
        s = static_cast<uint8_t>(scan::AltF1 + n - 1);
    else if (flags & kFlagCtrl)
        s = static_cast<uint8_t>(scan::CtrlF1 + n - 1);
    else if (flags & kFlagShift)
        s = static_cast<uint8_t>(scan::ShiftF1 + n - 1);
    return {0, s};
}

KeyEvent CursorKey(uint8_t scanCode, uint8_t flags) {
    struct Forms {
        uint8_t plain, ctrl, alt;
    };
    static const Forms forms[] = {
        {scan::Home, 0x77, 0x97},  {scan::Up, 0x8D, 0x98},  {scan::PgUp, 0x84, 0x99}, {scan::Left, 0x73, 0x9B},
        {scan::Right, 0x74, 0x9D}, {scan::End, 0x75, 0x9F}, {scan::Down, 0x91, 0xA0}, {scan::PgDn, 0x76, 0xA1},
        {scan::Ins, 0x92, 0xA2},   {scan::Del, 0x93, 0xA3},
    };
    // Shift has no column of its own, so it gives the plain code; a scan code outside the table
    // comes back unchanged.
    for (const Forms& f : forms) {
        if (f.plain != scanCode) continue;
        if (flags & kFlagAlt) return {0, f.alt};
        if (flags & kFlagCtrl) return {0, f.ctrl};
        return {0, f.plain};
    }
    return {0, scanCode};
}

KeyEvent CharKey(char c, uint8_t flags) {
    uint8_t s = ScanCodeOf(c);
    if (flags & kFlagAlt) return {0, s};
    if ((flags & kFlagCtrl) && std::isalpha(static_cast<unsigned char>(c))) {
        // 'c' becomes 'C' (0x43) minus '@' (0x40) = 3.
        return {static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)) - '@'), s};
    }
    return {static_cast<uint8_t>(c), s};
}
