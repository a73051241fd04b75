/*
 * Exercises the Radio Function window's five rows: Radio Type 1 (the model), Radio Type 2 and
 * three option bits. Space, F2 or Shift+F2 change a row's value, Up/Down/Enter move between rows
 * with wrap-around, and typed characters fill Radio Type 2. Esc and Alt are refused until Radio
 * Type 2 holds an accepted pair of characters, though a confirmed exit request still closes the
 * window. A model change rewrites the model code and the band byte and resets the channel editor's
 * saved cursor.
 */
#include "service/radio_function.h"

#include <string>

#include "service_fixture.h"

namespace {

struct RadioFunctionTest : ServiceTest {
    void SetUp() override {
        ServiceTest::SetUp();
        // Row 0 is Radio Type 1 and row 4 is Self-Program.
        functionRow = 0;
    }
    // A Radio Type 2 the radio accepts.
    void ValidType2() {
        WorkImage[kRadioType2 + 1] = 'A';
        WorkImage[kRadioType2] = ' ';
    }
    // Reads the five bytes at kModelCode as text.
    std::string ModelCode() { return std::string(reinterpret_cast<const char*>(WorkImage + kModelCode), 5); }
};

TEST_F(RadioFunctionTest, StartUpDataCannotBeLeftUntilRadioType2IsTyped) {
    // With start-up data, Esc and Alt on the Radio Type 2 row both fail to close the window; it
    // stays on slot 57 and the help leaves out the exit keys.
    functionRow = 1;
    Press(key::Esc);
    h.Tap(kFlagAlt);
    UntilScriptEnds([] { EditRadioFunction(); });
    const std::string side = "\xBA";
    EXPECT_EQ(h.Text(15, 7, 31), "\xC9" + std::string(29, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(15, 8, 31), side + "       Radio Function        " + side);
    EXPECT_EQ(h.Text(15, 9, 31), "\xC7" + std::string(29, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(15, 10, 31), side + "  Radio Type 1  : [LR-450]   " + side);
    EXPECT_EQ(h.Text(15, 11, 31), side + "  Radio Type 2  : [  ]       " + side);
    // Start-up data has every option bit set.
    EXPECT_EQ(h.Text(15, 12, 31), side + "  Low key       : [Enable ]  " + side);
    EXPECT_EQ(h.Text(15, 13, 31), side + "  IF Frequency  : [45.05]MHz " + side);
    EXPECT_EQ(h.Text(15, 14, 31), side + "  Self-Program  : [Enable ]  " + side);
    EXPECT_EQ(h.Text(15, 15, 31), "\xC8" + std::string(29, '\xCD') + "\xBC");
    // On this row the label, columns 18 to 29, is highlighted; row 10's label is not.
    EXPECT_EQ(h.Attr(18, 11), colHighlight);
    EXPECT_EQ(h.Attr(29, 11), colHighlight);
    EXPECT_EQ(h.Attr(30, 11), colWindow);
    EXPECT_EQ(h.Attr(18, 10), colWindow);
    EXPECT_EQ(h.Attr(16, 16), colShadow);
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Enter:Input  "));
    EXPECT_TRUE(SlotOccupied(57));  // still open
    EXPECT_EQ(helpContext, 13);
    EXPECT_EQ(helpItem, 1000);

    SetUp();
    functionRow = 1;
    Press(key::Esc);  // refused
    Type("A");
    // Enter stores 'A' padded with a blank and moves to row 2, after which Esc is accepted.
    Press(key::Enter, key::Esc);
    EditRadioFunction();
    EXPECT_EQ(WorkImage[kRadioType2 + 1], 'A');
    EXPECT_EQ(WorkImage[kRadioType2], ' ');
    EXPECT_EQ(functionRow, 2);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_FALSE(SlotOccupied(57));
    EXPECT_EQ(BaseText(5, 2, 8), "LR-450A ");  // the main status in the menu's base screen
}

// Accepted here: a blank before '7', and 'Z' alone. Refused: a zero first byte, a blank before
// '-', and lower-case 'a'. Only accepted values add Alt:Abort and Esc:Main to the row's help.
TEST_F(RadioFunctionTest, KeyHelpOffersLeavingOnlyWithAValidRadioType2) {
    struct Case {
        int row;
        uint8_t first, second;
        const char* help;
    } cases[] = {
        {0, 0, 0, "Arrows:Move  Space,F2:Select  "},
        {0, ' ', '-', "Arrows:Move  Space,F2:Select  "},
        {0, ' ', '7', "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main"},
        {1, 'Z', 0, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"},
        {1, 'a', 0, "Arrows:Move  Enter:Input  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        SetUp();
        functionRow = static_cast<uint8_t>(c.row);
        WorkImage[kRadioType2 + 1] = c.first;
        WorkImage[kRadioType2] = c.second;
        UntilScriptEnds([] { EditRadioFunction(); });
        EXPECT_TRUE(KeyHelpIs(c.help));
    }
}

// Each option row flips one bit of kOptionBits: Low key 0x01, IF Frequency 0x80 (46.35 when clear,
// 45.05 when set) and Self-Program 0x02. Space on Radio Type 2 changes nothing.
TEST_F(RadioFunctionTest, OptionItemsToggleTheirBits) {
    struct Case {
        int row;
        KeyEvent key;
        uint8_t bits;
        const char* shown;
        int highlight;  // value cells from column 34
    } cases[] = {
        {2, key::Space, 0x01, "Enable ", 9}, {3, key::F(2), 0x80, "45.05", 7}, {4, key::ShiftF(2), 0x02, "Enable ", 9},
        {1, key::Space, 0x00, "  ", 0},      {2, key::Down, 0x00, "46.35", 7},  // Down moves to IF Frequency
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        SetUp();
        ValidType2();
        if (c.row == 1) WorkImage[kRadioType2 + 1] = WorkImage[kRadioType2] = 0;
        WorkImage[kOptionBits] = 0;
        functionRow = static_cast<uint8_t>(c.row);
        Press(c.key);
        UntilScriptEnds([] { EditRadioFunction(); });
        EXPECT_EQ(WorkImage[kOptionBits], c.bits);
        // Row r is drawn on screen row 10 + r, and the value text starts at column 35, after the
        // bracket at 34.
        const int row = 10 + functionRow;
        EXPECT_EQ(h.Text(35, row, static_cast<int>(std::string(c.shown).size())), c.shown);
        if (c.highlight) {
            EXPECT_EQ(h.Attr(34, row), colHighlight);
            EXPECT_EQ(h.Attr(34 + c.highlight - 1, row), colHighlight);
            EXPECT_EQ(h.Attr(34 + c.highlight, row), colWindow);
        }
    }
}

// Up from the first row wraps to the last, and Down or Enter from the last wraps to the first.
TEST_F(RadioFunctionTest, ItemsMoveWithWrapAround) {
    struct Case {
        int row;
        KeyEvent key;
        int want;
    } cases[] = {
        {0, key::Up, 4}, {4, key::Down, 0}, {4, key::Enter, 0}, {2, key::Up, 1}, {1, key::Enter, 2}, {1, key::Down, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        SetUp();
        ValidType2();
        functionRow = static_cast<uint8_t>(c.row);
        Press(c.key, key::Esc);
        EditRadioFunction();
        EXPECT_EQ(functionRow, c.want);
        EXPECT_EQ(WorkImage[kRadioType2 + 1], 'A');  // Enter without typing stores nothing
        EXPECT_EQ(WorkImage[kRadioType2], ' ');
    }
}

// Lower case is capitalised, a single character is padded with a blank, and '-' is skipped.
TEST_F(RadioFunctionTest, RadioType2IsTypedInCapitalsAndDigits) {
    struct Case {
        const char* typed;
        uint8_t first, second;
    } cases[] = {{"7b", '7', 'B'}, {"Q", 'Q', ' '}, {"-X", 'X', ' '}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        functionRow = 1;
        Type(c.typed);
        Press(key::Enter, key::Esc);
        EditRadioFunction();
        EXPECT_EQ(WorkImage[kRadioType2 + 1], c.first);
        EXPECT_EQ(WorkImage[kRadioType2], c.second);
    }
}

// Space on Radio Type 1 switches the model, and leaving on a different model writes its code and
// band byte and shows the new name on the base screen. Worked: from model 0, one press gives model
// 1, code 0510P and band byte 0x30 in place of 0x54; two presses return to model 0 and leave 0x54
// untouched.
TEST_F(RadioFunctionTest, ModelChangeWritesTheModelCodeAndBand) {
    struct Case {
        uint8_t from;
        int presses;
        uint8_t model;
        const char* code;
        uint8_t bandInfo;
        const char* shown;
    } cases[] = {
        {0, 1, 1, "0510P", 0x30, "LR-150A "},
        {1, 1, 0, "0540P", 0x32, "LR-450A "},
        {0, 2, 0, "0540P", 0x54, "LR-450A "},  // switched back: nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        ValidType2();
        // modelIndex and editorModel both start at the case's model, so a double press ends where
        // it began.
        modelIndex = c.from;
        editorModel = c.from;
        // A saved channel-editor cursor that a model change must reset to 0,0.
        savedCursor[0] = 2;
        savedCursor[1] = 5;
        WorkImage[kBandInfo] = 0x54;  // 5 entries counted, band 4
        for (int i = 0; i < c.presses; i++) Press(key::Space);
        Press(key::Esc);
        EditRadioFunction();
        EXPECT_EQ(modelIndex, c.model);
        EXPECT_EQ(ModelCode(), c.code);
        EXPECT_EQ(WorkImage[kBandInfo], c.bandInfo);
        EXPECT_EQ(BaseText(5, 2, 8), c.shown);

        // The menu closes onto the base screen; the channel editor starts
        // over at channel 1, Frequency, when the model changed.
        ShowScreen(0);
        h.Tap(kFlagAlt);
        RunChannelEditor();
        EXPECT_EQ(h.Text(5, 2, 8), c.shown);
        const bool changed = c.model != c.from;
        EXPECT_EQ(savedCursor[0], changed ? 0 : 2);
        EXPECT_EQ(savedCursor[1], changed ? 0 : 5);
    }
}

TEST_F(RadioFunctionTest, AConfirmedExitLeavesEvenWithoutRadioType2) {
    // F3 opens the exit question and Enter confirms it; the window closes with the exit requested
    // even though Radio Type 2 is empty.
    Press(key::F(3), key::Enter);  // "Return to Dos !" starts on Ok
    EditRadioFunction();
    EXPECT_EQ(exitRequested, 1);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_FALSE(SlotOccupied(57));
}

}  // namespace
