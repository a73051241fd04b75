/*
 * Draws the menu bar of row 0 and ends the menu bar at once with Esc. It frames a notice in screen
 * slot 70 before running the host shell, and asks in slot 71 whether to leave, storing the answer
 * in exitRequested.
 */
#include "ui/menu_bar.h"

#include "core/program.h"
#include "platform/host.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

void DrawMenuBar(int level) {
    PutTextAttr(level, 0, 0, colBorderInfo,
                "  File  Edit  Program  Setup                                          F1=Help   ");
}

void RunMenuBar() {
    // The pull-down menus arrive with the channel editing work; until then
    // the menu bar hands straight back to the main screen.
    lastKey = KeyEsc;
}

void GoToDos() {
    SaveScreen(70);
    // Slot 70 starts as the saved screen and is cleared to blanks in attribute 0x07 under the
    // frame.
    FillChars(70, 0);
    FillAttrs(70, 0x07);
    DrawEdgeRow(70, 20, 0, 40, frame::kDoubleTop);
    DrawEdgeRow(70, 20, 1, 40, frame::kDoubleSide);
    DrawEdgeRow(70, 20, 2, 40, frame::kDoubleSide);
    PutText(70, 21, 2, "      Type EXIT to return to ZEL      ");
    DrawEdgeRow(70, 20, 3, 40, frame::kDoubleSide);
    DrawEdgeRow(70, 20, 4, 40, frame::kDoubleBottom);
    ShowScreen(70);
    SetCursor(0, 5);
    RestoreCursorShape();
    host().RunShell();
    HideCursor();
}

int ConfirmExit() {
    exitRequested = 0;
    helpContext = 10;
    helpItem = 9;
    int r = ConfirmBox(71, colWindow, "Return to Dos !", "", 1);
    exitRequested = static_cast<uint8_t>(r);
    // Answer 1 leaves with Esc, which HandleGlobalKeys also forces while exitRequested is set.
    lastKey = (r == 1 || lastKey == KeyEsc) ? KeyEsc : KeyHandled;
    return r;
}
