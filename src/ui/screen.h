// Screen slots: numbered full-screen buffers in which every window is
// composed before it is shown in one copy, the drawing operations on them,
// the two direct writes onto the visible screen, and the cursor.
#pragma once

#include <cstdint>

#include "core/settings.h"  // the colour roles
#include "platform/host.h"

constexpr int kSlotCount = 121;  // levels 0..120

// The slot plan: the fixed levels every screen, window and dialog uses.
// Windows that can stand at the same time use different levels; a dialog
// given level k also uses k + 1 (ConfirmBox, RetryBox, the file dialogs),
// the print dialog given k uses k .. k + 2. "Under" slots keep the screen
// a window covers until it closes; the others are where it is composed.
//
// Level                                 Used by                                   Opens over
constexpr int kSlotBase = 0;            // banner; the main screen the menu bar    -
                                        // saved, redrawn by the editors
constexpr int kSlotMenu = 1;            // menu bar, pull-down menus; test mode     main screen
                                        // keeps the pull-down here
constexpr int kSlotMessageBox = 5;      // message, notice and error boxes          any screen
constexpr int kSlotFieldEditor = 6;     // the field being edited                   any field
constexpr int kSlotHotKey = 7;          // under F3, F4, F5 (exit, save, print)     any screen
constexpr int kSlotCtrlShown = 8;       // key reader while Ctrl is held            any screen
constexpr int kSlotCtrlUnder = 9;       //   and what it gives back
constexpr int kSlotMainScreen = 10;     // channel editor, main status line         main screen
constexpr int kSlotFreqListUnder = 11;  // frequency list                           channel editor
constexpr int kSlotFreqList = 12;
constexpr int kSlotChannelCopyUnder = 12;  // channel copy (never with the list)      channel editor
constexpr int kSlotChannelCopy = 13;
constexpr int kSlotEditorMessage = 14;  // the channel editor's error boxes         channel editor
constexpr int kSlotCodeList = 18;       // QT/DQT list                              channel editor
constexpr int kSlotCodeListUnder = 19;
constexpr int kSlotDrivePath = 20;       // drive and path entry (+1)                file menu
constexpr int kSlotFileName = 22;        // file name entry (+1)                     file menu, F4
constexpr int kSlotDirectoryList = 24;   // directory list (+1)                      file name entry
constexpr int kSlotFileConfirm = 26;     // file confirmations (+1)                  file dialogs
constexpr int kSlotNewConfirm = 28;      // "New" confirmation (+1)                  file menu
constexpr int kSlotKeyAssignUnder = 40;  // key assignment                           edit menu
constexpr int kSlotKeyAssign = 41;
constexpr int kSlotTestModeUnder = 40;  // test mode (never with key assignment)    program menu
constexpr int kSlotTestMode = 41;
constexpr int kSlotFeaturesUnder = 42;  // optional features                        edit menu
constexpr int kSlotFeatures = 43;
constexpr int kSlotTuningMenuUnder = 42;  // tuning mode menu                        test mode
constexpr int kSlotTuningMenu = 43;
constexpr int kSlotTuningAdjustUnder = 46;  // one tuning item                       tuning menu
constexpr int kSlotTuningAdjust = 47;
constexpr int kSlotTestRetryUnder = 48;  // under a test or tuning link failure      test, tuning
constexpr int kSlotCloneConfirm = 50;    // "Read data ..." / "Write data ..." (+1)  program menu
constexpr int kSlotCloneProgress = 51;   // clone progress window                    program menu
constexpr int kSlotLinkRetry = 52;       // Retry/Cancel of the link (+1)            transfers, test,
                                         //                                          tuning
constexpr int kSlotMemoryMap = 57;       // memory map editor                        program menu
constexpr int kSlotFreqTableUnder = 57;  // RF frequency table                       program menu
constexpr int kSlotFreqTable = 58;
constexpr int kSlotRadioFunctionUnder = 57;  // radio function                       program menu
constexpr int kSlotRadioFunction = 59;
constexpr int kSlotSetupMessageUnder = 60;  // "Can not Setup Color." box             setup menu
constexpr int kSlotSetupMessage = 61;
constexpr int kSlotSetupMode = 61;         // display mode window                      setup menu
constexpr int kSlotSetupColorsUnder = 61;  // colour set-up                          display mode
constexpr int kSlotSetupColors = 62;
constexpr int kSlotSetupPortUnder = 62;  // communication port window                setup menu
constexpr int kSlotSetupPort = 63;
constexpr int kSlotHelpPathUnder = 67;  // help path entry                          setup menu
constexpr int kSlotHelpPath = 68;
constexpr int kSlotGoToDos = 70;       // Go to DOS                                file menu
constexpr int kSlotExitConfirm = 71;   // "Return to Dos !" (+1)                   any screen (F3)
constexpr int kSlotModelWarning = 80;  // clone model warnings (+1)                clone transfer
constexpr int kSlotPrint = 93;         // print dialog (93..95)                    any screen (F5)

