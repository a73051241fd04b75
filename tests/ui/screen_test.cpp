/*
 * Checks the numbered screen slots: SaveScreen copies the display into a slot, drawing calls write
 * into that slot's cells, and ShowScreen copies them back and frees the slot. Misusing a slot
 * prints an error on the console and waits for a key, so those tests queue Enter first. The other
 * tests check the drawing helpers directly on slot cells read through SlotCells, at 80 cells per
 * row. These cover tab expansion, hot letters, shadows, centring, scrolling and window frames.
 */
#include <cstring>

#include "support/program_fixture.h"

namespace {

struct ScreenTest : ProgramTest {
    // The visible text at (col, row) for n cells.
    std::string At(int col, int row, int n) { return h.Text(col, row, n); }
};

// Drawing into a saved slot leaves the display unchanged until ShowScreen, which also frees the
// slot.
TEST_F(ScreenTest, SavedSlotShowsWhatWasDrawnAndIsFreedByShow) {
    SaveScreen(5);
    PutTextAttr(5, 10, 3, 0x4E, "Hello");
    EXPECT_EQ(At(10, 3, 5), "     ");  // nothing on the display yet
    ShowScreen(5);
    EXPECT_EQ(At(10, 3, 5), "Hello");
    EXPECT_EQ(h.Attr(10, 3), 0x4E);
    EXPECT_FALSE(SlotOccupied(5));
}

// Each case starts from released slots, a blank display and the cursor on row 3. The message may
// land on row 1 or row 3, so both rows are searched. For the overflow, 8 characters at column 78
// of row 24 end at 24*80+78+8 = 2006 cells.
TEST_F(ScreenTest, SlotFaultsAreReportedOnTheConsole) {
    struct Case {
        const char* name;
        void (*run)();
        const char* message;
        int beeps;
    };
    const Case cases[] = {
        {"save twice",
         [] {
             SaveScreen(12);
             SaveScreen(12);
         },
         "Error: Can not save(12)...", 2},
        {"show empty", [] { ShowScreen(12); }, "Error: Can not load(12)...", 2},
        {"discard empty", [] { DiscardScreen(12); }, "Error: Can not cancel(12)...", 0},
        {"draw after show",
         [] {
             SaveScreen(12);
             ShowScreen(12);
             PutText(12, 5, 5, "x");
         },
         "Error: Unsaving 12 ", 2},
        {"draw past the end",
         [] {
             SaveScreen(12);
             PutText(12, 78, 24, "abcdefgh");
         },
         "Error: Overflow 2006(12) ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAllScreens();
        std::memset(h.video, 0, sizeof h.video);
        h.beeps = 0;
        SetCursor(0, 3);
        Press(key::Enter);  // the wait after the message
        c.run();
        std::string shown = h.Row(1) + h.Row(3);
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_EQ(h.beeps, c.beeps);
        // An empty script shows that every fault waited and consumed the queued Enter.
        EXPECT_TRUE(h.script.empty());
    }
}

// Drawing into a slot that was never saved prints the message at column 1, row 1, and the x is not
// drawn.
TEST_F(ScreenTest, DrawingFaultsWriteAtColumnOneRowOne) {
    Press(key::Enter);
    PutText(33, 5, 5, "x");
    EXPECT_EQ(At(1, 1, 19), "Error: Unsaving 33 ");
    EXPECT_EQ(At(5, 5, 1), " ");
}

// A second save of a slot in use is refused, with an error answered by the queued Enter, and the
// first picture stays.
TEST_F(ScreenTest, SecondSaveKeepsTheFirstPicture) {
    PutTextDirect(0, 0, "first");
    SaveScreen(20);
    PutTextDirect(0, 0, "later");
    Press(key::Enter);
    SaveScreen(20);
    ShowScreen(20);
    EXPECT_EQ(At(0, 0, 5), "first");
}

// CopyScreen does nothing and does not beep when the destination is empty or a level is above 120.
// Once both slots are saved it copies slot 1 into slot 2.
TEST_F(ScreenTest, CopyScreenNeedsTwoOccupiedSlotsUpTo120) {
    SaveScreen(1);
    PutText(1, 0, 0, "source");
    CopyScreen(2, 1);    // destination empty
    CopyScreen(1, 121);  // source out of range
    CopyScreen(121, 1);
    SaveScreen(2);
    CopyScreen(2, 1);
    ShowScreen(2);
    EXPECT_EQ(At(0, 0, 6), "source");
    EXPECT_EQ(h.beeps, 0);
    SaveScreen(121);  // levels above 120 are ignored without a message
    ShowScreen(121);
    EXPECT_EQ(h.beeps, 0);
}

// PutText stops at the newline and returns the character after it. At the string's end it returns
// one past the NUL: text + 4 is "two", and text + 8 follows its terminator.
TEST_F(ScreenTest, PutTextWritesOneLineAndReturnsTheNext) {
    SaveScreen(3);
    const char text[] = "one\ntwo";
    const char* next = PutText(3, 0, 0, text);
    EXPECT_EQ(next, text + 4);
    next = PutText(3, 0, 1, next);
    EXPECT_EQ(next, text + sizeof text);
    ShowScreen(3);
    EXPECT_EQ(At(0, 0, 4), "one ");
    EXPECT_EQ(At(0, 1, 4), "two ");
}

// Filling the slot with x shows that exactly width cells are written, because cell[width] must
// still be x. A tab pads with NUL to the next multiple of eight, and text longer than the field is
// cut. In the last case the tab from column 9 reaches 16, the width, so Z is not written.
TEST_F(ScreenTest, PutTextFieldExpandsTabsWithNul) {
    struct Case {
        const char* text;
        const char* cells;  // '_' stands for a NUL cell
    } cases[] = {
        {"a\tb", "a________b__"},
        {"\tb", "_________b__"},
        {"abcdefghijklmno", "abcdefghijkl"},
        {"", "____________"},
        {"abcdefghi\tZ", "abcdefghi_______"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SaveScreen(3);
        FillChars(3, 'x');
        int width = static_cast<int>(std::strlen(c.cells));
        PutTextField(3, 0, 0, width, c.text);
        const Cell* s = SlotCells(3);
        std::string got;
        for (int i = 0; i < width; i++) got.push_back(s[i].ch ? static_cast<char>(s[i].ch) : '_');
        EXPECT_EQ(got, c.cells);
        EXPECT_EQ(s[width].ch, 'x');
        DiscardScreen(3);
    }
}

// When the line is cut at width 4, the returned pointer still skips the rest of the line and the
// newline.
TEST_F(ScreenTest, PutTextFieldSkipsTheRestOfTheLine) {
    SaveScreen(3);
    const char text[] = "abcdefgh\nnext";
    EXPECT_STREQ(PutTextField(3, 0, 0, 4, text), "next");
}

// With colHotLetter 0x0E, each text attribute gives its own hot letter attribute in the table, and
// the character is stored unchanged.
TEST_F(ScreenTest, HotLetterStandsOutFromItsText) {
    colHotLetter = 0x0E;
    const uint8_t cases[][2] = {{0x3E, 0x32}, {0x2E, 0x21}, {0x3F, 0x3E}};
    SaveScreen(3);
    for (auto& c : cases) {
        PutHotLetter(3, 0, 0, c[0], 'F');
        EXPECT_EQ(SlotCells(3)[0].attr, c[1]) << std::hex << int(c[0]);
        EXPECT_EQ(SlotCells(3)[0].ch, 'F');
    }
}

// For the window at column 20, row 8, 40 wide and 6 high, the shadow covers row 14 from column 21
// to 60 and column 60 from row 9 to 14. The cells just outside keep 0x1F.
TEST_F(ScreenTest, ShadowDarkensOneRowBelowAndOneColumnRight) {
    colShadow = 0x01;
    SaveScreen(3);
    FillAttrs(3, 0x1F);
    DrawShadow(3, 20, 8, 40, 6);
    const Cell* s = SlotCells(3);
    auto attr = [&](int c, int r) { return s[r * 80 + c].attr; };
    for (int c = 21; c <= 60; c++) EXPECT_EQ(attr(c, 14), 0x01) << c;
    for (int r = 9; r <= 14; r++) EXPECT_EQ(attr(60, r), 0x01) << r;
    EXPECT_EQ(attr(20, 14), 0x1F);
    EXPECT_EQ(attr(61, 14), 0x1F);
    EXPECT_EQ(attr(60, 8), 0x1F);
    EXPECT_EQ(attr(59, 13), 0x1F);
}

// The padding is half of the width minus the length: (38 - 29) / 2 = 4 spaces, and (38 - 8) / 2 =
// 15. Text longer than the width gives an empty string.
TEST_F(ScreenTest, CenterTextPadsWithHalfTheRest) {
    char out[40];
    std::string t29(29, 'x');
    CenterText(t29.c_str(), out, 38);
    EXPECT_EQ(std::string(out), "    " + t29);
    std::string t39(39, 'x');
    std::memset(out, 'q', sizeof out);
    CenterText(t39.c_str(), out, 38);
    EXPECT_EQ(std::string(out), "");
    CenterText("Error !!", out, 38);
    EXPECT_EQ(std::string(out), "               Error !!");
}

// Column 10 holds a to e on rows 0 to 4, with attributes 0x10 to 0x14. Scrolling the region from
// row 1 to row 3 up moves c and d up one row, with c bringing its attribute 0x12, and writes NEW
// on row 3. Rows 0 and 4 are untouched.
TEST_F(ScreenTest, ScrollingMovesRowsAndWritesTheNewLine) {
    SaveScreen(3);
    for (int r = 0; r < 5; r++) {
        char line[2] = {static_cast<char>('a' + r), 0};
        PutTextAttr(3, 10, r, static_cast<uint8_t>(0x10 + r), line);
    }
    ScrollUpLine(3, 10, 1, 12, 3, "NEW");
    const Cell* s = SlotCells(3);
    auto ch = [&](int c, int r) { return s[r * 80 + c].ch; };
    EXPECT_EQ(ch(10, 0), 'a');
    EXPECT_EQ(ch(10, 1), 'c');
    EXPECT_EQ(s[1 * 80 + 10].attr, 0x12);
    EXPECT_EQ(ch(10, 2), 'd');
    EXPECT_EQ(ch(10, 3), 'N');
    EXPECT_EQ(ch(12, 3), 'W');
    EXPECT_EQ(s[3 * 80 + 10].attr, 0x13);  // attributes of the moved row stay
    EXPECT_EQ(ch(10, 4), 'e');
    // Scrolling down puts c and d back on rows 2 and 3. The new row 1 is too narrow to reach past
    // the tab, so it holds only NULs.
    ScrollDownLine(3, 10, 1, 12, 3, "\tx");
    EXPECT_EQ(ch(10, 1), 0);  // a tab fills the narrow row with NUL
    EXPECT_EQ(ch(10, 2), 'c');
    EXPECT_EQ(ch(10, 3), 'd');
}

// DrawWindow draws a double-line frame with the given attribute inside and a shadow below and to
// the right. PutTextDirect and FillCharsDirect then write straight to the display and take the
// attribute already there, 0x7F.
TEST_F(ScreenTest, WindowFrameAndDirectWrites) {
    SaveScreen(3);
    FillAttrs(3, 0x1F);
    DrawWindow(3, 20, 8, 10, 4, 0x7F);
    ShowScreen(3);
    EXPECT_EQ(At(20, 8, 10), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(At(20, 9, 10), "\xBA        \xBA");
    EXPECT_EQ(At(20, 11, 10), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(h.Attr(25, 10), 0x7F);
    EXPECT_EQ(h.Attr(30, 12), colShadow);
    PutTextDirect(22, 9, "live");
    FillCharsDirect(22, 10, 0xDB, 3);
    EXPECT_EQ(At(22, 9, 4), "live");
    EXPECT_EQ(At(22, 10, 4), "\xDB\xDB\xDB ");
    EXPECT_EQ(h.Attr(22, 9), 0x7F);
}

}  // namespace
