/*
 * Exercises the frequency table editor, a window of nine entries that each have a frequency cell
 * and a step cell, by running scripted key presses against the shared WorkImage. Each case resets
 * the fixture with SetUp, seeds entries with SetEntry and the band byte, and queues keys with
 * Press or Type. It then runs EditFrequencyTable, either until the script runs dry so the open
 * window can be inspected, or up to an Esc or Alt that closes it. The checks read back the entry
 * text, the step byte, the packed count-and-band byte, the channel links and the window's text and
 * colour cells. ClearOrphanChannels and ApplyStep are also called directly.
 */
#include "service/frequency_table.h"

#include <cstdio>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

struct FrequencyTableTest : ServiceTest {
    // EditFrequencyTable reads the cursor position and the pending step from fixture state, so
    // each loop case that calls SetUp again starts on entry 1's frequency cell with nothing
    // pending.
    void SetUp() override {
        ServiceTest::SetUp();
        tableCol = tableRow = 0;
        pendingStep = 0;
    }
    // Renders entry i with FormatFrequency into a kFreqTextSize buffer; an empty entry comes back
    // as nine blanks, as the cases below expect.
    std::string Entry(int i) {
        char text[kFreqTextSize];
        FormatFrequency(i, text);
        return text;
    }
    // Step byte of entry i; 0xFF marks an empty entry.
    uint8_t Step(int i) { return WorkImage[kFreqStep + i]; }
    int Count() { return WorkImage[kBandInfo] >> 4; }
    void Keys(const std::vector<KeyEvent>& keys) {
        for (KeyEvent k : keys) Press(k);
    }
};

