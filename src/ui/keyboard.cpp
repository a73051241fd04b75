/*
 * Reads the keyboard for the whole program. ReadKey polls the host for modifier flags and keys,
 * waking at each new second to redraw the clock, and leaves a KeyCode in lastKey and the typed
 * character, upper-cased, in lastChar. A modifier pressed and released on its own also becomes a
 * key, through the modifierState machine. While Ctrl alone is held, keys go into a 16-entry queue
 * that is read before the host's own. Every decoded key then passes through HandleGlobalKeys,
 * which runs the F1, F3, F4 and F5 actions from globalActions with the help position and the
 * screen saved around them, and the key-help line of row 24 and the clock of row 23 are drawn here
 * too.
 */
#include "ui/keyboard.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/program.h"
#include "platform/host.h"
#include "platform/pc_keys.h"
#include "ui/screen.h"

int16_t lastKey;
uint16_t lastChar;
uint8_t modifierState;
int16_t helpContext;
int16_t helpItem;
uint8_t activeHotKey;
uint8_t hotKeyBusy;
uint8_t listKeysPass;
uint8_t clockSecond;

GlobalActions globalActions;

namespace {

constexpr int kKeyHelpSize = 79;
// Copies of the last key-help texts, 78 characters and a terminator each, so RedrawKeyHelp can
// draw them again.
char keyHelpNormal[kKeyHelpSize];
char keyHelpShifted[kKeyHelpSize];

// Keys that arrived while Ctrl was held wait here, as they would in the
// BIOS type-ahead buffer, until Ctrl is let go.
constexpr int kTypeAhead = 16;
KeyEvent typeAhead[kTypeAhead];
// Number of entries in typeAhead, kept at the front of the array in arrival order.
int typeAheadCount;

// Until the clock's next second, so the colon blinks on time.
int MsToNextSecond() {
    // The wait never drops below 1 ms: 250 ms past the second gives 750, and a millisecond of 999
    // or more gives 1, so it never becomes the zero-length check KeyWaiting uses.
    int ms = 1000 - host().Now().millisecond;
    return ms < 1 ? 1 : ms;
}

bool KeyInBuffer(int waitMs) { return typeAheadCount > 0 || host().KeyAvailable(waitMs); }

KeyEvent TakeKeyFromBuffer() {
    // Keys are handed out oldest first, and the queue is emptied before the host is asked again.
    if (typeAheadCount == 0) return host().TakeKey();
    KeyEvent k = typeAhead[0];
    typeAheadCount--;
    std::memmove(typeAhead, typeAhead + 1, sizeof(KeyEvent) * static_cast<size_t>(typeAheadCount));
    return k;
}

// While Ctrl is held, keys are taken from the host but kept for later, so
// that the release of Ctrl can still be seen.
void HoldKeys(int waitMs) {
    if (host().KeyAvailable(waitMs)) {
        KeyEvent k = host().TakeKey();
        // A key that finds all 16 entries taken is dropped.
        if (typeAheadCount < kTypeAhead) typeAhead[typeAheadCount++] = k;
    }
}

// The modifier state machine; true when ReadKey ends with lastKey set.
bool StepModifiers(uint8_t flags) {
    bool alt = flags & kFlagAlt, ctrl = flags & kFlagCtrl, shift = flags & kFlagShift;
    bool any = alt || ctrl || shift;
    // Shift is reported twice, as KeyShift when it goes down and again when it comes up, and
    // DrawKeyHelp picks the shifted text while the state is kModShift; Alt and Ctrl are reported
    // only on release, once no modifier is down.
    switch (modifierState) {
        case kModIdle:
            if (alt) {
                modifierState = kModAlt;
            } else if (ctrl) {
                // The screen as it is when Ctrl goes down is kept in kSlotCtrlUnder and shown
                // again when Ctrl comes up.
                SaveScreen(kSlotCtrlUnder);
                SaveScreen(kSlotCtrlShown);
                ShowScreen(kSlotCtrlShown);
                modifierState = kModCtrl;
            } else if (shift) {
                modifierState = kModShift;
                lastKey = KeyShift;
                return true;
            }
            return false;
        case kModAlt:
            if (any) return false;
            modifierState = kModIdle;
            lastKey = KeyAlt;
            return true;
        case kModCtrl:
            if (any) return false;
            ShowScreen(kSlotCtrlUnder);
            modifierState = kModIdle;
            lastKey = KeyCtrl;
            return true;
        case kModShift:
            if (any) return false;
            modifierState = kModIdle;
            lastKey = KeyShift;
            return true;
        // In kModSuppressed the machine goes idle once every modifier is up, without reporting a
        // key.
        default:
            if (!any) modifierState = kModIdle;
            return false;
    }
}

int16_t DecodeKey(uint8_t c, uint8_t s) {
    switch (s) {
        case scan::Esc: return KeyEsc;
        // Char 9 marks Tab; anything else with this scan code is Shift+Tab.
        case scan::Tab: return c == 9 ? KeyTab : KeyShiftTab;
        case scan::Enter: return KeyEnter;
        // Space becomes F2, or Shift+F2 while Shift is held alone; ReadKey tells it from the F2
        // key by lastChar.
        case scan::Space: return modifierState == kModShift ? KeyShiftF2 : KeyF2;
        // A cursor key that brings a character is typing it, so it is no move; ReadKey turns a
        // digit among these into KeyDigit, and Del with a character counts as the point.
        case scan::Up: return c == 0 ? KeyUp : KeyLetter;
        case scan::Down: return c == 0 ? KeyDown : KeyLetter;
        case scan::Left: return c == 0 ? KeyLeft : KeyLetter;
        case scan::Right: return c == 0 ? KeyRight : KeyLetter;
        case scan::PgUp: return KeyPgUp;
        case scan::PgDn: return KeyPgDn;
        case scan::Home: return KeyHome;
        case scan::End: return KeyEnd;
        case scan::Point: return KeyDot;
        case scan::Ins: return c == 0 ? KeyIns : KeyLetter;
        case scan::Del: return c == 0 ? KeyDel : KeyDot;
        default: break;
    }
    // Fn gives n, so s = scan::F1 + 9 gives F10, code 10; the Shift, Ctrl and Alt rows map the
    // same way through KeyShiftF, KeyCtrlF and KeyAltF.
    if (s >= scan::F1 && s < scan::F1 + 10) return static_cast<int16_t>(s - scan::F1 + 1);
    if (s >= scan::ShiftF1 && s < scan::ShiftF1 + 10) return KeyShiftF(s - scan::ShiftF1 + 1);
    if (s >= scan::CtrlF1 && s < scan::CtrlF1 + 10) return KeyCtrlF(s - scan::CtrlF1 + 1);
    if (s >= scan::AltF1 && s < scan::AltF1 + 10) return KeyAltF(s - scan::AltF1 + 1);
    // The letter keys Y N H L R A B C D O have codes of their own.
    static const uint8_t letterScans[10] = {0x15, 0x31, 0x23, 0x26, 0x13, 0x1E, 0x30, 0x2E, 0x20, 0x18};
    for (int i = 0; i < 10; i++) {
        // Entry i of the table gives KeyY + i, so the table follows the order KeyY to KeyO.
        if (s == letterScans[i]) return static_cast<int16_t>(KeyY + i);
    }
    return std::isalpha(c) ? KeyLetter : KeyOther;
}

}  // namespace

