#include "platform/pc_keys.h"

#include <cctype>

uint8_t ScanCodeOf(char c) {
    static const char* const rows[] = {
        "\x01",          // unused (Esc has no character here)
        "1234567890-=",  // 0x02..0x0D
        "qwertyuiop[]",  // 0x10..0x1B
        "asdfghjkl;'`",  // 0x1E..0x29
        "\\zxcvbnm,./",  // 0x2B..0x35
    };
    static const uint8_t first[] = {0x01, 0x02, 0x10, 0x1E, 0x2B};
    static const char* const shifted[] = {"", "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                          "|ZXCVBNM<>?"};
    if (c == ' ') return scan::Space;
    if (c == '\r' || c == '\n') return scan::Enter;
    if (c == '\t') return scan::Tab;
    if (c == 8) return scan::Backspace;
    if (c == 27) return scan::Esc;
    for (int r = 1; r < 5; r++) {
        for (int i = 0; rows[r][i]; i++) {
            if (rows[r][i] == c || shifted[r][i] == c) return static_cast<uint8_t>(first[r] + i);
        }
    }
    return 0;
}

KeyEvent FunctionKey(int n, uint8_t flags) {
    if (n == 11 || n == 12) {
        uint8_t s = n == 11 ? scan::F11 : scan::F12;
        if (flags & kFlagAlt) s += 6;
        else if (flags & kFlagCtrl) s += 4;
        else if (flags & kFlagShift) s += 2;
        return {0, s};
    }
    uint8_t s = static_cast<uint8_t>(scan::F1 + n - 1);
    if (flags & kFlagAlt) s = static_cast<uint8_t>(scan::AltF1 + n - 1);
    else if (flags & kFlagCtrl) s = static_cast<uint8_t>(scan::CtrlF1 + n - 1);
    else if (flags & kFlagShift) s = static_cast<uint8_t>(scan::ShiftF1 + n - 1);
    return {0, s};
}

KeyEvent CharKey(char c, uint8_t flags) {
    uint8_t s = ScanCodeOf(c);
    if (flags & kFlagAlt) return {0, s};
    if ((flags & kFlagCtrl) && std::isalpha(static_cast<unsigned char>(c))) {
        return {static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)) - '@'), s};
    }
    return {static_cast<uint8_t>(c), s};
}