TEST_F(FrequencyTableTest, TypedFrequencyIsStoredAndTheCursorGoesToItsStep) {
    Type("461.2625");
    Press(key::Enter);
    // UntilScriptEnds keeps the window open after the last key so its drawing can be checked.
    UntilScriptEnds([] { EditFrequencyTable(); });
    EXPECT_EQ(Entry(0), "461.26250");
    // The digits are packed two per byte, lowest first: byte 0 holds the trailing 50 and byte 3
    // the leading 46.
    EXPECT_EQ(WorkImage[kFreqTable + 0], 0x50);
    EXPECT_EQ(WorkImage[kFreqTable + 3], 0x46);
    // A typed 461.2625 gets step 1, shown as 6.25k, while 461.25 in the next test gets step 0.
    EXPECT_EQ(Step(0), 1);
    EXPECT_EQ(WorkImage[kBandInfo], 0x12);  // one entry, band 2 kept
    // Enter on a frequency moves the cursor to the same entry's step cell, column 1.
    EXPECT_EQ(tableCol, 1);
    EXPECT_EQ(tableRow, 0);

    const std::string side = "\xBA";
    EXPECT_EQ(h.Text(7, 7, 68), "\xC9" + std::string(66, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(7, 8, 68), side + std::string(23, ' ') + "RF Frequency Table" + std::string(25, ' ') + side);
    EXPECT_EQ(h.Text(7, 9, 68), "\xC7" + std::string(66, '\xC4') + "\xB6");
    // Rows 10 to 14 list entries 1 to 5 on the left and 6 to 9 on the right, so row 14 has no
    // right half.
    EXPECT_EQ(h.Text(7, 10, 68), side + "  1 [461.26250]MHz STEP [6.25k]    6 [         ]MHz STEP [     ]  " + side);
    EXPECT_EQ(h.Text(7, 13, 68), side + "  4 [         ]MHz STEP [     ]    9 [         ]MHz STEP [     ]  " + side);
    EXPECT_EQ(h.Text(7, 14, 68), side + "  5 [         ]MHz STEP [     ]" + std::string(35, ' ') + side);
    EXPECT_EQ(h.Text(7, 15, 68), "\xC8" + std::string(66, '\xCD') + "\xBC");
    EXPECT_EQ(h.Attr(32, 10), colHighlight);  // the step cell of entry 1
    // The highlight covers columns 32 to 38, the bracketed step cell, and stops at 39.
    EXPECT_EQ(h.Attr(38, 10), colHighlight);
    EXPECT_EQ(h.Attr(39, 10), colWindow);
    EXPECT_EQ(h.Attr(13, 10), colWindow);
    EXPECT_EQ(h.Attr(8, 16), colShadow);
    EXPECT_EQ(h.Attr(75, 8), colShadow);
    // Entry 1 is set and the cursor is on its step, so the help offers the step keys; an empty
    // entry's step omits them (see RightHalfCursorAndKeyHelp).
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Space,F2:Up  Enter:Select  Alt:Abort  Esc:Main"));
    EXPECT_EQ(helpContext, 13);
    EXPECT_EQ(helpItem, 1000);
}

// A value outside the band is replaced by a band value with one beep, and bands 7 and 9 accept
// nothing and clear the entry. In band 0, "50" becomes 136.00000 and "300" becomes 150.00000, each
// with a beep, while "160" is kept as typed.
TEST_F(FrequencyTableTest, TypedValuesAgainstTheBand) {
    struct Case {
        int band;
        const char* typed;
        const char* stored;  // 9 blanks: the entry was cleared
        uint8_t step;
        int beeps;
    } cases[] = {
        {2, "461.2625", "461.26250", 1, 0}, {2, "461.25", "461.25000", 0, 0}, {0, "146.01", "146.01000", 0, 0},
        {0, "50", "136.00000", 0, 1},       {0, "160", "160.00000", 0, 0},    {0, "300", "150.00000", 0, 1},
        {2, "600", "406.00000", 0, 1},      {7, "50", "         ", 0xFF, 0},  {9, "50", "         ", 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " typed " << c.typed);
        SetUp();
        SetEntry(0, "440.0");
        SetEntry(1, "441.0");
        // The count nibble starts at zero here; the final check shows the editor writes it back.
        WorkImage[kBandInfo] = static_cast<uint8_t>(c.band);
        Type(c.typed);
        // Esc after Enter closes the window so EditFrequencyTable returns.
        Press(key::Enter, key::Esc);
        EditFrequencyTable();
        EXPECT_EQ(Entry(0), c.stored);
        EXPECT_EQ(Step(0), c.step);
        EXPECT_EQ(h.beeps, c.beeps);
        // Worked: band 2 with both entries set gives 2 << 4 | 2 = 0x22, while band 7 with entry 1
        // cleared gives 1 << 4 | 7 = 0x17.
        const int count = c.step == 0xFF ? 1 : 2;
        EXPECT_EQ(WorkImage[kBandInfo], count << 4 | c.band);
    }
}

// Deleting all nine characters and typing eight blanks must both clear entry 2's text and step,
// unlink each channel that pointed at it, and drop the count nibble from 2 to 1.
TEST_F(FrequencyTableTest, EmptyingAnEntryFreesTheChannelsThatUseIt) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
    } cases[] = {
        {"every character deleted", std::vector<KeyEvent>(9, key::Del)},
        {"eight blanks", std::vector<KeyEvent>(8, key::Space)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetEntry(0, "461.2625");
        SetEntry(1, "462.55");
        WorkImage[kBandInfo] = 0x22;
        // Channel fields sit two bytes apart: channel 1 points at entry 1 with select 2, and
        // channel 2 points at entry 2 with select 3.
        WorkImage[kChFreqNo + 0] = 1;
        WorkImage[kChCodeSelect + 0] = 2;
        WorkImage[kChFreqNo + 2] = 2;
        WorkImage[kChCodeSelect + 2] = 3;
        tableRow = 1;  // entry 2
        Keys(c.keys);
        Press(key::Enter, key::Esc);
        EditFrequencyTable();
        EXPECT_EQ(Entry(1), "         ");
        EXPECT_EQ(Step(1), 0xFF);
        EXPECT_EQ(FreqNo(1), 0xFF);
        EXPECT_EQ(Select(1), 0xFF);
        // Channel 1 uses the kept entry 1, so its link survives.
        EXPECT_EQ(FreqNo(0), 1);
        EXPECT_EQ(Select(0), 2);
        EXPECT_EQ(WorkImage[kBandInfo], 0x12);
        // The main screen the menu bar keeps shows the channels as they are now.
        EXPECT_EQ(BaseText(5, 7, 9), "461.26250");
        EXPECT_EQ(BaseText(5, 8, 9), "         ");
        // The screen under the window is back.
        EXPECT_EQ(h.Text(7, 10, 68), std::string(68, ' '));
        // Slots 57 and 58 are free again once the window has closed.
        EXPECT_FALSE(SlotOccupied(57));
        EXPECT_FALSE(SlotOccupied(58));
        EXPECT_EQ(lastKey, KeyEsc);
    }
}