void ReadKey() {
    // A lone modifier returns with lastChar still 0.
    lastChar = 0;
    // Drawn at once here; inside the loop ShowClock(1) redraws only at a new second, which the
    // waits below are timed to reach.
    ShowClock(0);
    for (;;) {
        ShowClock(1);
        if (StepModifiers(host().ShiftFlags())) return;
        // While Ctrl alone is down keys are only queued, so the loop keeps reading the flags until
        // Ctrl is released.
        if (modifierState == kModCtrl) {
            HoldKeys(MsToNextSecond());
            continue;
        }
        if (!KeyInBuffer(MsToNextSecond())) continue;
        KeyEvent k = TakeKeyFromBuffer();
        lastChar = k.ch;
        int16_t code = DecodeKey(k.ch, k.scan);
        // The F2 key and the Space bar both decode to KeyF2; only the F2 key leaves lastChar
        // kCharF2.
        if (k.scan == scan::F1 + 1) lastChar = kCharF2;
        if (lastChar >= 'a' && lastChar <= 'z') lastChar = static_cast<uint16_t>(lastChar - 0x20);
        // Any digit becomes KeyDigit whatever its scan code.
        if (lastChar >= '0' && lastChar <= '9') code = KeyDigit;
        lastKey = code;
        // A global key is carried out before ReadKey returns, and lastKey then reads KeyHandled or
        // KeyEsc.
        HandleGlobalKeys();
        return;
    }
}

