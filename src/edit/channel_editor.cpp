#include "edit/channel_editor.h"

#include <cstdio>

#include "core/program.h"
#include "core/radio_image.h"
#include "ui/keyboard.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"

uint8_t curChannel;
uint8_t curColumn;
uint8_t savedCursor[2];
uint8_t editorModel;

void DrawMainFrame(int level) {
    DrawEdgeRow(level, 0, 1, 80, "\xC9\xCD\xBB");
    PutText(level, 59, 1, "\xCB");
    DrawEdgeRow(level, 0, 2, 80, frame::kDoubleSide);
    PutText(level, 59, 2, "\xBA File:");
    DrawEdgeRow(level, 0, 3, 80, "\xCC\xCD\xB9");
    PutText(level, 59, 3, "\xCA");
    for (int r = 4; r <= 22; r++) DrawEdgeRow(level, 0, r, 80, frame::kDoubleSide);
    PutText(level, 1, 5, " Ch Frequency  QT/DQT    QT/DQT");
    PutText(level, 1, 6, " No           Select No No.1  No.2  No.3  No.4  No.5  No.6  No.7  No.8  No.9  ");
    DrawEdgeRow(level, 0, 23, 80, frame::kDoubleBottom);
    for (int c = 0; c < kChannels; c++) {
        char number[4];
        std::snprintf(number, sizeof number, "%2d", c + 1);
        PutText(level, 2, 7 + c, number);
    }
    DrawKeyHelp(level, "Arrows:Move  Alt:Menu", "");
}

void DrawMainStatus(int level) {
    PutText(level, 66, 2, "            ");
    PutText(level, 66, 2, currentFileName);
    DrawMenuBar(level);

    bool has = ChannelHasFrequency(curChannel);
    if (curColumn == 0) {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  F2:Frequency List", has ? "F3:Ch Copy" : "");
    } else if (curColumn == 1) {
        if (has) {
            DrawKeyHelp(level, "Arrows:Move  Space,F2:Up  Alt:Menu  Enter:Input", "Space,F2:Down  F3:Ch Copy");
        } else {
            DrawKeyHelp(level, "Arrows:Move  Alt:Menu  Enter:Input", "");
        }
    } else if (has) {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  Enter:Input  F2:QT/DQT List", "F3:Ch Copy");
    } else {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  Enter:Input", "");
    }

    // The model name followed directly by the two Radio Type 2 characters.
    char model[9] = "LR-450  ";
    if (modelIndex == 1) model[4] = '1';
    model[6] = WorkImage[kRadioType2 + 1] ? static_cast<char>(WorkImage[kRadioType2 + 1]) : ' ';
    model[7] = WorkImage[kRadioType2] ? static_cast<char>(WorkImage[kRadioType2]) : ' ';
    PutTextAttr(level, 5, 2, colDisplayBack, model);
}

void RunChannelEditor() {
    // The cell editors of the table arrive with the channel editing work;
    // until then the main screen shows its status and waits for the global
    // keys (F3 ends the program) or Alt.
    SaveScreen(10);
    DrawMainStatus(10);
    ShowScreen(10);
    for (;;) {
        helpContext = 122;
        helpItem = 18;
        ReadKey();
        if (lastKey == KeyAlt || exitRequested) return;
        if (lastKey == KeyShift) {
            SaveScreen(10);
            DrawMainStatus(10);
            ShowScreen(10);
        }
    }
}
