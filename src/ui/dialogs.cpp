// Message boxes and the two-button dialogs. Message boxes use their own slot;
// a dialog given level k composes itself in k + 1 over what k keeps.
#include "ui/dialogs.h"

#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr char kErrorHeading[] = "Error !!";
constexpr char kPressAnyKey[] = "Press any key.";
constexpr char kDialogKeyHelp[] = "<-,->,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
constexpr char kDialogKeyHelpShift[] = "Space,F2:Move";

bool Empty(const char* s) { return s == nullptr || s[0] == '\0'; }

// Text centred in width cells from (col, row); a text longer than the
// width is left out.
void PutCentered(int level, int col, int row, int width, uint8_t attr, const char* text) {
    if (Empty(text)) return;
    char line[kScreenCols + 1];
    CenterText(text, line, width);
    PutTextAttr(level, col, row, attr, line);
}

// One two-button dialog: where it stands and what its buttons are.
struct ButtonDialog {
    int col;
    int width;
    int extraRows;  // rows below the button row before the bottom edge
    const char* buttons;
    char firstHot, secondHot;
    int firstHotCol, secondHotCol;
    int firstBarCol, firstBarLen;
    int secondBarCol, secondBarLen;
};

constexpr ButtonDialog kOkCancel = {
    23, 36, 0, "       [ Ok ]    [ Cancel ]       ", 'O', 'C', 33, 43, 33, 2, 43, 6,
};
constexpr ButtonDialog kRetryCancel = {
    20, 42, 1, "        [ Retry ]     [ Cancel ]        ", 'R', 'C', 31, 45, 31, 5, 45, 6,
};

// Draws the dialog into level and shows it; first tells which button is
// selected. t is 1 for the two-line layout.
void ShowButtonDialog(int level, const ButtonDialog& d, uint8_t attr, const char* line1, const char* line2,
                      bool first) {
    int t = !Empty(line1) && !Empty(line2) ? 1 : 0;
    int top = 8 - t;
    int buttonRow = 12 + t;
    int bottom = buttonRow + 1 + d.extraRows;
    int inner = d.width - 2;

    SaveScreen(level);
    DrawWindow(level, d.col, top, d.width, bottom - top + 1, attr);
    PutTextAttr(level, d.col + 1, buttonRow, attr, d.buttons);
    PutHotLetter(level, d.firstHotCol, buttonRow, attr, d.firstHot);
    PutHotLetter(level, d.secondHotCol, buttonRow, attr, d.secondHot);
    PutCentered(level, d.col + 1, 10 - t, inner, attr, line1);
    if (t == 1) PutCentered(level, d.col + 1, 11, inner, attr, line2);
    if (first)
        FillAttrRun(level, d.firstBarCol, buttonRow, colHighlight, d.firstBarLen);
    else
        FillAttrRun(level, d.secondBarCol, buttonRow, colHighlight, d.secondBarLen);
    DrawKeyHelp(level, kDialogKeyHelp, kDialogKeyHelpShift);
    ShowScreen(level);
}

bool IsToggleKey(int16_t key) { return key == KeyF2 || key == KeyShiftF2 || key == KeyLeft || key == KeyRight; }

}  // namespace

void NoticeBox(const char* line1, const char* line2) {
    int t = Empty(line2) ? 0 : 1;
    // The notice blinks: the blink bit on top of the window colour.
    uint8_t blink = static_cast<uint8_t>(colWindow + 0x80);
    SaveScreen(kSlotMessageBox);
    DrawWindow(kSlotMessageBox, 20, 8, 40, 5 + t, colWindow);
    PutCentered(kSlotMessageBox, 21, 10, 38, blink, line1);
    if (t == 1) PutCentered(kSlotMessageBox, 21, 11, 38, blink, line2);
    DrawKeyHelp(kSlotMessageBox, "", "");
    ShowScreen(kSlotMessageBox);
}

void MessageBox(const char* line1, const char* line2) {
    Beep(1);
    SaveScreen(kSlotMessageBox);
    DrawWindow(kSlotMessageBox, 20, 8, 40, 6, colWindow);
    PutCentered(kSlotMessageBox, 21, 10, 38, colWindow, line1);
    PutCentered(kSlotMessageBox, 21, 11, 38, colWindow, line2);
    DrawKeyHelp(kSlotMessageBox, "", "");
    ShowScreen(kSlotMessageBox);
    WaitAnyKey();
}