void WaitAnyKey() {
    uint8_t first = host().ShiftFlags();
    bool changed = false;
    for (;;) {
        uint8_t f = host().ShiftFlags();
        // A change of the shift flags that goes back to the first state ends the wait like a key.
        if (f != first) {
            changed = true;
        } else if (changed) {
            return;
        }
        // Nothing here changes with time: no wake-ups until a key.
        if (KeyInBuffer(kWaitForever)) {
            TakeKeyFromBuffer();
            // The key is discarded, not decoded, and lastKey keeps its old value.
            lastChar = 0;
            // A key typed while a modifier was down keeps that modifier's release from counting as
            // a lone modifier.
            if (changed) modifierState = kModSuppressed;
            return;
        }
    }
}

bool KeyWaiting() { return KeyInBuffer(0); }

void FlushTypeAhead() {
    typeAheadCount = 0;
    host().FlushKeys();
}

void HandleGlobalKeys() {
    // While an action runs only F1 gets through, so help opens from inside Exit, Save or Print;
    // every other key, global or not, reaches the running action unchanged.
    if (activeHotKey != kHotKeyNone && lastKey != KeyF(1)) return;
    if (lastKey == KeyF(1)) {
        // F1 inside help does not open help again, but it still ends as KeyHandled below.
        if (activeHotKey != kHotKeyHelp) {
            activeHotKey = kHotKeyHelp;
            RunHelpAction();
            activeHotKey = kHotKeyNone;
        }
    } else if (lastKey == KeyF(3) || lastKey == KeyF(4) || lastKey == KeyF(5)) {
        if (hotKeyBusy == 1) return;
        hotKeyBusy = 1;
        // The help position and the screen are put back after the action, so the screen that was
        // interrupted sees neither change.
        int16_t savedContext = helpContext, savedItem = helpItem;
        SaveScreen(kSlotHotKey);
        int16_t key = lastKey;
        if (key == KeyF(3)) {
            helpContext = kHelpPageFile;
            helpItem = kHelpTopicExit;
            activeHotKey = kHotKeyExit;
            RunExitAction();
        } else if (key == KeyF(4)) {
            helpContext = kHelpPageFile;
            helpItem = kHelpTopicSave;
            activeHotKey = kHotKeySave;
            RunSaveAction();
        } else if (helpContext == kHelpPageTestMode) {
            activeHotKey = kHotKeyPrint;
            // On the test screens F5 prints the edit data only from the index page; from any item
            // it prints the tuning data and keeps the test-mode help page.
            if (savedItem == kHelpIndexItem) {
                helpItem = kHelpTopicPrint;
                helpContext = kHelpPageFile;
                RunPrintAction(kReportEditData);
            } else {
                helpItem = kHelpItemTuningPrint;
                RunPrintAction(kReportTuningData);
            }
        } else {
            helpContext = kHelpPageFile;
            helpItem = kHelpTopicPrint;
            activeHotKey = kHotKeyPrint;
            RunPrintAction(kReportEditData);
        }
        ShowScreen(kSlotHotKey);
        activeHotKey = kHotKeyNone;
        helpContext = savedContext;
        helpItem = savedItem;
        hotKeyBusy = 0;
    } else {
        return;
    }
    // A confirmed exit turns the key into Esc; otherwise it reads KeyHandled, unless the action
    // left Esc.
    if (exitRequested) {
        lastKey = KeyEsc;
    } else if (lastKey != KeyEsc) {
        lastKey = KeyHandled;
    }
}

