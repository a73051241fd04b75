// The ground of the service screen tests: start-up data, and the main
// screen kept in slot 0 as the menu bar keeps it while a menu item runs.
#pragma once

#include <cstring>
#include <string>

#include "app/menu_bar.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "edit/codes.h"
#include "files/data_files.h"
#include "support/program_fixture.h"

struct ServiceTest : ProgramTest {
    void SetUp() override {
        ProgramTest::SetUp();
        ClearRadioImage();
        SetNewData(0);
        oldTypeData = 0;
        curChannel = curColumn = 0;
        savedCursor[0] = savedCursor[1] = 0;
        editorModel = modelIndex;
        std::strcpy(currentFileName, "VCP58E.U1T");
        std::strcpy(dataFileExt, ".U1T");
        SaveScreen(0);
        FillAttrs(0, colDisplayBack);
        FillChars(0, 0);
        DrawMenuBar(0);
        DrawMainFrame(0);
        ShowScreen(0);
        SaveScreen(0);
    }

    // Text of the base screen kept in slot 0.
    std::string BaseText(int col, int row, int width) {
        const Cell* cells = SlotCells(0);
        std::string s;
        for (int i = 0; i < width; i++) {
            uint8_t ch = cells[row * kScreenCols + col + i].ch;
            s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
        }
        return s;
    }
    bool KeyHelpIs(const std::string& text) { return h.Row(24) == "  " + text + std::string(78 - text.size(), ' '); }
    // A frequency-table entry, stored as a typed frequency is.
    void SetEntry(int entry, const char* mhz) { ASSERT_EQ(StoreFrequencyText(entry, mhz, kStepNearest), 0); }
    uint8_t FreqNo(int c) { return WorkImage[kChFreqNo + 2 * c]; }
    uint8_t Select(int c) { return WorkImage[kChCodeSelect + 2 * c]; }
};
