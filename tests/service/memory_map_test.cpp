/*
 * Exercises the memory map, a hex view of the radio image with 16 bytes per row and offset 0x00 on
 * the bottom row. Typed hex digits shift into a pending value; Enter writes it to RadioImage and
 * moves the cursor one byte on. Arrows, paging and Home/End move a cursor held within 0x00 to
 * 0xFF. On Esc or Alt the edits reach the working copies (WorkImage, TuningBlock), and older-type
 * data is converted back to the editors' layout. Each test queues keys, runs RunMemoryMap and
 * reads screen cells and image bytes.
 */
#include "service/memory_map.h"

#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

struct MemoryMapTest : ServiceTest {
    // The keys that take the cursor from offset 0 to offset.
    void GoTo(int offset) {
        for (int i = 0; i < offset / 16; i++) Press(key::Up);
        for (int i = 0; i < offset % 16; i++) Press(key::Right);
    }
    void Keys(const std::vector<KeyEvent>& keys) {
        for (KeyEvent k : keys) Press(k);
    }
    // The cursor's offset shows as " [xx]" at column 11 of row 4.
    std::string CursorText() { return h.Text(11, 4, 5); }
};

TEST_F(MemoryMapTest, ShowsTheImageWithTheHighestRowOnTop) {
    WorkImage[0x00] = 0x01;
    TuningBlock[0] = 0x42;  // image byte 0xF0
    UntilScriptEnds([] { RunMemoryMap(); });
    const std::string side = "\xBA";
    EXPECT_EQ(h.Text(10, 1, 59), "\xC9" + std::string(57, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(10, 2, 59), side + std::string(22, ' ') + "Memory Map" + std::string(25, ' ') + side);
    EXPECT_EQ(h.Text(10, 3, 59), "\xC7" + std::string(57, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(10, 4, 59), side + " [00]  _0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F   " + side);
    EXPECT_EQ(h.Text(10, 5, 59), side + "     \xDA" + std::string(49, '\xC4') + "\xC2\xC4\xB6");
    EXPECT_EQ(h.Text(10, 6, 59), side + "  F_ \xB3 42 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF \xB3 " + side);
    // Offset o is drawn on row 21 - o / 16 at column 18 + 3 × (o % 16), so byte 0xF0 lands on row
    // 6 and byte 0x00 on row 21 at column 18.
    EXPECT_EQ(h.Text(10, 21, 59), side + "  0_ \xB3 01 01 FF 01 FF 01 FF 01 FF FF FF FF FF FF FF FF \xB3 " + side);
    EXPECT_EQ(h.Text(10, 20, 6), side + "  1_ ");
    EXPECT_EQ(h.Text(10, 22, 59), "\xC8" + std::string(5, '\xCD') + "\xCF" + std::string(49, '\xCD') + "\xCF\xCD\xBC");
    EXPECT_EQ(h.Attr(18, 21), colInputData);  // the byte under the cursor
    EXPECT_EQ(h.Attr(19, 21), colInputData);
    EXPECT_EQ(h.Attr(21, 21), colWindow);
    EXPECT_EQ(h.Attr(11, 23), colShadow);
    EXPECT_EQ(h.Attr(69, 2), colShadow);
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"));
    EXPECT_EQ(helpContext, 13);
    EXPECT_EQ(helpItem, 1000);
}

// Each digit shifts the pending value left four bits: from 0x5A, '1' gives 0xA1, and '1','2','3'
// gives 0x12 and then 0x23. Enter writes the value and moves to 0x5B, while an arrow or PgDn drops
// the digits; PgDn goes to the bottom row, 0x0A.
TEST_F(MemoryMapTest, TypedDigitsShiftInAndEnterStores) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        uint8_t stored;
        const char* cursor;
    } cases[] = {
        {"two digits replace the value", {key::Char('1'), key::Char('2'), key::Enter}, 0x12, " [5B]"},
        {"one digit shifts in", {key::Char('1'), key::Enter}, 0xA1, " [5B]"},
        {"more digits keep shifting", {key::Char('1'), key::Char('2'), key::Char('3'), key::Enter}, 0x23, " [5B]"},
        {"letters in either case", {key::Char('c'), key::Char('F'), key::Enter}, 0xCF, " [5B]"},
        {"other characters are ignored", {key::Char('x'), key::Char('1'), key::Enter}, 0xA1, " [5B]"},
        {"an arrow drops the digits", {key::Char('1'), key::Left}, 0x5A, " [59]"},
        {"PgDn drops them too", {key::Char('1'), key::PgDn}, 0x5A, " [0A]"},
        {"Enter alone stores the value as it is", {key::Enter}, 0x5A, " [5B]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WorkImage[0x5A] = 0x5A;
        GoTo(0x5A);
        Keys(c.keys);
        UntilScriptEnds([] { RunMemoryMap(); });
        EXPECT_EQ(RadioImage[0x5A], c.stored);
        EXPECT_EQ(CursorText(), c.cursor);
        char shown[3];
        std::snprintf(shown, sizeof shown, "%02X", c.stored);
        // Offset 0x5A is drawn at column 18 + 3 × 10 = 48 on row 21 - 5 = 16, no longer
        // highlighted because the cursor has left it.
        EXPECT_EQ(h.Text(18 + 3 * 0xA, 21 - 5, 2), shown);
        EXPECT_EQ(h.Attr(18 + 3 * 0xA, 21 - 5), colWindow);
    }
}

// The cursor stops at the ends rather than wrapping: Left or Down at 0x00, and Right, Up or Enter
// at 0xFF, leave it in place. PgUp and PgDn jump to the top or bottom row in the same column.
TEST_F(MemoryMapTest, CursorMovesAndLimits) {
    // Five Rights reach offset 0x05, drawn at column 18 + 15 = 33.
    const KeyEvent right5[] = {key::Right, key::Right, key::Right, key::Right, key::Right};
    auto with5 = [&](std::vector<KeyEvent> more) {
        std::vector<KeyEvent> keys(std::begin(right5), std::end(right5));
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    struct Case {
        std::vector<KeyEvent> keys;
        const char* cursor;
        int row, col;  // where the cursor byte is shown
    } cases[] = {
        {{key::Left}, " [00]", 21, 18},
        {{key::Down}, " [00]", 21, 18},
        {{key::End, key::Right}, " [FF]", 6, 63},
        {{key::End, key::Enter}, " [FF]", 6, 63},
        {{key::End, key::Up}, " [FF]", 6, 63},
        {{key::End, key::Home}, " [00]", 21, 18},
        {{key::Enter}, " [01]", 21, 21},
        {with5({key::Up}), " [15]", 20, 33},
        {with5({key::Down}), " [05]", 21, 33},
        {with5({key::PgUp}), " [F5]", 6, 33},
        {with5({key::PgUp, key::PgDn}), " [05]", 21, 33},
        {with5({key::PgUp, key::PgUp}), " [F5]", 6, 33},
        {{key::End, key::Left, key::Down}, " [EE]", 7, 60},
    };
    // Worked: End, Left, Down goes 0xFF, 0xFE, 0xEE, drawn on row 21 - 14 = 7 at column 18 + 3 ×
    // 14 = 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        SetUp();
        Keys(c.keys);
        UntilScriptEnds([] { RunMemoryMap(); });
        EXPECT_EQ(CursorText(), c.cursor);
        EXPECT_EQ(h.Attr(c.col, c.row), colInputData);
    }
}

// Both ways out must copy the edited image into the channel links and the tuning block. Offset 0
// is channel 1's entry link and offset 1 its select. 0xF3 lies in the tuning block, which starts
// at image offset kWorkSize (0xF0 in the first test).
TEST_F(MemoryMapTest, LeavingHandsTheEditsToTheWorkingCopies) {
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt" : "Esc");
        SetUp();
        SetEntry(0, "461.2625");
        const uint8_t lastTuning = TuningBlock[kTuningSize - 1];
        Type("01");
        Press(key::Enter);  // channel 1 uses entry 1
        Type("02");
        Press(key::Enter);  // with QT/DQT select number 2
        Press(key::End);
        Type("12");
        Press(key::Enter);  // byte 0xFF
        // Enter at 0xFF leaves the cursor there, so twelve Lefts reach 0xF3.
        for (int i = 0; i < 12; i++) Press(key::Left);
        Type("80");
        Press(key::Enter);  // byte 0xF3, RF high power
        if (alt) {
            h.Tap(kFlagAlt);
        } else {
            Press(key::Esc);
        }
        RunMemoryMap();
        EXPECT_EQ(lastKey, alt ? KeyAlt : KeyEsc);
        EXPECT_EQ(FreqNo(0), 1);
        EXPECT_EQ(Select(0), 2);
        EXPECT_EQ(TuningBlock[kTuneRfHigh - kWorkSize], 0x80);
        // The 0x12 written at 0xFF must not change the tuning block's last byte.
        EXPECT_EQ(TuningBlock[kTuningSize - 1], lastTuning);
        EXPECT_EQ(RadioImage[0xFF], 0x12);  // in no working copy
        // The main screen the menu bar keeps shows channel 1 as it is now.
        EXPECT_EQ(BaseText(5, 7, 14), "461.26250    2");
    }
}