static void KeepText(char* dst, const char* src) {
    // RedrawKeyHelp passes these very buffers, and strncpy from a buffer onto itself would
    // overlap.
    if (dst == src) return;
    // Longer texts are cut to 78 characters.
    std::strncpy(dst, src, kKeyHelpSize - 1);
    dst[kKeyHelpSize - 1] = 0;
}

std::string KeyHelpForTerminal(const char* text, bool loneAlt) {
    std::string s = text;
    if (loneAlt) return s;
    // F12 is the menu and abort key where a lone Alt never arrives.
    for (size_t at = s.find("Alt:"); at != std::string::npos; at = s.find("Alt:", at + 4)) {
        if (at == 0 || s[at - 1] == ' ') s.replace(at, 3, "F12");
    }
    // The line keeps within its 78 columns: a double gap gives a space.
    while (s.size() > kKeyHelpWidth) {
        size_t gap = s.rfind("  ");
        if (gap == std::string::npos) break;
        s.erase(gap, 1);
    }
    return s;
}

void DrawKeyHelp(int level, const char* normal, const char* shifted) {
    KeepText(keyHelpNormal, normal);
    KeepText(keyHelpShifted, shifted);
    // Row 24 is first painted in colBorderInfo across the full width.
    FillAttrRun(level, 0, 24, colBorderInfo, kScreenCols);
    bool loneAlt = host().ReportsLoneAlt();
    // The shifted text is shown only while Shift is held alone and a shifted text exists, with an
    // S+ mark in columns 0 and 1; otherwise those two columns are blanked.
    if (modifierState == kModShift && keyHelpShifted[0]) {
        PutTextField(level, 2, 24, kKeyHelpWidth, KeyHelpForTerminal(keyHelpShifted, loneAlt).c_str());
        PutHotLetter(level, 0, 24, colBorderInfo, 'S');
        PutHotLetter(level, 1, 24, colBorderInfo, '+');
    } else {
        PutTextField(level, 2, 24, kKeyHelpWidth, KeyHelpForTerminal(keyHelpNormal, loneAlt).c_str());
        PutText(level, 0, 24, "  ");
    }
}

void RedrawKeyHelp(int level) { DrawKeyHelp(level, keyHelpNormal, keyHelpShifted); }

void ShowClock(int mode) {
    LocalTime t = host().Now();
    if (mode == 1) {
        if (t.second == clockSecond) return;
        clockSecond = static_cast<uint8_t>(t.second);
    }
    // The colon blinks: shown on odd seconds, blank on even ones.
    char text[32];
    // The moduli keep each field to its printed width, the year to four digits, so for
    // non-negative values the text stays "[ MM/DD/YYYY HH:MM ]", 20 characters.
    std::snprintf(text, sizeof text, "[ %02d/%02d/%4d %02d%c%02d ]", t.month % 100, t.day % 100, t.year % 10000,
                  t.hour % 100, t.second % 2 ? ':' : ' ', t.minute % 100);
    PutTextDirect(30, 23, text);
}

void RunHelpAction() {
    if (globalActions.help) globalActions.help();
}

void RunExitAction() {
    if (globalActions.exit) globalActions.exit();
}

void RunSaveAction() {
    if (globalActions.save) globalActions.save();
}

void RunPrintAction(int reportKind) {
    // reportKind arrives from HandleGlobalKeys as kReportEditData or kReportTuningData.
    if (globalActions.print) globalActions.print(reportKind);
}
