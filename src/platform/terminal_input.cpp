#include "platform/terminal_input.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

const char kKittyQuery[] = "\x1b[?u\x1b[c";
const char kColorQuery[] = "\x1b]4;255;?\x1b\\";
const char kKittyPush[] = "\x1b[>27u";
const char kKittyPop[] = "\x1b[<u";

namespace {

constexpr uint8_t kEsc = 0x1B;

// A lone ESC becomes the Esc key after this; terminals send a sequence in
// one write, so its bytes arrive together.
constexpr int kEscDelayMs = 50;
// A sequence cut off in the middle waits longer for its rest (a slow
// remote line) before it is dropped.
constexpr int kCutOffMs = 300;

// Keys with a name rather than a character.
enum Named : uint8_t {
    kNone,
    kUp,
    kDown,
    kRight,
    kLeft,
    kHome,
    kEnd,
    kPgUp,
    kPgDn,
    kIns,
    kDel,
    kF1,  // kF1 + n - 1 is Fn, up to F12
    kF12 = kF1 + 11,
    kTab,
    kEnter,
    kBackspace,
    kEscape,
    kBegin,  // keypad 5 without Num Lock: the BIOS gives nothing
    kKp0,    // kKp0 + n is keypad digit n
    kKpDecimal = kKp0 + 10,
    kKpDivide,
    kKpMultiply,
    kKpSubtract,
    kKpAdd,
    kKpEnter,
    kKpEqual,
    kKpSeparator,
};

// Modifier bits of a sequence's modifier field (its value minus one); the
// lock bits come with the kitty protocol only.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModCapsLock = 64;
constexpr int kModNumLock = 128;

// A key as the terminal reported it, before it becomes a BIOS key.
struct TermKey {
    Named named = kNone;
    uint32_t cp = 0;    // character keys: the key's own (unshifted) character
    uint32_t text = 0;  // the text it typed, when the terminal said (0 none)
    int mods = 0;       // modifier bits
    int event = 1;      // 1 press, 2 repeat, 3 release
    bool escPrefix = false;
    bool keypadText = false;  // a keypad key that types its character
};

void Emit(std::vector<InputEvent>& out, InputKind kind, KeyEvent key = {0, 0}, uint8_t flags = 0) {
    out.push_back({kind, key, flags});
}

void SetFlags(InputDecoder& d, uint8_t flags, std::vector<InputEvent>& out) {
    if (flags == d.flags) return;
    d.flags = flags;
    Emit(out, InputKind::Flags, {0, 0}, flags);
}

// Kitty modifier keys: bit n of heldModifiers is key 57441 + n (left Shift,
// Ctrl, Alt, Super, Hyper, Meta, then the right ones in the same order).
constexpr uint16_t kHeldLeftShift = 1 << 0, kHeldRightShift = 1 << 6;
constexpr uint16_t kHeldCtrl = (1 << 1) | (1 << 7);
constexpr uint16_t kHeldAlt = (1 << 2) | (1 << 8);

// Brings the flags in line with the held modifier keys and with the
// modifier field of a kitty event; the category of the modifier key the
// event is about (0 Shift, 1 Ctrl, 2 Alt) follows its own press and release
// only, as its bit in the field may lag.
void SyncKittyFlags(InputDecoder& d, int mods, int ownCategory, std::vector<InputEvent>& out) {
    uint16_t& held = d.heldModifiers;
    if (ownCategory != 0) {
        if (!(mods & kModShift))
            held &= static_cast<uint16_t>(~(kHeldLeftShift | kHeldRightShift));
        else if (!(held & (kHeldLeftShift | kHeldRightShift)))
            held |= kHeldLeftShift;
    }
    if (ownCategory != 1) {
        if (!(mods & kModCtrl))
            held &= static_cast<uint16_t>(~kHeldCtrl);
        else if (!(held & kHeldCtrl))
            held |= 1 << 1;
    }
    if (ownCategory != 2) {
        if (!(mods & kModAlt))
            held &= static_cast<uint16_t>(~kHeldAlt);
        else if (!(held & kHeldAlt))
            held |= 1 << 2;
    }
    uint8_t flags = d.flags & static_cast<uint8_t>(~(kFlagShift | kFlagCtrl | kFlagAlt | kFlagNumLock | kFlagCapsLock));
    if (held & kHeldLeftShift) flags |= kFlagLeftShift;
    if (held & kHeldRightShift) flags |= kFlagRightShift;
    if (held & kHeldCtrl) flags |= kFlagCtrl;
    if (held & kHeldAlt) flags |= kFlagAlt;
    if (mods & kModCapsLock) flags |= kFlagCapsLock;
    if (mods & kModNumLock) flags |= kFlagNumLock;
    SetFlags(d, flags, out);
}

uint8_t BiosFlags(bool shift, bool ctrl, bool alt) {
    return static_cast<uint8_t>((shift ? kFlagLeftShift : 0) | (ctrl ? kFlagCtrl : 0) | (alt ? kFlagAlt : 0));
}

uint32_t ShiftedUs(uint32_t c) {
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z') return c - 0x20;
    for (int i = 0; plain[i]; i++) {
        if (static_cast<uint32_t>(plain[i]) == c) return static_cast<uint8_t>(shifted[i]);
    }
    return c;
}

// Alt with a character key: the BIOS gives character 0 and a scan code,
// its own codes for the top-row digits, minus and equals.
bool AltCharKey(uint32_t c, KeyEvent& key) {
    static const char topRow[] = "1234567890-=";
    if (c >= 'A' && c <= 'Z') c += 0x20;
    for (int i = 0; topRow[i]; i++) {
        if (static_cast<uint32_t>(topRow[i]) == c) {
            key = {0, static_cast<uint8_t>(0x78 + i)};
            return true;
        }
    }
    if (c >= 0x80) return false;
    uint8_t s = ScanCodeOf(static_cast<char>(c));
    if (s == 0) return false;
    key = {0, s};
    return true;
}

bool CtrlCharKey(uint32_t c, KeyEvent& key) {
    if (c >= 'a' && c <= 'z') c -= 0x20;
    if (c >= 'A' && c <= 'Z') {
        key = {static_cast<uint8_t>(c - '@'), ScanCodeOf(static_cast<char>(c))};
        return true;
    }
    switch (c) {
        case '[': key = {0x1B, 0x1A}; return true;
        case ']': key = {0x1D, 0x1B}; return true;
        case '\\': key = {0x1C, 0x2B}; return true;
        case '2':
        case '@': key = {0x00, 0x03}; return true;
        case '6':
        case '^': key = {0x1E, 0x07}; return true;
        case '-':
        case '_': key = {0x1F, 0x0C}; return true;
        case ' ': key = {0x20, scan::Space}; return true;
        default: return false;
    }
}

bool NamedToBios(const TermKey& k, bool shift, bool ctrl, bool alt, KeyEvent& key);

// A character key: control characters stand for keys (Enter, Tab, Ctrl+A
// ...), printable ones are typed, other Unicode characters become their
// code page 437 code where it has one.
bool CharToBios(const TermKey& k, bool shift, bool ctrl, bool alt, KeyEvent& key) {
    uint32_t c = k.cp;
    if (c < 0x20 || c == 0x7F) {
        TermKey n = k;
        n.cp = 0;
        switch (c) {
            case 0x0D: n.named = kEnter; break;
            case 0x0A:
                n.named = kEnter;
                ctrl = true;
                break;
            case 0x09: n.named = kTab; break;
            case 0x08:
            case 0x7F: n.named = kBackspace; break;
            case 0x1B: n.named = kEscape; break;
            case 0x00:
                n.cp = '2';
                ctrl = true;
                break;
            case 0x1C:
                n.cp = '\\';
                ctrl = true;
                break;
            case 0x1D:
                n.cp = ']';
                ctrl = true;
                break;
            case 0x1E:
                n.cp = '6';
                ctrl = true;
                break;
            case 0x1F:
                n.cp = '-';
                ctrl = true;
                break;
            default:
                n.cp = 'a' + c - 1;
                ctrl = true;
                break;
        }
        if (n.named != kNone) return NamedToBios(n, shift, ctrl, alt, key);
        return CharToBios(n, shift, ctrl, alt, key);
    }
    if (alt) return AltCharKey(c, key);
    if (ctrl) return CtrlCharKey(c, key);
    uint32_t typed = k.text != 0 ? k.text : (shift ? ShiftedUs(c) : c);
    if (typed >= 0x20 && typed < 0x7F) {
        uint8_t s = c < 0x80 ? ScanCodeOf(static_cast<char>(c)) : 0;
        if (s == 0) s = ScanCodeOf(static_cast<char>(typed));
        key = {static_cast<uint8_t>(typed), s};
        return true;
    }
    uint8_t pc = UnicodeToCp437(typed);
    if (pc == 0) return false;
    key = {pc, 0};  // as typed with Alt and the keypad: no scan code
    return true;
}

bool NamedToBios(const TermKey& k, bool shift, bool ctrl, bool alt, KeyEvent& key) {
    static const uint8_t cursorScan[] = {0,         scan::Up,   scan::Down, scan::Right, scan::Left, scan::Home,
                                         scan::End, scan::PgUp, scan::PgDn, scan::Ins,   scan::Del};
    // Keypad keys: their scan codes, and what they are without Num Lock.
    static const uint8_t kpScan[] = {scan::Ins,     scan::End,   scan::Down, scan::PgDn, scan::Left,
                                     scan::Keypad5, scan::Right, scan::Home, scan::Up,   scan::PgUp};
    Named n = k.named;
    if (n >= kUp && n <= kDel) {
        key = CursorKey(cursorScan[n], BiosFlags(shift, ctrl, alt));
        return true;
    }
    if (n >= kF1 && n <= kF12) {
        key = FunctionKey(n - kF1 + 1, BiosFlags(shift, ctrl, alt));
        return true;
    }
    if (n >= kKp0 && n <= kKpDecimal) {
        // A keypad key that typed text is in its Num Lock form; without text,
        // Num Lock decides, Shift turning it round as on the PC.
        bool digit = k.keypadText || k.text != 0 || (((k.mods & kModNumLock) != 0) != shift);
        if (alt) return false;  // Alt with keypad digits composes a code on the PC
        if (n == kKpDecimal) {
            key = digit ? KeyEvent{'.', scan::Del} : CursorKey(scan::Del, BiosFlags(false, ctrl, false));
            return true;
        }
        int d = n - kKp0;
        if (digit) {
            key = {static_cast<uint8_t>('0' + d), kpScan[d]};
            return true;
        }
        if (d == 5) return false;
        key = CursorKey(kpScan[d], BiosFlags(false, ctrl, false));
        return true;
    }
    switch (n) {
        case kTab:
            if (alt)
                key = {0, 0xA5};
            else if (ctrl)
                key = {0, 0x94};
            else if (shift)
                key = {0, scan::Tab};
            else
                key = {0x09, scan::Tab};
            return true;
        case kEnter:
        case kKpEnter:
            if (alt)
                key = {0, static_cast<uint8_t>(n == kEnter ? scan::Enter : 0xA6)};
            else if (ctrl)
                key = {0x0A, scan::Enter};
            else
                key = {0x0D, scan::Enter};
            return true;
        case kBackspace:
            if (alt)
                key = {0, scan::Backspace};
            else if (ctrl)
                key = {0x7F, scan::Backspace};
            else
                key = {0x08, scan::Backspace};
            return true;
        case kEscape: key = alt ? KeyEvent{0, scan::Esc} : KeyEvent{0x1B, scan::Esc}; return true;
        case kKpDivide: key = {'/', 0x35}; return true;
        case kKpMultiply: key = {'*', 0x37}; return true;
        case kKpSubtract: key = {'-', scan::KeypadMinus}; return true;
        case kKpAdd: key = {'+', scan::KeypadPlus}; return true;
        case kKpEqual: key = {'=', 0x0D}; return true;
        case kKpSeparator: key = {',', 0x33}; return true;
        default: return false;  // keypad 5 without Num Lock, and the rest
    }
}

// Hands a decoded key on: kitty events first bring the flags up to date;
// releases end there. F12 is a lone Alt press and release; Alt+key outside
// the kitty protocol is Alt down, the key, Alt up.
void Deliver(InputDecoder& d, const TermKey& k, std::vector<InputEvent>& out) {
    if (d.kitty) SyncKittyFlags(d, k.mods, -1, out);
    if (k.event == 3) return;
    bool shift = k.mods & kModShift;
    bool ctrl = k.mods & kModCtrl;
    bool alt = (k.mods & kModAlt) || k.escPrefix;
    if (k.named == kF12) {
        if (!(d.flags & kFlagAlt)) {
            uint8_t was = d.flags;
            Emit(out, InputKind::Flags, {0, 0}, static_cast<uint8_t>(was | kFlagAlt));
            Emit(out, InputKind::Flags, {0, 0}, was);
        }
        return;
    }
    KeyEvent key{0, 0};
    bool ok = k.named == kNone ? CharToBios(k, shift, ctrl, alt, key) : NamedToBios(k, shift, ctrl, alt, key);
    if (!ok || (key.ch == 0 && key.scan == 0)) return;
    bool wrap = alt && !d.kitty && d.altEvents && !(d.flags & kFlagAlt);
    if (wrap) Emit(out, InputKind::Flags, {0, 0}, static_cast<uint8_t>(d.flags | kFlagAlt));
    Emit(out, InputKind::Key, key);
    if (wrap) Emit(out, InputKind::Flags, {0, 0}, d.flags);
}

void DeliverChar(InputDecoder& d, uint32_t c, bool escPrefix, std::vector<InputEvent>& out) {
    TermKey k;
    k.cp = c;
    k.escPrefix = escPrefix;
    Deliver(d, k, out);
}

void DeliverNamed(InputDecoder& d, Named n, int mods, int event, bool escPrefix, std::vector<InputEvent>& out) {
    TermKey k;
    k.named = n;
    k.mods = mods;
    k.event = event;
    k.escPrefix = escPrefix;
    Deliver(d, k, out);
}

// The parameters of a CSI or SS3 sequence: fields separated by ';', each
// with sub-parameters separated by ':'; -1 where a value is missing.
struct Params {
    char marker = 0;  // '<', '=', '>' or '?' before the first parameter
    char inter = 0;   // an intermediate byte
    int count = 0;    // fields seen (0 when there were no parameter bytes)
    int v[8][4];
    bool bad = false;
};

int Get(const Params& p, int field, int sub, int def) {
    if (field >= p.count || field >= 8) return def;
    int x = p.v[field][sub];
    return x < 0 ? def : x;
}

Params ParseParams(const uint8_t* b, int len) {
    Params p;
    for (auto& f : p.v) {
        for (int& x : f) x = -1;
    }
    int field = 0, sub = 0;
    for (int i = 0; i < len; i++) {
        uint8_t c = b[i];
        if (c >= '<' && c <= '?') {
            if (i != 0) p.bad = true;
            p.marker = static_cast<char>(c);
            continue;
        }
        if (c >= 0x20 && c <= 0x2F) {
            p.inter = static_cast<char>(c);
            continue;
        }
        if (p.inter != 0) p.bad = true;  // parameters after an intermediate byte
        if (p.count == 0) p.count = 1;
        if (c == ';') {
            field++;
            sub = 0;
            if (field < 8) p.count = field + 1;
        } else if (c == ':') {
            sub++;
        } else if (field < 8 && sub < 4) {
            int& x = p.v[field][sub];
            int digit = c - '0';
            x = x < 0 ? digit : (x > 9999999 ? x : x * 10 + digit);
        }
    }
    return p;
}

// CSI n ~ and rxvt's CSI n $ / ^ / @: the key and the modifiers the number
// itself implies (the F13..F20 forms are shifted function keys).
Named TildeKey(const InputDecoder& d, int n, int& extraMods) {
    extraMods = 0;
    switch (n) {
        case 1:
        case 7: return kHome;
        case 2: return kIns;
        case 3: return kDel;
        case 4:
        case 8: return kEnd;
        case 5: return kPgUp;
        case 6: return kPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return static_cast<Named>(kF1 + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return static_cast<Named>(kF1 + n - 12);
        case 23:
        case 24:
            // The console's and rxvt's Shift+F1 and F2 are F11 and F12; the
            // console tells which by its shift flags.
            if (d.linuxConsole && (d.flags & kFlagShift)) {
                extraMods = kModShift;
                return static_cast<Named>(kF1 + n - 23);
            }
            return static_cast<Named>(kF1 + n - 13);
        default: break;
    }
    // F13..F20, the shifted F3..F10 of the console, rxvt and VT220 keyboards.
    static const int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; i++) {
        if (shifted[i] != n) continue;
        extraMods = kModShift;
        return static_cast<Named>(kF1 + i + 2);
    }
    return kNone;
}

// The kitty protocol's key codes outside Unicode's characters.
void KittyKey(InputDecoder& d, const Params& p, bool escPrefix, std::vector<InputEvent>& out) {
    int code = Get(p, 0, 0, 0);
    int mods = Get(p, 1, 0, 1) - 1;
    if (mods < 0) mods = 0;
    int event = Get(p, 1, 1, 1);
    if (code >= kKittyLeftShift && code < kKittyLeftShift + 12) {
        int bit = code - kKittyLeftShift;
        if (event == 3)
            d.heldModifiers &= static_cast<uint16_t>(~(1u << bit));
        else
            d.heldModifiers |= static_cast<uint16_t>(1u << bit);
        SyncKittyFlags(d, mods, bit % 6, out);
        return;
    }
    TermKey k;
    k.mods = mods;
    k.event = event;
    k.escPrefix = escPrefix;
    int text = Get(p, 2, 0, 0);
    k.text = text > 0 && text < 0x110000 ? static_cast<uint32_t>(text) : 0;
    switch (code) {
        case 27: k.named = kEscape; break;
        case 13: k.named = kEnter; break;
        case 9: k.named = kTab; break;
        case 127:
        case 8: k.named = kBackspace; break;
        default:
            if (code >= 57399 && code <= 57408)
                k.named = static_cast<Named>(kKp0 + code - 57399);
            else if (code >= 57409 && code <= 57416)
                k.named = static_cast<Named>(kKpDecimal + code - 57409);
            else if (code >= 57417 && code <= 57427) {
                static const Named nav[] = {kLeft, kRight, kUp, kDown, kPgUp, kPgDn, kHome, kEnd, kIns, kDel, kBegin};
                k.named = nav[code - 57417];
            } else if (code >= 57344 && code <= 63743) {
                k.named = kBegin;  // other private-use keys (F13.., media, locks): no BIOS key
            } else if (code > 0 && code < 0x110000) {
                k.cp = static_cast<uint32_t>(code);
            } else {
                return;
            }
    }
    Deliver(d, k, out);
}

// The keys a CSI or SS3 sequence names by its final letter alone, in one
// table as tmux keeps them: which of the two forms carries the letter and
// the modifiers the letter itself implies in each (rxvt's CSI a..d are
// Shift with an arrow, its SS3 a..d Ctrl with one).
constexpr uint8_t kFormCsi = 1, kFormSs3 = 2, kFormBoth = kFormCsi | kFormSs3;

struct FinalKey {
    uint8_t final;
    uint8_t forms;
    Named key;
    uint8_t csiMods;
    uint8_t ss3Mods;
    bool keypadText;  // the application keypad types its character
};

const FinalKey kFinalKeys[] = {
    {'A', kFormBoth, kUp, 0, 0, false},
    {'B', kFormBoth, kDown, 0, 0, false},
    {'C', kFormBoth, kRight, 0, 0, false},
    {'D', kFormBoth, kLeft, 0, 0, false},
    {'H', kFormBoth, kHome, 0, 0, false},
    {'F', kFormBoth, kEnd, 0, 0, false},
    {'P', kFormBoth, kF1, 0, 0, false},
    {'Q', kFormBoth, static_cast<Named>(kF1 + 1), 0, 0, false},
    {'R', kFormBoth, static_cast<Named>(kF1 + 2), 0, 0, false},
    {'S', kFormBoth, static_cast<Named>(kF1 + 3), 0, 0, false},
    {'Z', kFormCsi, kTab, kModShift, 0, false},
    {'a', kFormBoth, kUp, kModShift, kModCtrl, false},
    {'b', kFormBoth, kDown, kModShift, kModCtrl, false},
    {'c', kFormBoth, kRight, kModShift, kModCtrl, false},
    {'d', kFormBoth, kLeft, kModShift, kModCtrl, false},
    {'M', kFormSs3, kKpEnter, 0, 0, false},
    {'X', kFormSs3, kKpEqual, 0, 0, false},
    {'j', kFormSs3, kKpMultiply, 0, 0, false},
    {'k', kFormSs3, kKpAdd, 0, 0, false},
    {'l', kFormSs3, kKpSeparator, 0, 0, false},
    {'m', kFormSs3, kKpSubtract, 0, 0, false},
    {'n', kFormSs3, kKpDecimal, 0, 0, true},
    {'o', kFormSs3, kKpDivide, 0, 0, false},
    {'p', kFormSs3, kKp0, 0, 0, true},
    {'q', kFormSs3, static_cast<Named>(kKp0 + 1), 0, 0, true},
    {'r', kFormSs3, static_cast<Named>(kKp0 + 2), 0, 0, true},
    {'s', kFormSs3, static_cast<Named>(kKp0 + 3), 0, 0, true},
    {'t', kFormSs3, static_cast<Named>(kKp0 + 4), 0, 0, true},
    {'u', kFormSs3, static_cast<Named>(kKp0 + 5), 0, 0, true},
    {'v', kFormSs3, static_cast<Named>(kKp0 + 6), 0, 0, true},
    {'w', kFormSs3, static_cast<Named>(kKp0 + 7), 0, 0, true},
    {'x', kFormSs3, static_cast<Named>(kKp0 + 8), 0, 0, true},
    {'y', kFormSs3, static_cast<Named>(kKp0 + 9), 0, 0, true},
};

const FinalKey* FindFinalKey(uint8_t final, uint8_t form) {
    for (const FinalKey& f : kFinalKeys) {
        if (f.final == final && (f.forms & form)) return &f;
    }
    return nullptr;
}

void InterpretCsi(InputDecoder& d, const Params& p, uint8_t final, bool escPrefix, std::vector<InputEvent>& out) {
    if (p.bad) return;
    if (p.marker == '?') {
        if (final == 'u')
            Emit(out, InputKind::KittyReply);
        else if (final == 'c')
            Emit(out, InputKind::DeviceAttributes);
        return;
    }
    if (p.marker != 0) return;
    int mods = Get(p, 1, 0, 1) - 1;
    if (mods < 0) mods = 0;
    if (!d.kitty) mods &= kModShift | kModAlt | kModCtrl;
    int event = Get(p, 1, 1, 1);
    if (p.inter != 0) return;
    Named n = kNone;
    switch (final) {
        case 'u': KittyKey(d, p, escPrefix, out); return;
        case '~':
        case '$':
        case '^':
        case '@': {
            int code = Get(p, 0, 0, 0);
            if (final == '~' && code == 27 && p.count >= 3) {
                // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
                TermKey k;
                int c = Get(p, 2, 0, 0);
                if (c <= 0 || c >= 0x110000) return;
                k.cp = static_cast<uint32_t>(c);
                k.mods = mods;
                k.escPrefix = escPrefix;
                Deliver(d, k, out);
                return;
            }
            int extra = 0;
            n = TildeKey(d, code, extra);
            if (n == kNone) return;
            mods |= extra;
            if (final == '$') mods |= kModShift;
            if (final == '^') mods |= kModCtrl;
            if (final == '@') mods |= kModCtrl | kModShift;
            break;
        }
        default: {
            // F3; with other parameters CSI R is a cursor position report.
            if (final == 'R' && !(p.count == 0 || (p.count == 2 && Get(p, 0, 0, 1) == 1))) return;
            const FinalKey* f = FindFinalKey(final, kFormCsi);
            if (f == nullptr) return;  // focus reports, mouse and anything else
            n = f->key;
            mods |= f->csiMods;
            break;
        }
    }
    DeliverNamed(d, n, mods, event, escPrefix, out);
}

void InterpretSs3(InputDecoder& d, const Params& p, uint8_t final, bool escPrefix, std::vector<InputEvent>& out) {
    const FinalKey* f = FindFinalKey(final, kFormSs3);
    if (f == nullptr) return;
    // Modifiers, where a terminal puts them here, are the last parameter.
    int mods = p.count > 0 ? Get(p, p.count - 1, 0, 1) - 1 : 0;
    if (mods < 0) mods = 0;
    mods &= kModShift | kModAlt | kModCtrl;
    TermKey k;
    k.named = f->key;
    k.mods = mods | f->ss3Mods;
    k.escPrefix = escPrefix;
    k.keypadText = f->keypadText;
    Deliver(d, k, out);
}

bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// A sequence starting with ESC [ or ESC O at b. Returns the bytes it used,
// 0 when it is not complete yet.
int ParseSequence(InputDecoder& d, const uint8_t* b, int len, bool escPrefix, std::vector<InputEvent>& out) {
    if (len < 3) return 0;
    if (b[1] == '[' && b[2] == '[') {
        // The Linux console's F1..F5: ESC [ [ A .. E
        if (len < 4) return 0;
        uint8_t c = b[3];
        if (c >= 'A' && c <= 'E') DeliverNamed(d, static_cast<Named>(kF1 + c - 'A'), 0, 1, escPrefix, out);
        return IsFinal(c) ? 4 : 3;
    }
    bool csi = b[1] == '[';
    for (int i = 2; i < len; i++) {
        uint8_t c = b[i];
        bool param = csi ? (c >= 0x20 && c <= 0x3F) : ((c >= '0' && c <= '9') || c == ';');
        if (param) continue;
        if (!IsFinal(c)) return i;  // broken off: drop what came so far
        Params p = ParseParams(b + 2, i - 2);
        if (csi)
            InterpretCsi(d, p, c, escPrefix, out);
        else
            InterpretSs3(d, p, c, escPrefix, out);
        return i + 1;
    }
    return 0;
}

// A terminal's answer to an operating system command query: ESC ] text,
// ended by BEL or ESC \. An answer to the palette query (ESC ] 4 ; ...)
// says the terminal has the colour asked about. Returns the bytes used, 0
// when the answer is not complete yet.
int ParseOscReply(const uint8_t* b, int len, std::vector<InputEvent>& out) {
    for (int i = 2; i < len; i++) {
        int end = 0;
        if (b[i] == 0x07)
            end = i + 1;
        else if (b[i] == kEsc && i + 1 < len)
            end = b[i + 1] == '\\' ? i + 2 : i;
        else if (b[i] == kEsc)
            return 0;
        if (end == 0) continue;
        if (end > i && i >= 4 && b[2] == '4' && b[3] == ';') Emit(out, InputKind::ColorReply);
        return end;
    }
    return 0;
}

int Utf8Length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes the start of the pending bytes. Returns the bytes used (events
// emitted for them), 0 when more bytes are needed.
int TryParse(InputDecoder& d, const uint8_t* b, int len, std::vector<InputEvent>& out) {
    uint8_t c = b[0];
    if (c != kEsc) {
        if (c < 0x80) {
            DeliverChar(d, c, false, out);
            return 1;
        }
        int need = Utf8Length(c);
        if (need == 0) return 1;  // not a character: dropped
        for (int i = 1; i < need && i < len; i++) {
            if ((b[i] & 0xC0) != 0x80) return 1;
        }
        if (len < need) return 0;
        uint32_t u = c & (0x7F >> need);
        for (int i = 1; i < need; i++) u = (u << 6) | (b[i] & 0x3F);
        if ((need == 3 && u < 0x800) || (need == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u < 0xE000)) {
            return need;
        }
        DeliverChar(d, u, false, out);
        return need;
    }
    if (len < 2) return 0;
    uint8_t c1 = b[1];
    if (c1 == '[' || c1 == 'O') return ParseSequence(d, b, len, false, out);
    if (c1 == ']' && d.oscReplies) return ParseOscReply(b, len, out);
    if (c1 == kEsc) {
        // ESC ESC [ ...: rxvt's Alt with a cursor or function key.
        if (len < 3) return 0;
        if (b[2] == '[' || b[2] == 'O') {
            int used = ParseSequence(d, b + 1, len - 1, true, out);
            return used == 0 ? 0 : used + 1;
        }
        DeliverNamed(d, kEscape, 0, 1, false, out);
        return 1;
    }
    if (c1 < 0x80) {
        DeliverChar(d, c1, true, out);
        return 2;
    }
    DeliverNamed(d, kEscape, 0, 1, false, out);
    return 1;
}

void Drain(InputDecoder& d, std::vector<InputEvent>& out) {
    while (d.pendingLen > 0) {
        int used = TryParse(d, d.pending, d.pendingLen, out);
        if (used == 0) return;
        std::memmove(d.pending, d.pending + used, static_cast<size_t>(d.pendingLen - used));
        d.pendingLen -= used;
    }
}

}  // namespace

void DecodeInput(InputDecoder& d, const uint8_t* bytes, size_t n, std::vector<InputEvent>& out) {
    for (size_t i = 0; i < n; i++) {
        uint8_t c = bytes[i];
        if (d.skipping) {
            if (c >= 0x20 && c <= 0x3F) continue;
            d.skipping = false;
            if (IsFinal(c)) continue;
        }
        d.pending[d.pendingLen++] = c;
        Drain(d, out);
        if (d.pendingLen == kPendingMax) {
            // Longer than any key: drop it, and the rest of it up to its end.
            d.skipping = d.pending[0] == kEsc;
            d.pendingLen = 0;
        }
    }
}

int DecodePendingMs(const InputDecoder& d) {
    if (d.skipping) return kCutOffMs;
    if (d.pendingLen == 0) return -1;
    bool loneEsc = d.pending[0] == kEsc && (d.pendingLen == 1 || (d.pendingLen == 2 && d.pending[1] == kEsc));
    return loneEsc ? kEscDelayMs : kCutOffMs;
}

void DecodeTimeout(InputDecoder& d, std::vector<InputEvent>& out) {
    bool loneEsc =
        d.pendingLen > 0 && d.pending[0] == kEsc && (d.pendingLen == 1 || (d.pendingLen == 2 && d.pending[1] == kEsc));
    if (loneEsc) {
        for (int i = 0; i < d.pendingLen; i++) DeliverNamed(d, kEscape, 0, 1, false, out);
    }
    d.pendingLen = 0;
    d.skipping = false;
}

namespace {

bool ApplyFlagsBehindKeys(KeyQueue& q) {
    for (auto it = q.events.begin(); it != q.events.end(); ++it) {
        if (it->kind != InputKind::Flags) continue;
        q.flags = it->flags;
        q.events.erase(it);
        // With the flags changed the program looks at the key afresh.
        q.offered = false;
        q.offeredAgain = 0;
        return true;
    }
    return false;
}

}  // namespace

QueueState ServeQueue(KeyQueue& q) {
    if (q.events.empty()) return QueueState::Empty;
    const InputEvent& e = q.events.front();
    if (e.kind != InputKind::Key) {
        q.flags = e.flags;
        q.events.pop_front();
        q.offered = false;
        q.offeredAgain = 0;
        return QueueState::FlagsApplied;
    }
    if (!q.offered) {
        q.offered = true;
        q.offeredAgain = 0;
        return QueueState::KeyWaiting;
    }
    if (ApplyFlagsBehindKeys(q)) return QueueState::KeyWaiting;
    // Asked once more at once is a look before taking it.
    if (++q.offeredAgain < 2) return QueueState::KeyWaiting;
    return QueueState::KeyLeftWaiting;
}

KeyEvent TakeQueuedKey(KeyQueue& q) {
    q.offered = false;
    q.offeredAgain = 0;
    for (auto it = q.events.begin(); it != q.events.end(); ++it) {
        if (it->kind != InputKind::Key) continue;
        KeyEvent k = it->key;
        q.events.erase(it);
        return k;
    }
    return {0, 0};
}

void DropQueuedKeys(KeyQueue& q) {
    for (auto it = q.events.begin(); it != q.events.end();) {
        if (it->kind == InputKind::Key)
            it = q.events.erase(it);
        else
            ++it;
    }
    q.offered = false;
    q.offeredAgain = 0;
}
