// All keyboard input: ReadKey turns a key or a lone modifier into a KeyCode
// and carries out the global keys F1, F3, F4 and F5 wherever the user is;
// WaitAnyKey is the plain "press any key"; the key-help line of row 24.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/help_topics.h"

// KeyCode values in lastKey.
constexpr int16_t KeyEsc = 0;
constexpr int16_t KeyF2 = 2;  // also the Space bar
constexpr int16_t KeyEnter = 20;
constexpr int16_t KeyUp = 41;
constexpr int16_t KeyDown = 42;
constexpr int16_t KeyLeft = 43;
constexpr int16_t KeyRight = 44;
constexpr int16_t KeyPgUp = 45;
constexpr int16_t KeyPgDn = 46;
constexpr int16_t KeyHome = 47;
constexpr int16_t KeyEnd = 48;
constexpr int16_t KeyDot = 50;
constexpr int16_t KeyY = 60;  // letters Y N H L R A B C D O: 60..69
constexpr int16_t KeyN = 61;
constexpr int16_t KeyH = 62;
constexpr int16_t KeyL = 63;
constexpr int16_t KeyR = 64;
constexpr int16_t KeyA = 65;
constexpr int16_t KeyB = 66;
constexpr int16_t KeyC = 67;
constexpr int16_t KeyD = 68;
constexpr int16_t KeyO = 69;
constexpr int16_t KeyDigit = 98;
constexpr int16_t KeyLetter = 99;
constexpr int16_t KeyIns = -1;
constexpr int16_t KeyDel = -2;
constexpr int16_t KeyAlt = -3;
constexpr int16_t KeyCtrl = -5;
constexpr int16_t KeyTab = -6;
constexpr int16_t KeyShiftTab = -7;
constexpr int16_t KeyShift = -10;
constexpr int16_t KeyShiftF2 = -12;  // also Shift+Space
constexpr int16_t KeyHandled = -99;
constexpr int16_t KeyOther = -100;
// Fn is n (F2 is also KeyF2, the Space bar); Shift+Fn is -10 - n, Ctrl+Fn
// -20 - n, Alt+Fn -30 - n.
constexpr int16_t KeyF(int n) { return static_cast<int16_t>(n); }
constexpr int16_t KeyShiftF(int n) { return static_cast<int16_t>(-10 - n); }
constexpr int16_t KeyCtrlF(int n) { return static_cast<int16_t>(-20 - n); }
constexpr int16_t KeyAltF(int n) { return static_cast<int16_t>(-30 - n); }

// lastChar of the F2 key (its scan code), which tells it from the Space bar.
constexpr uint16_t kCharF2 = 0x3C;

extern int16_t lastKey;
extern uint16_t lastChar;
// modifierState: which modifier key is down alone, waiting for its release.
constexpr uint8_t kModIdle = 0;
constexpr uint8_t kModAlt = 1;
constexpr uint8_t kModCtrl = 2;
constexpr uint8_t kModShift = 3;
constexpr uint8_t kModSuppressed = 10;  // a key came meanwhile: no lone modifier
extern uint8_t modifierState;
extern int16_t helpContext;
extern int16_t helpItem;
extern uint8_t activeHotKey;  // a HotKey value
// activeHotKey: the global key whose action runs, numbered as its F key.
constexpr uint8_t kHotKeyNone = 0;
constexpr uint8_t kHotKeyHelp = 1;   // F1
constexpr uint8_t kHotKeyExit = 3;   // F3
constexpr uint8_t kHotKeySave = 4;   // F4
constexpr uint8_t kHotKeyPrint = 5;  // F5
extern uint8_t hotKeyBusy;
extern uint8_t listKeysPass;

void ReadKey();
void WaitAnyKey();
bool KeyWaiting();
// Drops every key typed ahead (before each block of a transfer).
void FlushTypeAhead();
void HandleGlobalKeys();

// The key help line of row 24 (78 columns from column 2); where the
// terminal cannot report a lone Alt, the texts name F12 in its place.
constexpr size_t kKeyHelpWidth = 78;
void DrawKeyHelp(int level, const char* normal, const char* shifted);
std::string KeyHelpForTerminal(const char* text, bool loneAlt);
void RedrawKeyHelp(int level);

void SpeakerOn();
void SpeakerOff();

// The clock in row 23: mode 0 draws it, mode 1 only when the second
// changed since it was last drawn.
extern uint8_t clockSecond;
void ShowClock(int mode);

// The actions of the global keys F1, F3, F4 and F5 (and of the File menu
// items that run the same actions). Each reads keys itself and leaves the
// last one in lastKey. They belong to screens above the key reader, which
// fill this table in at start-up; an empty entry does nothing.
struct GlobalActions {
    void (*help)();
    void (*exit)();
    void (*save)();
    void (*print)(int reportKind);
};
extern GlobalActions globalActions;
void RunHelpAction();
void RunExitAction();
void RunSaveAction();
// ReportKind: what a print job prints.
constexpr int kReportHelpTopic = 0;
constexpr int kReportEditData = 1;
constexpr int kReportTuningData = 2;
void RunPrintAction(int reportKind);
