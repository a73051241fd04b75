/*
 * Checks the dialog boxes cell by cell and colour by colour on a scripted screen. Each test draws
 * a dotted background in slot 0, scripts the keys the box will read, and calls the dialog. It then
 * compares the rows, attributes and shadow, and checks which slots are left free. Loops call SetUp
 * again so that every case starts from the same colours, globals and background. A box that ends
 * with the screen restored leaves those rows all dots again.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/program.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Top, side and bottom rows of boxes 36, 40 and 42 cells wide, whose interiors are 34, 38 and 40
// cells.
const std::string kTop36 = "\xC9" + std::string(34, '\xCD') + "\xBB";
const std::string kSide36 = "\xBA" + std::string(34, ' ') + "\xBA";
const std::string kBottom36 = "\xC8" + std::string(34, '\xCD') + "\xBC";
const std::string kTop40 = "\xC9" + std::string(38, '\xCD') + "\xBB";
const std::string kSide40 = "\xBA" + std::string(38, ' ') + "\xBA";
const std::string kBottom40 = "\xC8" + std::string(38, '\xCD') + "\xBC";
const std::string kTop42 = "\xC9" + std::string(40, '\xCD') + "\xBB";
const std::string kSide42 = "\xBA" + std::string(40, ' ') + "\xBA";
const std::string kBottom42 = "\xC8" + std::string(40, '\xCD') + "\xBC";
// Button rows as the boxes draw them. In the 36-wide box at column 23, Ok takes columns 33 and 34
// and the C of Cancel is at 43. In the 42-wide box at column 20, Retry starts at 31 and Cancel at
// 45.
const std::string kOkButtons = "\xBA       [ Ok ]    [ Cancel ]       \xBA";
const std::string kRetryButtons = "\xBA        [ Retry ]     [ Cancel ]        \xBA";

// A line of the box: text centred in the given interior width between bars.
std::string Centred(const std::string& text, int width) {
    // Any odd leftover space goes to the right: with a 34-cell interior, 'Return to Dos !' (15
    // characters) gets 9 spaces before it and 10 after. Callers pass text no wider than the
    // interior.
    int left = (width - static_cast<int>(text.size())) / 2;
    std::string s = std::string(left, ' ') + text;
    s += std::string(width - s.size(), ' ');
    return "\xBA" + s + "\xBA";
}

class DialogsTest : public ::testing::Test {
  protected:
    ScriptedHost h;

    void SetUp() override {
        SetHost(&h);
        colWindow = 0x7F;
        colError = 0x4C;
        colWarning = 0x4E;
        colHighlight = 0x5F;
        colBorderInfo = 0x2F;
        colHotLetter = 0x0E;
        colShadow = 0x01;
        lastKey = 0;
        lastChar = 0;
        modifierState = 0;
        helpContext = 0;
        helpItem = 1000;
        activeHotKey = 0;
        hotKeyBusy = 0;
        exitRequested = 0;
        // A background that any window stands out from.
        SaveScreen(0);
        FillChars(0, '.');
        FillAttrs(0, 0x1F);
        ShowScreen(0);
    }

    void TearDown() override { ReleaseAllScreens(); }

    // Keys by letter: > Right, < Left, s Space, 2 F2, e Enter, x Esc, a Alt,
    // o c r the letter keys.
    void Script(const std::string& keys) {
        // Each letter becomes one scripted key, in order, so '>>e' means Right, Right, Enter.
        for (char k : keys) {
            switch (k) {
                case '>': h.Key(0, scan::Right); break;
                case '<': h.Key(0, scan::Left); break;
                case '2': h.Key(0, scan::F1 + 1); break;
                case 's': h.Type(" "); break;
                case 'e': h.Type("\r"); break;
                case 'x': h.Type("\x1b"); break;
                case 'a': h.Tap(kFlagAlt); break;
                default: h.Type(std::string(1, k)); break;
            }
        }
    }

    std::string Cols(int row, int col, int width) { return h.Text(col, row, width); }

    bool AttrRun(int col, int row, int count, uint8_t attr) {
        for (int i = 0; i < count; i++)
            if (h.Attr(col + i, row) != attr) return false;
        return true;
    }

    // True only when every row from top to bottom, both included, is still the 80 dots that SetUp
    // drew.
    bool Background(int top, int bottom) {
        for (int r = top; r <= bottom; r++)
            if (h.Row(r) != std::string(80, '.')) return false;
        return true;
    }
};

struct ConfirmLayout {
    const char* line1;
    const char* line2;
    int top, bottom, buttonRow;
    int line1Row, line2Row;  // -1: none
};

TEST_F(DialogsTest, ConfirmBoxLayouts) {
    // The one-line box spans rows 8 to 13 and the two-line box rows 7 to 14. In both, the buttons
    // sit on the row above the bottom and the first text line two rows below the top.
    const ConfirmLayout cases[] = {
        {"Return to Dos !", "", 8, 13, 12, 10, -1},
        {"Warning !!", "All data will be cleared.", 7, 14, 13, 9, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line1);
        SetUp();
        Script("x");
        EXPECT_EQ(ConfirmBox(50, colWindow, c.line1, c.line2, 1), 0);
        EXPECT_EQ(lastKey, KeyEsc);
        // The dialog must leave both the slot it was given and the next one free.
        EXPECT_FALSE(SlotOccupied(50));
        EXPECT_FALSE(SlotOccupied(51));

        EXPECT_TRUE(Background(0, c.top - 1));
        EXPECT_EQ(Cols(c.top, 23, 36), kTop36);
        EXPECT_EQ(Cols(c.bottom, 23, 36), kBottom36);
        EXPECT_EQ(Cols(c.buttonRow, 23, 36), kOkButtons);
        for (int r = c.top + 1; r < c.buttonRow; r++) {
            std::string want = kSide36;
            if (r == c.line1Row) want = Centred(c.line1, 34);
            if (r == c.line2Row) want = Centred(c.line2, 34);
            EXPECT_EQ(Cols(r, 23, 36), want) << "row " << r;
        }
        EXPECT_TRUE(AttrRun(23, c.top, 36, colWindow));
        // Esc leaves the picture as last drawn: Ok selected, hot C.
        EXPECT_TRUE(AttrRun(33, c.buttonRow, 2, colHighlight));
        EXPECT_EQ(h.Attr(43, c.buttonRow), 0x7E);  // hot letter on the window colour
        // The expected 0x7E above is the window colour 0x7F with its low four bits taken from the
        // hot-letter colour 0x0E. The rest of 'Cancel', columns 44 to 48, keeps the window colour.
        EXPECT_TRUE(AttrRun(44, c.buttonRow, 5, colWindow));
        // Shadow: one row below, one column to the right.
        EXPECT_TRUE(AttrRun(24, c.bottom + 1, 36, colShadow));
        for (int r = c.top + 1; r <= c.bottom + 1; r++) EXPECT_EQ(h.Attr(59, r), colShadow) << "row " << r;
        EXPECT_EQ(h.Row(24).substr(2, 54), "<-,->,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main");
    }
}

// One key script on the warning box: the starting selection, the help item set before the call,
// the keys pressed, and what the box must return and leave behind.
struct ConfirmCase {
    int sel;
    int helpItem;
    const char* keys;
    int result;
    int16_t lastKeyAfter;
    bool restored;     // the screen under the dialog is back
    bool cancelShown;  // otherwise: Cancel highlighted on the dialog left standing
};

TEST_F(DialogsTest, ConfirmBoxKeys) {
    // Enter takes the selected button, and Right, Left, Space and F2 each move to the other one. O
    // and C pick their button at once, and other letters are ignored. With a starting selection of
    // 0, help items 3, 7 and 9 still give 1 while 4 gives 0. Every result of 0 leaves the box
    // standing except one reached by Alt.
    const ConfirmCase cases[] = {
        {1, 1000, "e", 1, KeyEnter, true, false},   {1, 1000, ">e", 0, KeyEnter, false, true},
        {1, 1000, ">>e", 1, KeyEnter, true, false}, {1, 1000, "<e", 0, KeyEnter, false, true},
        {1, 1000, "se", 0, KeyEnter, false, true},  {1, 1000, "2e", 0, KeyEnter, false, true},
        {0, 1000, "e", 0, KeyEnter, false, true},   {0, 1000, "o", 1, KeyO, true, false},
        {1, 1000, ">o", 1, KeyO, true, false},      {1, 1000, "c", 0, KeyC, false, true},
        {1, 1000, "yne", 1, KeyEnter, true, false},  // other keys are ignored
        {0, 3, "e", 1, KeyEnter, true, false},      {0, 7, "e", 1, KeyEnter, true, false},
        {0, 9, "e", 1, KeyEnter, true, false},      {0, 4, "e", 0, KeyEnter, false, true},
        {1, 1000, ">a", 0, KeyAlt, true, false},    {1, 1000, "x", 0, KeyEsc, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("keys ") + c.keys + " sel " + std::to_string(c.sel) + " helpItem " +
                     std::to_string(c.helpItem));
        SetUp();
        helpItem = static_cast<int16_t>(c.helpItem);
        Script(c.keys);
        EXPECT_EQ(ConfirmBox(28, colWarning, "Warning !!", "All data will be cleared.", c.sel), c.result);
        EXPECT_EQ(lastKey, c.lastKeyAfter);
        EXPECT_FALSE(SlotOccupied(28));
        EXPECT_FALSE(SlotOccupied(29));
        EXPECT_EQ(Background(7, 15), c.restored);
        if (!c.restored) {
            // Cancel's six cells on row 13 are highlighted when the box was left with Cancel
            // chosen, but not after Esc, which keeps Ok selected.
            EXPECT_EQ(AttrRun(43, 13, 6, colHighlight), c.cancelShown);
        }
        if (c.lastKeyAfter != KeyEsc && c.lastKeyAfter != KeyAlt) {
            EXPECT_EQ(lastChar, 0);
        }
    }
}

TEST_F(DialogsTest, RetryBoxLayoutAndKeys) {
    Script("x");
    // Esc returns 0 and, as with the confirm box, frees the slot given and the one after it.
    EXPECT_EQ(RetryBox(50, colError, "Error !!", "Check Connection. Retry or Cancel ?"), 0);
    EXPECT_FALSE(SlotOccupied(50));
    EXPECT_FALSE(SlotOccupied(51));
    // Two text lines make a nine-row box from row 7 to row 15 at columns 20 to 61, with text on
    // rows 9 and 11 and the buttons on row 13.
    const std::string rows[] = {kTop42,
                                kSide42,
                                Centred("Error !!", 40),
                                kSide42,
                                Centred("Check Connection. Retry or Cancel ?", 40),
                                kSide42,
                                kRetryButtons,
                                kSide42,
                                kBottom42};
    for (int i = 0; i < 9; i++) EXPECT_EQ(Cols(7 + i, 20, 42), rows[i]) << "row " << 7 + i;
    // Esc leaves the last picture: Retry still selected.
    EXPECT_TRUE(AttrRun(31, 13, 5, colHighlight));
    EXPECT_EQ(h.Attr(45, 13), 0x4E);  // hot letter on the error colour
    EXPECT_TRUE(AttrRun(46, 13, 5, colError));
    EXPECT_TRUE(AttrRun(21, 16, 42, colShadow));

    struct Case {
        const char* keys;
        int result;
        bool restored;
    } cases[] = {
        {"e", 1, true}, {">e", 0, false}, {">>e", 1, true}, {"c", 0, false}, {">r", 1, true}, {"a", 0, false},
    };
    // With one text line the buttons move up to row 12. Enter on Retry, Right twice then Enter, or
    // R give 1 and restore the screen. Right then Enter, C, or Alt give 0 and leave the box
    // standing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        Script(c.keys);
        EXPECT_EQ(RetryBox(50, colError, "Check radio Type. Retry or Cancel ?", ""), c.result);
        EXPECT_EQ(Background(8, 15), c.restored);
        // Cancel and Alt redraw once with Cancel selected before leaving it standing.
        if (!c.restored) {
            EXPECT_TRUE(AttrRun(45, 12, 6, colHighlight));
        }
    }
}

TEST_F(DialogsTest, ErrorBoxKinds) {
    struct Case {
        void (*show)();
        const char* rows[4];  // rows 9..12 of the box
    } cases[] = {
        {ErrNoCom2, {"Error !!", "There is no COM2 port.", "COM1 port now selected.", "Press any key."}},
        {ErrFileNotFound, {"Error !!", "", "File not found. Press any key.", ""}},
        {ErrSelectFrequency, {"Error !!", "", "First select frequency data.", "Press any key."}},
        {[] { ErrorBox("Execute read from radio.", 3); },
         {"Error !!", "Model name mismatch", "Execute read from radio.", "Press any key."}},
        {[] { ShowDiskError(1); }, {"Error !!", "", "Write Protect. Press any key.", ""}},
        {[] { ShowDiskError(2); }, {"Error !!", "", "Disk not inserted. Press any key.", ""}},
        {[] { ShowDiskError(3); }, {"Error !!", "", "Disk not inserted. Press any key.", ""}},
        {ErrDiskFull, {"Error !!", "", "Disk Full. Press any key.", ""}},
        {ErrHelpFileNotFound, {"Error !!", "", "Help file not found. Press any key.", ""}},
        {ErrInvalidData, {"Error !!", "", "Invalid Data. Press any key.", ""}},
    };
    // Every kind beeps twice, frees slot 5 and draws the same 40-wide box on rows 8 to 13 at
    // column 20. Its text rows are centred, or plain side rows when empty, and its shadow is on
    // row 14.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows[2]);
        SetUp();
        int beeps = h.beeps;
        c.show();
        EXPECT_EQ(h.beeps - beeps, 2);
        EXPECT_FALSE(SlotOccupied(5));
        EXPECT_EQ(Cols(8, 20, 40), kTop40);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(Cols(9 + i, 20, 40), c.rows[i][0] ? Centred(c.rows[i], 38) : kSide40) << "row " << 9 + i;
        EXPECT_EQ(Cols(13, 20, 40), kBottom40);
        EXPECT_TRUE(AttrRun(20, 11, 40, colError));
        EXPECT_TRUE(AttrRun(21, 14, 40, colShadow));
    }
}

TEST_F(DialogsTest, PathErrorBoxShowsThePathInBrackets) {
    PathErrorBox("B:\\VCP58E\\DATA");
    EXPECT_EQ(h.beeps, 2);
    // The path error box is two rows taller, spanning rows 8 to 15. The path sits on row 14 in a
    // 29-cell field between brackets, so the 14-character path gets 15 spaces of padding.
    const std::string rows[] = {
        kTop40,
        kSide40,
        "\xBA               Error !!               \xBA",
        kSide40,
        "\xBA        Drive or Path not found.      \xBA",
        "\xBA            Press any key.            \xBA",
        "\xBA   [ B:\\VCP58E\\DATA" + std::string(15, ' ') + "]   \xBA",
        kBottom40,
    };
    for (int i = 0; i < 8; i++) EXPECT_EQ(Cols(8 + i, 20, 40), rows[i]) << "row " << 8 + i;
    EXPECT_TRUE(AttrRun(20, 14, 40, colError));
    EXPECT_TRUE(AttrRun(21, 16, 40, colShadow));
    // A path too long for the brackets stops short of the closing one.
    SetUp();
    const std::string longPath = "A:\\A_VERY_LONG_FOLDER_NAME_THAT_GOES_ON";
    PathErrorBox(longPath.c_str());
    // A longer path is cut to its first 29 characters, so the closing bracket keeps its place.
    EXPECT_EQ(Cols(14, 20, 40), "\xBA   [ " + longPath.substr(0, 29) + "]   \xBA");
}

TEST_F(DialogsTest, NoticeBlinksAndMessageBoxWaits) {
    NoticeBox("Now Data Reading.", "");
    EXPECT_EQ(h.beeps, 0);
    EXPECT_EQ(Cols(8, 20, 40), kTop40);
    // 'Now Data Reading.' has 17 characters, so centring it in the 38-cell interior puts it at
    // column 21 + 10 = 31, the cell checked for blinking below.
    EXPECT_EQ(Cols(10, 20, 40), Centred("Now Data Reading.", 38));
    EXPECT_EQ(Cols(12, 20, 40), kBottom40);
    EXPECT_EQ(h.Attr(31, 10), 0xFF);       // colWindow + 0x80: blinking
    EXPECT_EQ(h.Attr(20, 10), colWindow);  // the frame does not blink
    EXPECT_TRUE(AttrRun(21, 13, 40, colShadow));

    SetUp();
    NoticeBox("Please wait.", "Writing.");
    // A second line goes on row 11 and moves the bottom down from row 12 to row 13.
    EXPECT_EQ(Cols(11, 20, 40), Centred("Writing.", 38));
    EXPECT_EQ(Cols(13, 20, 40), kBottom40);

    SetUp();
    h.Type("q");
    MessageBox("Done Reading The Radio Data.", "");
    EXPECT_TRUE(h.script.empty());  // the key was waited for
    EXPECT_EQ(h.beeps, 1);
    EXPECT_EQ(Cols(10, 20, 40), Centred("Done Reading The Radio Data.", 38));
    EXPECT_EQ(Cols(13, 20, 40), kBottom40);
    EXPECT_EQ(h.Attr(30, 10), colWindow);

    // A text longer than the box is left out.
    SetUp();
    NoticeBox("This text is far too long to fit into the box.", "");
    EXPECT_EQ(Cols(10, 20, 40), kSide40);
}

}  // namespace