// Space, F2 and Shift+F2 only change the step shown in the cell. Only Enter writes the step byte,
// and it rounds the frequency down to the new step: 461.26875 / 0.0125 = 36901.5, floored to 36901
// × 0.0125 = 461.26250.
TEST_F(FrequencyTableTest, AStepIsStoredOnlyByEnter) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        const char* shown;  // the step cell of entry 1
        uint8_t step;
        const char* stored;
    } cases[] = {
        {"Space twice shows 12.5k", {key::Space, key::Space}, "12.5k", 1, "461.26875"},
        {"F2 steps up", {key::F(2)}, "10.0k", 1, "461.26875"},
        {"Shift+F2 steps down", {key::ShiftF(2)}, "5.00k", 1, "461.26875"},
        {"moving away drops it", {key::Space, key::Space, key::Down, key::Up}, "6.25k", 1, "461.26875"},
        {"Enter stores and rounds down",
         {key::Space, key::Space, key::Enter, key::Up, key::Right},
         "12.5k",
         3,
         "461.26250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetEntry(0, "461.26875");
        // Every case relies on 461.26875 starting with step 1, shown as 6.25k.
        ASSERT_EQ(Step(0), 1);
        tableCol = 1;
        // Space twice goes from 6.25k through 10.0k to 12.5k, so Space and F2 both step up. In the
        // Enter case the cursor moves on to entry 2's frequency, and Up then Right bring it back
        // to entry 1's step.
        Keys(c.keys);
        UntilScriptEnds([] { EditFrequencyTable(); });
        // Columns 33 to 37 of row 10 hold the step text inside its brackets.
        EXPECT_EQ(h.Text(33, 10, 5), c.shown);
        EXPECT_EQ(Step(0), c.step);
        EXPECT_EQ(Entry(0), c.stored);
        EXPECT_EQ(tableCol, 1);
        EXPECT_EQ(tableRow, 0);
    }
}

// Columns 0 and 1 are the left half's frequency and step, columns 2 and 3 the right half's, and
// rows run 0 to 4. Left and Right walk the cells row by row, Up and Down walk them column by
// column, and both wrap at the ends. Worked: Up from entry 6's frequency (2,0) goes to the end of
// column 1, entry 5's step (1,4).
TEST_F(FrequencyTableTest, CursorMoves) {
    struct Case {
        int col, row;
        KeyEvent key;
        int wantCol, wantRow;
    } cases[] = {
        {3, 3, key::Enter, 0, 0},  // entry 9's step to entry 1's frequency
        {3, 3, key::Down, 0, 0},  {0, 0, key::Up, 3, 3},    {2, 0, key::Up, 1, 4},
        {1, 4, key::Down, 2, 0},  {0, 2, key::Down, 0, 3},  {0, 4, key::Enter, 1, 4},  // nothing typed: on to the step
        {1, 4, key::Enter, 2, 0},  // entry 5's step to entry 6's frequency
        {1, 4, key::Right, 0, 0},  // row 4 has only the left half
        {0, 0, key::Left, 1, 4},  {3, 0, key::Right, 0, 1}, {0, 1, key::Left, 3, 0},
        {1, 2, key::Right, 2, 2}, {2, 2, key::Left, 1, 2},  {1, 2, key::Home, 1, 2},  // other keys stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.col << "," << c.row);
        SetUp();
        tableCol = static_cast<uint8_t>(c.col);
        tableRow = static_cast<uint8_t>(c.row);
        // Esc ends the editor so the cursor position after a single key can be read.
        Press(c.key, key::Esc);
        EditFrequencyTable();
        EXPECT_EQ(tableCol, c.wantCol);
        EXPECT_EQ(tableRow, c.wantRow);
    }
}

TEST_F(FrequencyTableTest, RightHalfCursorAndKeyHelp) {
    tableCol = 3;
    tableRow = 3;  // entry 9, empty
    UntilScriptEnds([] { EditFrequencyTable(); });
    // The right half's step cell spans columns 65 to 71.
    EXPECT_EQ(h.Attr(65, 13), colHighlight);
    EXPECT_EQ(h.Attr(71, 13), colHighlight);
    EXPECT_EQ(h.Attr(32, 13), colWindow);
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Alt:Abort  Esc:Main"));

    SetUp();
    tableCol = 2;
    UntilScriptEnds([] { EditFrequencyTable(); });
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"));

    // The step of a set entry follows the Shift key.
    SetUp();
    SetEntry(0, "440.0");
    tableCol = 1;
    // With Shift held, the bottom-line help shows the step going down instead of up.
    h.Flags(kFlagShift);
    UntilScriptEnds([] { EditFrequencyTable(); });
    EXPECT_EQ(h.Text(0, 24, 16), "S+Space,F2:Down ");
}

