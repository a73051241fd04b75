#include <cstring>

#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "edit/codes.h"
#include "files/data_files.h"
#include "support/program_fixture.h"

namespace {

// The main screen with two frequencies in the table; channel 1 uses entry 1,
// channel 2 entry 2, channels 3 and 4 have none.
struct ChannelEditorTest : ProgramTest {
    void SetUp() override {
        ProgramTest::SetUp();
        ClearRadioImage();
        SetNewData(0);
        StoreFrequencyText(0, "461.2625", kStepNearest);
        StoreFrequencyText(1, "462.5500", kStepNearest);
        WorkImage[kChFreqNo + 0] = 1;
        WorkImage[kChFreqNo + 2] = 2;
        savedCursor[0] = savedCursor[1] = 0;
        curChannel = curColumn = 0;
        editorModel = modelIndex;
        std::strcpy(currentFileName, "VCP58E.810");
        std::strcpy(dataFileExt, ".U1T");
        SaveScreen(0);
        FillAttrs(0, colDisplayBack);
        FillChars(0, 0);
        DrawMainFrame(0);
        ShowScreen(0);
    }
    // Runs the editor on the script, which the test ends with a lone Alt.
    void Run() {
        h.Tap(kFlagAlt);
        RunChannelEditor();
        EXPECT_TRUE(h.script.empty());
    }
    uint8_t Select(int c) { return WorkImage[kChCodeSelect + 2 * c]; }
};

TEST_F(ChannelEditorTest, ShowsTheChannelsAndTheFileNameWithTheDataExtension) {
    Run();
    EXPECT_EQ(h.Text(2, 7, 30), " 1 461.26250    1       94.8 1");
    EXPECT_EQ(h.Text(2, 8, 30), " 2 462.55000    1       88.5 1");
    EXPECT_EQ(h.Text(2, 9, 78), " 3" + std::string(75, ' ') + "\xBA");
    EXPECT_EQ(h.Text(61, 7, 17), "D132N D311N D423N");
    EXPECT_STREQ(currentFileName, "VCP58E.U1T");
    EXPECT_EQ(h.Text(60, 2, 16), " File:VCP58E.U1T");
    EXPECT_EQ(h.Text(5, 2, 8), "LR-450  ");
    EXPECT_EQ(savedCursor[0], 0);
}

TEST_F(ChannelEditorTest, CursorMovesAndLimits) {
    struct Case {
        std::vector<KeyEvent> keys;
        int channel, column;
    } cases[] = {
        {{key::Left}, 0, 10},
        {{key::Left, key::Right}, 0, 0},
        {{key::Up}, 0, 0},
        {{key::PgDn, key::Down}, 3, 0},
        {{key::Right, key::End}, 3, 1},
        {{key::Down, key::Home}, 0, 0},
        {{key::Right, key::Down, key::Down}, 2, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        for (KeyEvent k : c.keys) Press(k);
        Run();
        EXPECT_EQ(savedCursor[0], c.channel);
        EXPECT_EQ(savedCursor[1], c.column);
    }
}

TEST_F(ChannelEditorTest, EnterInTheLastCodeGoesToTheNextChannelsFrequency) {
    Press(key::Left, key::Enter);  // No.9 of channel 1, Enter
    Run();
    EXPECT_EQ(savedCursor[0], 1);
    EXPECT_EQ(savedCursor[1], 0);
    SetUp();
    Press(key::End, key::Left, key::Enter);  // channel 4 stays on channel 4
    Run();
    EXPECT_EQ(savedCursor[0], 3);
    EXPECT_EQ(savedCursor[1], 0);
}

TEST_F(ChannelEditorTest, SelectCell) {
    // Typed 0 on a channel whose code No.1 is set: stored as 1 with a beep.
    WorkImage[kChCodeSelect] = 5;
    Press(key::Right);
    Type("0");
    Press(key::Enter);
    Run();
    EXPECT_EQ(Select(0), 1);
    EXPECT_EQ(h.beeps, 1);

    // Space counts 1..9 and round again, over empty codes too.
    SetUp();
    SetCode(0, 2, kNoCode);
    Press(key::Right);
    for (int i = 0; i < 9; i++) Press(key::Space);
    Run();
    EXPECT_EQ(Select(0), 1);

    // A number that points at an empty code: "Invalid Data. Press any key."
    SetUp();
    SetCode(0, 3, kNoCode);
    Press(key::Right);
    Type("4");
    Press(key::Enter, key::Enter);  // the second one answers the box
    Run();
    EXPECT_EQ(Select(0), 1);
    EXPECT_EQ(h.beeps, 2);

    // A channel without frequency: Space does nothing, a number is refused.
    SetUp();
    Press(key::Down, key::Down, key::Right, key::Space);
    Type("3");
    Press(key::Enter, key::Enter);
    Run();
    EXPECT_EQ(Select(2), 1);
    EXPECT_EQ(h.beeps, 2);
}

TEST_F(ChannelEditorTest, CodeCells) {
    struct Case {
        const char* typed;
        uint16_t word;
        int beeps;
    } cases[] = {
        {"D023", 0x8023, 0}, {"D754I", 0xC754, 0}, {"250.3", 0x2503, 0},
        {"50", 0x0670, 1},   {"D089N", 0x1072, 0},  // refused: the code stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        Press(key::Right, key::Right, key::Right);  // code No.2 of channel 1
        Type(c.typed);
        Press(key::Enter);
        Run();
        EXPECT_EQ(GetCode(0, 1), c.word);
        EXPECT_EQ(h.beeps, c.beeps);
    }
}

TEST_F(ChannelEditorTest, AnEmptiedCodeCellBeepsAndKeepsTheCode) {
    Press(key::Right, key::Right, key::Del, key::Del, key::Del, key::Del, key::Del, key::Enter);
    Run();
    EXPECT_EQ(GetCode(0, 0), 0x0948);
    EXPECT_EQ(h.beeps, 1);
}

TEST_F(ChannelEditorTest, CodeForAChannelWithoutFrequencyAsksForOne) {
    Press(key::End, key::Right, key::Right);
    Type("D023");
    Press(key::Enter, key::Enter);
    Run();
    EXPECT_EQ(GetCode(3, 0), DefaultCodeTable[3][0]);
    EXPECT_EQ(h.beeps, 2);
}

TEST_F(ChannelEditorTest, SpaceInTheFrequencyColumnDoesNothingAndF2OpensTheList) {
    Press(key::Space, key::Right);
    Run();
    EXPECT_EQ(savedCursor[1], 1);  // Space neither moved nor opened anything
    SetUp();
    Press(key::F(2));
    UntilScriptEnds([] { RunChannelEditor(); });
    EXPECT_EQ(h.Text(21, 7, 17), "    Frequency    ");
    EXPECT_EQ(h.Text(25, 9, 9), "461.26250");
}

TEST_F(ChannelEditorTest, ShiftF3DoesNothingWithoutFrequency) {
    Press(key::End, key::ShiftF(3));
    Run();
    EXPECT_EQ(savedCursor[0], 3);
    EXPECT_FALSE(SlotOccupied(12));
}

TEST_F(ChannelEditorTest, CursorStartsOverWhenTheModelChanged) {
    savedCursor[0] = 2;
    savedCursor[1] = 5;
    modelIndex = 1;
    Run();
    EXPECT_EQ(savedCursor[0], 0);
    EXPECT_EQ(savedCursor[1], 0);
    EXPECT_EQ(editorModel, 1);
}

}  // namespace