// Help opens over anything (F1 works in every window and dialog), so its
// levels stand above all the others and nothing else uses them: what help
// covers, it gives back whole.
constexpr int kSlotHelpFirst = 100;
constexpr int kSlotHelpPrint = 100;   // print dialog of the help viewer (..102)  help viewer
constexpr int kSlotHelpIndex = 104;   // help index and topic window (+1)         any screen
constexpr int kSlotHelpViewer = 106;  // full-screen help viewer (+1)             help index
constexpr int kSlotHelpLoad = 108;    // notice while the help file loads         any screen

// The plan as data, for the check below and for tests.
struct SlotUse {
    int first, last;
    bool help;
};
constexpr SlotUse kSlotPlan[] = {
    {kSlotBase, kSlotBase, false},
    {kSlotMenu, kSlotMenu, false},
    {kSlotMessageBox, kSlotMessageBox, false},
    {kSlotFieldEditor, kSlotFieldEditor, false},
    {kSlotHotKey, kSlotHotKey, false},
    {kSlotCtrlShown, kSlotCtrlUnder, false},
    {kSlotMainScreen, kSlotEditorMessage, false},
    {kSlotCodeList, kSlotCodeListUnder, false},
    {kSlotDrivePath, kSlotNewConfirm + 1, false},
    {kSlotKeyAssignUnder, kSlotTestRetryUnder, false},
    {kSlotCloneConfirm, kSlotLinkRetry + 1, false},
    {kSlotMemoryMap, kSlotRadioFunction, false},
    {kSlotSetupMessageUnder, kSlotSetupPort, false},
    {kSlotHelpPathUnder, kSlotHelpPath, false},
    {kSlotGoToDos, kSlotExitConfirm + 1, false},
    {kSlotModelWarning, kSlotModelWarning + 1, false},
    {kSlotPrint, kSlotPrint + 2, false},
    {kSlotHelpPrint, kSlotHelpPrint + 2, true},
    {kSlotHelpIndex, kSlotHelpIndex + 1, true},
    {kSlotHelpViewer, kSlotHelpViewer + 1, true},
    {kSlotHelpLoad, kSlotHelpLoad, true},
};

constexpr bool HelpSlotsStandApart() {
    for (const SlotUse& u : kSlotPlan) {
        if (u.first > u.last || u.last >= kSlotCount) return false;
        if (u.help != (u.first >= kSlotHelpFirst)) return false;
        if (!u.help && u.last >= kSlotHelpFirst) return false;
    }
    return true;
}
static_assert(HelpSlotsStandApart(), "help's slots must lie above every other slot");

// Frame characters (code page 437).
namespace frame {
constexpr char kDoubleTop[] = "\xC9\xCD\xBB";
constexpr char kDoubleSide[] = "\xBA \xBA";
constexpr char kDoubleBottom[] = "\xC8\xCD\xBC";
constexpr char kDoubleSeparator[] = "\xC7\xC4\xB6";  // single line inside a double frame
}  // namespace frame

// Slot management.
void SaveScreen(int level);
void ShowScreen(int level);
void DiscardScreen(int level);
void CopyScreen(int dst, int src);
void ReleaseAllScreens();
bool SlotOccupied(int level);
// The cells of an occupied slot (nullptr when empty), for tests and the
// few screens that read back what they drew.
const Cell* SlotCells(int level);

// Drawing into a slot.
void FillChars(int level, uint8_t ch);
void FillAttrs(int level, uint8_t attr);
void PutHotLetter(int level, int col, int row, uint8_t attr, char ch);
const char* PutText(int level, int col, int row, const char* text);
const char* PutTextAttr(int level, int col, int row, uint8_t attr, const char* text);
const char* PutTextField(int level, int col, int row, int width, const char* text);
void FillAttrRun(int level, int col, int row, uint8_t attr, int count);
void DrawEdgeRow(int level, int col, int row, int width, const char* three);
void DrawEdgeRowAttr(int level, int col, int row, uint8_t attr, int width, const char* three);
void DrawScreenFrame(int level, int top, int bottom);
void DrawShadow(int level, int col, int row, int width, int height);
void ScrollUpLine(int level, int left, int top, int right, int bottom, const char* text);
void ScrollDownLine(int level, int left, int top, int right, int bottom, const char* text);

// A standard double-line window: frame rows, interior cleared in attr, shadow.
void DrawWindow(int level, int col, int row, int width, int height, uint8_t attr);

// Direct writes onto the visible screen.
void PutTextDirect(int col, int row, const char* text);
void FillCharsDirect(int col, int row, uint8_t ch, int count);

// Console output at the cursor, as the DOS console writes it (characters
// only, the cursor moves on).
void ConsoleWrite(const char* text);

// out holds width + 1 bytes.
void CenterText(const char* text, char* out, int width);

// Cursor and adapter.
void SetCursor(int col, int row);
void HideCursor();
void ShowBlockCursor();
void SaveCursorShape();
void RestoreCursorShape();
void DetectMonochrome();