// Step keys on an empty entry's step cell, and F2 or Shift+F2 on a frequency cell, beep once and
// store nothing.
TEST_F(FrequencyTableTest, StepKeysBeepWhereTheyMeanNothing) {
    struct Case {
        const char* name;
        int col;
        KeyEvent key;
    } cases[] = {
        {"Space on the step of an empty entry", 1, key::Space},
        {"Shift+F2 on the step of an empty entry", 1, key::ShiftF(2)},
        {"F2 on a frequency", 0, key::F(2)},
        {"Shift+F2 on a frequency", 0, key::ShiftF(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        tableCol = static_cast<uint8_t>(c.col);
        Press(c.key, key::Esc);
        EditFrequencyTable();
        EXPECT_EQ(h.beeps, 1);
        EXPECT_EQ(Step(0), 0xFF);
        EXPECT_EQ(Entry(0), "         ");
    }
}

TEST_F(FrequencyTableTest, ABlankInsideTheTextIsRefused) {
    // A blank in the middle, at the start or at the end is refused with an error box and two
    // beeps, and the old entry is kept.
    for (const char* typed : {"461 2625", " 461.262", "4612625 "}) {
        SCOPED_TRACE(typed);
        SetUp();
        SetEntry(0, "440.0");
        Type(typed);
        Press(key::Enter);
        UntilScriptEnds([] { EditFrequencyTable(); });
        EXPECT_EQ(h.Text(21, 11, 38), "     Invalid Data. Press any key.     ");
        EXPECT_EQ(h.beeps, 2);
        EXPECT_EQ(Entry(0), "440.00000");

        // After a key the table is back with the cursor on the same cell.
        SetUp();
        SetEntry(0, "440.0");
        Type(typed);
        // 'x' dismisses the box, and the Alt tap then aborts the editor so it returns.
        Press(key::Enter, key::Char('x'));
        h.Tap(kFlagAlt);
        EditFrequencyTable();
        EXPECT_EQ(lastKey, KeyAlt);
        EXPECT_EQ(Entry(0), "440.00000");
        EXPECT_EQ(tableCol, 0);
        EXPECT_EQ(tableRow, 0);
        EXPECT_FALSE(SlotOccupied(14));
    }
}

// A channel that points at an empty entry loses both its link and its select; a link beyond the
// table's entries is left alone.
TEST_F(FrequencyTableTest, ClearOrphanChannels) {
    SetEntry(0, "440.0");
    SetEntry(1, "441.0");
    WorkImage[kFreqTable + 4 * 1 + 1] = 0xFF;  // foreign: one of the first two bytes erased
    const uint8_t freqNo[kChannels] = {1, 2, 3, 12};
    for (int c = 0; c < kChannels; c++) {
        WorkImage[kChFreqNo + 2 * c] = freqNo[c];
        WorkImage[kChCodeSelect + 2 * c] = 4;
    }
    ClearOrphanChannels();
    EXPECT_EQ(FreqNo(0), 1);
    EXPECT_EQ(Select(0), 4);
    EXPECT_EQ(FreqNo(1), 0xFF);  // entry 2 counts as empty here
    EXPECT_EQ(Select(1), 0xFF);
    EXPECT_EQ(FreqNo(2), 0xFF);  // entry 3 is empty
    EXPECT_EQ(Select(2), 0xFF);
    EXPECT_EQ(FreqNo(3), 12);  // no entry of the table: left alone
    EXPECT_EQ(Select(3), 4);
}

TEST_F(FrequencyTableTest, ARestepThatCannotBeStoredClearsTheEntryAndItsChannels) {
    // Foreign data: 5 MHz does not fit the 8-digit field of a stored value.
    const uint8_t bytes[4] = {0x00, 0x00, 0x50, 0x00};
    std::memcpy(WorkImage + kFreqTable, bytes, 4);
    // Step 0 is the entry's current step, and pendingStep 3 is the step ApplyStep applies.
    WorkImage[kFreqStep] = 0;
    SetEntry(1, "440.0");
    WorkImage[kBandInfo] = 0x22;
    WorkImage[kChFreqNo] = 1;
    WorkImage[kChCodeSelect] = 1;
    pendingStep = 3;
    // The restepped value cannot be stored, so the entry is cleared together with its channel,
    // just as emptying it by keys would do.
    ApplyStep(0);
    EXPECT_EQ(Entry(0), "         ");
    EXPECT_EQ(Step(0), 0xFF);
    EXPECT_EQ(FreqNo(0), 0xFF);
    EXPECT_EQ(WorkImage[kBandInfo], 0x12);
}

}  // namespace