// An older-type image, once unpacked, holds frequencies at 0x1C, 0x2C and 0x3C. The map shows that
// layout, and leaving repacks the image so the editors read the first entry from 0x20 again.
TEST_F(MemoryMapTest, OlderTypeDataIsShownInTheOlderLayout) {
    auto loadOldImage = [] {
        ClearRadioImage();
        std::memcpy(RadioImage + kModelCode, kModelCodeOld, 5);
        const uint8_t f1[4] = {0x50, 0x62, 0x12, 0x46}, f2[4] = {0x00, 0x75, 0x14, 0x46},
                      f3[4] = {0x50, 0x87, 0x14, 0x46};
        std::memcpy(RadioImage + 0x1C, f1, 4);
        std::memcpy(RadioImage + 0x2C, f2, 4);
        std::memcpy(RadioImage + 0x3C, f3, 4);
        ConvertImageLayout(LayoutUnpack);
        LoadWorkImage();
    };
    loadOldImage();
    ASSERT_TRUE(FreqEntryIsSet(0));
    UntilScriptEnds([] { RunMemoryMap(); });
    // Screen row 20 holds offsets 0x10 to 0x1F, so the last four bytes shown are those at 0x1C to
    // 0x1F.
    EXPECT_EQ(h.Text(12, 20, 53), " 1_ \xB3 01 01 01 FF FF FF FF FF FF FF FF FF 50 62 12 46");
    EXPECT_EQ(h.Text(12, 19, 53), " 2_ \xB3 FF FF FF FF FF FF FF FF FF FF FF FF 00 75 14 46");
    EXPECT_EQ(h.Text(12, 18, 53), " 3_ \xB3 FF FF FF FF FF FF FF FF FF FF FF FF 50 87 14 46");
    EXPECT_EQ(h.Text(12, 8, 29), " D_ \xB3 20 54 34 33 37 33 37 50");  // the model ID as it stands

    // An edit in the older layout reaches the first frequency on the way out.
    SetUp();
    loadOldImage();
    // One Up and twelve Rights.
    GoTo(0x1C);
    // Writing 00 over the 0x50 at 0x1C turns the trailing digits 50 into 00, so the first entry
    // becomes 461.26200.
    Type("00");
    Press(key::Enter, key::Esc);
    RunMemoryMap();
    char text[kFreqTextSize];
    FormatFrequency(0, text);
    EXPECT_STREQ(text, "461.26200");
    EXPECT_EQ(RadioImage[0x20], 0x00);  // the image is in the editors' layout again
    EXPECT_EQ(RadioImage[0x1C], 0xFF);
    EXPECT_EQ(oldTypeData, 1);
    EXPECT_EQ(modelIndex, 0);
}

}  // namespace