void ErrorBox(const char* text, int kind) {
    Beep(2);
    SaveScreen(kSlotMessageBox);
    DrawWindow(kSlotMessageBox, 20, 8, 40, 6, colError);
    PutCentered(kSlotMessageBox, 21, 9, 38, colError, kErrorHeading);
    if (kind == 3) PutCentered(kSlotMessageBox, 21, 10, 38, colError, "Model name mismatch");
    if (kind == 4) PutCentered(kSlotMessageBox, 21, 10, 38, colError, "There is no COM2 port.");
    PutCentered(kSlotMessageBox, 21, 11, 38, colError, text);
    if (kind != 0) PutCentered(kSlotMessageBox, 21, 12, 38, colError, kPressAnyKey);
    DrawKeyHelp(kSlotMessageBox, "", "");
    ShowScreen(kSlotMessageBox);
}

void PathErrorBox(const char* path) {
    Beep(2);
    SaveScreen(kSlotMessageBox);
    DrawWindow(kSlotMessageBox, 20, 8, 40, 8, colError);
    // Centred in 38, the heading and the last line stand where the box's
    // fixed lines have them (15 and 12 spaces in).
    PutCentered(kSlotMessageBox, 21, 10, 38, colError, kErrorHeading);
    PutTextAttr(kSlotMessageBox, 21, 12, colError, "        Drive or Path not found.      ");
    PutCentered(kSlotMessageBox, 21, 13, 38, colError, kPressAnyKey);
    PutTextAttr(kSlotMessageBox, 21, 14, colError, "   [                              ]   ");
    // The brackets hold 29 characters from column 26; a longer path is cut
    // there rather than written over the frame.
    char shown[30] = {};
    for (int i = 0; i < 29 && path != nullptr && path[i] != '\0'; i++) shown[i] = path[i];
    PutTextAttr(kSlotMessageBox, 26, 14, colError, shown);
    DrawKeyHelp(kSlotMessageBox, "", "");
    ShowScreen(kSlotMessageBox);
}

int ConfirmBox(int level, uint8_t attr, const char* line1, const char* line2, int sel) {
    SaveScreen(level);
    // The Load, print and exit confirmations always start on Ok.
    bool ok = sel != 0 || helpItem == kHelpTopicLoad || helpItem == kHelpTopicPrint || helpItem == kHelpTopicExit;
    for (;;) {
        ShowButtonDialog(level + 1, kOkCancel, attr, line1, line2, ok);
        ReadKey();
        if (IsToggleKey(lastKey)) {
            ok = !ok;
        } else if (lastKey == KeyO) {
            ok = true;
            break;
        } else if (lastKey == KeyC) {
            ok = false;
            break;
        } else if (lastKey == KeyEnter) {
            break;
        } else if (lastKey == KeyEsc) {
            DiscardScreen(level);
            lastKey = KeyEsc;
            return 0;
        } else if (lastKey == KeyAlt) {
            ShowScreen(level);
            return 0;
        }
    }
    ShowButtonDialog(level + 1, kOkCancel, attr, line1, line2, ok);
    // Ok puts back what was under the dialog; Cancel leaves it standing.
    if (ok)
        ShowScreen(level);
    else
        DiscardScreen(level);
    lastChar = 0;
    return ok ? 1 : 0;
}

int RetryBox(int level, uint8_t attr, const char* line1, const char* line2) {
    bool retry = true;
    SaveScreen(level);
    for (;;) {
        ShowButtonDialog(level + 1, kRetryCancel, attr, line1, line2, retry);
        ReadKey();
        if (IsToggleKey(lastKey)) {
            retry = !retry;
        } else if (lastKey == KeyR) {
            retry = true;
            break;
        } else if (lastKey == KeyC || lastKey == KeyAlt) {
            retry = false;
            break;
        } else if (lastKey == KeyEnter) {
            break;
        } else if (lastKey == KeyEsc) {
            DiscardScreen(level);
            return 0;
        }
    }
    ShowButtonDialog(level + 1, kRetryCancel, attr, line1, line2, retry);
    if (retry)
        ShowScreen(level);
    else
        DiscardScreen(level);
    return retry ? 1 : 0;
}

void ErrFileNotFound() { ErrorBox("File not found. Press any key.", 0); }

void ErrDiskFull() { ErrorBox("Disk Full. Press any key.", 0); }

void ShowDiskError(int code) {
    ErrorBox(code == 1 ? "Write Protect. Press any key." : "Disk not inserted. Press any key.", 0);
}

void ErrHelpFileNotFound() { ErrorBox("Help file not found. Press any key.", 0); }

void ErrInvalidData() { ErrorBox("Invalid Data. Press any key.", 0); }

void ErrNoCom2() { ErrorBox("COM1 port now selected.", 4); }

void ErrSelectFrequency() { ErrorBox("First select frequency data.", 1); }
