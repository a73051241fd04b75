/*
 * Tests the frequency list, the QT/DQT code list and the channel copy window by queueing keys and
 * inspecting the work image, the returned text and the screen. ListsTest clears the image and
 * makes channel 0 and column 0 current. SetEntry fills frequency-table entries, and FreqNo, Select
 * and SetChannel access a channel's two bytes at a stride of 2. Some tests move the queued keys
 * onto a HookHost so they can change the screen or the image at the moment a given key is taken.
 * That shows which rows a window rewrites and which values it reads again.
 */
#include "edit/lists.h"

#include <cstring>
#include <functional>
#include <string>

#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "edit/codes.h"
#include "support/program_fixture.h"

namespace {

// A scripted host that lets a test act at the moment a given key is taken,
// while the window is up.
struct HookHost : ScriptedHost {
    // Counts the keys handed out, so the first key taken is number 1.
    int taken = 0;
    std::function<void(int)> onTake;  // number of the key just taken, from 1

    // The base host dequeues the key first, so a hook for key n runs after key n is taken but
    // before the editor acts on it.
    KeyEvent TakeKey() override {
        KeyEvent k = ScriptedHost::TakeKey();
        ++taken;
        if (onTake) onTake(taken);
        return k;
    }
};

struct ListsTest : ProgramTest {
    HookHost hook;

    void SetUp() override {
        ProgramTest::SetUp();
        ClearRadioImage();
        SetNewData(0);
        curChannel = 0;
        curColumn = 0;
    }

    void TearDown() override {
        ProgramTest::TearDown();
        // Points the program back at the fixture host, so a hook host installed by Hooked does not
        // outlive the test.
        SetHost(&h);
    }

    // Moves the keys pressed so far to the hook host and runs on it.
    ScriptedHost& Hooked() {
        // The keys are cleared from h so they are not queued twice. Checks must then read hook's
        // screen, not h's.
        hook.script = h.script;
        h.script.clear();
        SetHost(&hook);
        return hook;
    }

    // Channel c's frequency number and code-select bytes each sit 2 * c past their base offsets.
    uint8_t FreqNo(int c) { return WorkImage[kChFreqNo + 2 * c]; }
    uint8_t Select(int c) { return WorkImage[kChCodeSelect + 2 * c]; }
    void SetChannel(int c, int freqNo, int select) {
        WorkImage[kChFreqNo + 2 * c] = static_cast<uint8_t>(freqNo);
        WorkImage[kChCodeSelect + 2 * c] = static_cast<uint8_t>(select);
    }
    // Row 24 holds the text from column 2, the rest blank.
    bool KeyHelpIs(const std::string& text) { return h.Row(24) == "  " + text + std::string(78 - text.size(), ' '); }
    // A nonzero return means the text was not stored, and ASSERT stops the test there.
    void SetEntry(int entry, const char* mhz) { ASSERT_EQ(StoreFrequencyText(entry, mhz, kStepNearest), 0); }
};

// ---------------------------------------------------------------------------
// Frequency list

using FrequencyListTest = ListsTest;

// With no entries the list holds only Off. Enter on Off returns 0, sets the frequency number to
// 0xFF and the select number to 1, writes nine blanks into the text and leaves slot 11 free.
TEST_F(FrequencyListTest, EmptyTableOffersOnlyOff) {
    EXPECT_THROW(ChooseFrequency(nullptr), ScriptEnd);
    EXPECT_EQ(h.Text(20, 6, 19), "\xC9" + std::string(17, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(20, 7, 19), "\xBA    Frequency    \xBA");
    EXPECT_EQ(h.Text(20, 8, 19), "\xC7" + std::string(17, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(20, 9, 19), "\xBA       Off       \xBA");
    EXPECT_EQ(h.Text(20, 10, 19), "\xC8" + std::string(17, '\xCD') + "\xBC");
    EXPECT_EQ(h.Attr(25, 9), colHighlight);
    EXPECT_EQ(h.Attr(24, 9), colWindow);
    EXPECT_EQ(h.Attr(21, 11), colShadow);  // the shadow under a window of height 5
    EXPECT_TRUE(KeyHelpIs("\x18,\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main"));

    SetUp();
    Press(key::Enter);
    // The buffer is pre-filled so the check shows that Enter overwrites it.
    char text[kFreqTextSize] = "xxxxxxxxx";
    EXPECT_EQ(ChooseFrequency(text), 0);
    EXPECT_EQ(FreqNo(0), 0xFF);
    EXPECT_EQ(Select(0), 1);
    EXPECT_STREQ(text, "         ");
    EXPECT_FALSE(SlotOccupied(11));
}

// Set entries are listed in table order with empty ones skipped, here entry 1 then entry 4, and
// Off comes last. Down moves the highlight from screen row 9 to row 10.
TEST_F(FrequencyListTest, ListsTheSetEntriesThenOff) {
    SetEntry(1, "461.26250");
    SetEntry(4, "146.01000");
    Press(key::Down);
    EXPECT_THROW(ChooseFrequency(nullptr), ScriptEnd);
    EXPECT_EQ(h.Text(20, 9, 19), "\xBA    461.26250    \xBA");
    EXPECT_EQ(h.Text(20, 10, 19), "\xBA    146.01000    \xBA");
    EXPECT_EQ(h.Text(20, 11, 19), "\xBA       Off       \xBA");
    EXPECT_EQ(h.Text(20, 12, 1), "\xC8");
    EXPECT_EQ(h.Attr(25, 10), colHighlight);
    EXPECT_EQ(h.Attr(25, 9), colWindow);
}

// The stored frequency number is the entry index plus 1: entry 4 gives 5 and entry 1 gives 2. An
// empty select byte (0xFF) becomes 1, while an existing one such as 7 is kept. Choosing Off stores
// 0xFF and 1. With the items 461, 146 and Off, Space twice reaches Off and Shift+F2 goes back to
// 146.
TEST_F(FrequencyListTest, EnterSetsTheChannel) {
    struct Case {
        const char* name;
        int freqNo, select;  // the channel before
        std::function<void(ProgramTest&)> keys;
        int wantFreqNo, wantSelect;
        const char* wantText;
    } cases[] = {
        {"first frequency starts on code No.1", 0xFF, 0xFF, [](ProgramTest& t) { t.Press(key::Down, key::Enter); }, 5,
         1, "146.01000"},
        {"another frequency keeps the select number", 5, 7, [](ProgramTest& t) { t.Press(key::Enter); }, 2, 7,
         "461.26250"},
        {"Up on the first item goes to Off", 2, 7, [](ProgramTest& t) { t.Press(key::Up, key::Enter); }, 0xFF, 1,
         "         "},
        {"Down from Off wraps to the first item", 0xFF, 0xFF,
         [](ProgramTest& t) { t.Press(key::Up, key::Down, key::Enter); }, 2, 1, "461.26250"},
        {"Space steps down, Shift+F2 up", 0xFF, 0xFF,
         [](ProgramTest& t) { t.Press(key::Space, key::Space, key::ShiftF(2), key::Enter); }, 5, 1, "146.01000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetEntry(1, "461.26250");
        SetEntry(4, "146.01000");
        // curChannel picks the channel that is written. Channel 0 stays erased, which is what the
        // last check relies on.
        curChannel = 2;
        SetChannel(2, c.freqNo, c.select);
        c.keys(*this);
        char text[kFreqTextSize] = {};
        EXPECT_EQ(ChooseFrequency(text), 0);
        EXPECT_EQ(FreqNo(2), c.wantFreqNo);
        EXPECT_EQ(Select(2), c.wantSelect);
        EXPECT_STREQ(text, c.wantText);
        EXPECT_EQ(FreqNo(0), 0xFF);  // other channels untouched
    }
}

// Esc returns 1, sets lastKey to KeyHandled and leaves the channel bytes, the buffer, the screen
// and slot 11 as they were before.
TEST_F(FrequencyListTest, EscChangesNothingAndPutsTheScreenBack) {
    SetEntry(0, "461.26250");
    SetChannel(0, 1, 3);
    Press(key::Down, key::Esc);
    char text[kFreqTextSize] = "keep";
    EXPECT_EQ(ChooseFrequency(text), 1);
    EXPECT_EQ(lastKey, KeyHandled);
    EXPECT_EQ(FreqNo(0), 1);
    EXPECT_EQ(Select(0), 3);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(h.Text(20, 6, 19), std::string(19, ' '));
    EXPECT_FALSE(SlotOccupied(11));
}

// ---------------------------------------------------------------------------
// QT/DQT list

using CodeListTest = ListsTest;

// Builds a list row: three five-character cells joined by the same separator byte that the window
// draws.
std::string CodeRow(const char* qt, const char* normal, const char* inverted) {
    return std::string(qt) + "\xB3" + normal + "\xB3" + inverted;
}

// Ten list rows are visible, on screen rows 7 to 16. The cursor covers only the five columns of
// the current cell, here the QT cell of row 0. The shadow appears on the right-hand side at column
// 78.
TEST_F(CodeListTest, WindowAndFirstRows) {
    EXPECT_THROW(ChooseCode(nullptr), ScriptEnd);
    EXPECT_EQ(h.Text(59, 4, 19), "\xC9" + std::string(17, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(59, 5, 19), "\xBA      QT/DQT     \xBA");
    EXPECT_EQ(h.Text(59, 6, 19), "\xC7\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xB6");
    EXPECT_EQ(h.Text(59, 7, 19), "\xBA" + CodeRow(" 67.0", "D023N", "D023I") + "\xBA");
    EXPECT_EQ(h.Text(60, 16, 17), CodeRow(" 91.5", "D065N", "D065I"));
    EXPECT_EQ(h.Text(59, 17, 19), "\xC8\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBC");
    for (int col = 60; col < 65; col++) EXPECT_EQ(h.Attr(col, 7), colHighlight);
    EXPECT_EQ(h.Attr(65, 7), colWindow);
    EXPECT_EQ(h.Attr(78, 5), colShadow);
    EXPECT_TRUE(KeyHelpIs("Arrows,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main"));
}

// Each row has three cells: QT, normal DQT and inverted DQT. Left and Right wrap across them. PgDn
// and F7 move ten rows and put the cursor on the top row of the new page, so F7 twice reaches
// 131.8. Paging stops once the top row is 73, and PgUp and F8 stop at row 0. Up on the top visible
// row scrolls back one row.
TEST_F(CodeListTest, EnterReturnsTheMarkedCell) {
    struct Case {
        const char* name;
        std::function<void(ProgramTest&)> keys;
        const char* want;
    } cases[] = {
        {"Up on list row 0 stays", [](ProgramTest& t) { t.Press(key::Up, key::Up); }, " 67.0"},
        {"Down moves the cursor", [](ProgramTest& t) { t.Press(key::Down, key::Space); }, " 71.9"},
        {"Left from QT is the inverted DQT column", [](ProgramTest& t) { t.Press(key::Left); }, "D023I"},
        {"Right from inverted DQT is QT", [](ProgramTest& t) { t.Press(key::Right, key::Right, key::Right); }, " 67.0"},
        {"Down on the last row stays", [](ProgramTest& t) { t.Press(key::Right, key::End, key::Down, key::F(2)); },
         "D754N"},
        {"End is the last row", [](ProgramTest& t) { t.Press(key::End, key::Right, key::Right); }, "D754I"},
        {"blank QT row gives 5 blanks", [](ProgramTest& t) { t.Press(key::End); }, "     "},
        {"PgDn pages by 10 to the top row", [](ProgramTest& t) { t.Press(key::Down, key::PgDn); }, " 94.8"},
        {"F7 pages like PgDn", [](ProgramTest& t) { t.Press(key::F(7), key::F(7)); }, "131.8"},
        {"PgDn stops at row 73",
         [](ProgramTest& t) {
             for (int i = 0; i < 9; i++) t.Press(key::PgDn);
             t.Press(key::Right);
         },
         "D662N"},
        {"PgUp and F8 stop at row 0", [](ProgramTest& t) { t.Press(key::PgDn, key::PgUp, key::F(8), key::Down); },
         " 69.3"},
        {"Home from the end", [](ProgramTest& t) { t.Press(key::End, key::Home); }, " 67.0"},
        {"Up at the window top scrolls back one row", [](ProgramTest& t) { t.Press(key::PgDn, key::Up, key::Right); },
         "D065N"},
        {"Shift+F2 moves up", [](ProgramTest& t) { t.Press(key::Down, key::Down, key::ShiftF(2)); }, " 69.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.keys(*this);
        Press(key::Enter);
        char text[kCodeTextSize] = "xxxxx";
        // Enter copies the marked five-character cell into the buffer.
        ChooseCode(text);
        EXPECT_STREQ(text, c.want);
        EXPECT_EQ(lastKey, KeyEnter);
        EXPECT_FALSE(SlotOccupied(19));
    }
}

// The blank QT cell of the last row is still returned by the list. ParseCode rejects it with a
// negative result and leaves code 3 of channel 0 unchanged.
TEST_F(CodeListTest, BlankQtRowIsRejectedByParseCode) {
    SetChannel(0, 1, 1);
    uint16_t before = GetCode(0, 3);
    Press(key::End, key::Enter);
    char text[kCodeTextSize] = "xxxxx";
    ChooseCode(text);
    EXPECT_LT(ParseCode(0, 3, text), 0);
    EXPECT_EQ(GetCode(0, 3), before);
}

// Neither key writes the buffer. lastKey records which key closed the list, and the window area is
// blanked again.
TEST_F(CodeListTest, EscAndAltLeaveTheBufferAlone) {
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt" : "Esc");
        SetUp();
        Press(key::Down);
        if (alt) {
            h.Tap(kFlagAlt);
        } else {
            Press(key::Esc);
        }
        char text[kCodeTextSize] = "keep";
        ChooseCode(text);
        EXPECT_STREQ(text, "keep");
        EXPECT_EQ(lastKey, alt ? KeyAlt : KeyEsc);
        EXPECT_EQ(h.Text(59, 4, 19), std::string(19, ' '));
    }
}

// Moving the list by one row scrolls the picture already shown and writes
// the new row only: a mark put on the display inside the list moves with it.
TEST_F(CodeListTest, OneRowMoveScrollsAndWritesOnlyTheNewRow) {
    // Rows 0 to 9 are visible, so the tenth Down moves to row 10 and forces a scroll. The mark is
    // placed on screen row 10 as the tenth key is taken. It ends up on row 9, which shows the
    // existing cells were scrolled rather than rewritten.
    for (int i = 0; i < 10; i++) Press(key::Down);  // the tenth scrolls
    ScriptedHost& host = Hooked();
    hook.onTake = [&](int n) {
        if (n == 10) host.video[10 * kScreenCols + 62].ch = '#';
    };
    EXPECT_THROW(ChooseCode(nullptr), ScriptEnd);
    EXPECT_EQ(host.Char(62, 9), '#');  // moved up with its row
    EXPECT_EQ(host.Text(60, 7, 17), CodeRow(" 69.3", "D025N", "D025I"));
    EXPECT_EQ(host.Text(60, 16, 17), CodeRow(" 94.8", "D071N", "D071I"));  // the new row
    EXPECT_EQ(host.Attr(60, 16), colHighlight);
    EXPECT_EQ(host.Attr(60, 15), colWindow);
}

// PgDn puts row 10 at the top. Up, the second key, scrolls down by one, so the mark placed on
// screen row 10 moves to row 11. Only the new top row, row 9 (91.5), is written.
TEST_F(CodeListTest, ScrollBackWritesOnlyTheTopRow) {
    // PgDn to row 10, then Up at the window top scrolls down by one.
    Press(key::PgDn, key::Up);
    ScriptedHost& host = Hooked();
    hook.onTake = [&](int n) {
        if (n == 2) host.video[10 * kScreenCols + 62].ch = '#';
    };
    EXPECT_THROW(ChooseCode(nullptr), ScriptEnd);
    EXPECT_EQ(host.Char(62, 11), '#');
    EXPECT_EQ(host.Text(60, 7, 17), CodeRow(" 91.5", "D065N", "D065I"));
    EXPECT_EQ(host.Attr(60, 7), colHighlight);
    EXPECT_EQ(host.Attr(60, 8), colWindow);
}

// A page move rewrites every visible row, so the mark on screen row 10 is overwritten by list row
// 13 (103.5).
TEST_F(CodeListTest, PagesRedrawAllRows) {
    Press(key::PgDn);
    ScriptedHost& host = Hooked();
    hook.onTake = [&](int n) {
        if (n == 1) host.video[10 * kScreenCols + 62].ch = '#';
    };
    EXPECT_THROW(ChooseCode(nullptr), ScriptEnd);
    EXPECT_EQ(host.Text(60, 7, 17), CodeRow(" 94.8", "D071N", "D071I"));
    EXPECT_EQ(host.Text(60, 10, 17), CodeRow("103.5", "D074N", "D074I"));
}

// ---------------------------------------------------------------------------
// Channel copy

struct ChannelCopyTest : ListsTest {
    // Fills two entries and sets channels 1, 2 and 4. Channel 3 (index 2) stays erased so that
    // copies to it can be seen.
    void SetUp() override {
        ListsTest::SetUp();
        SetEntry(0, "461.26250");
        SetEntry(1, "146.01000");
        SetChannel(0, 1, 4);
        SetChannel(1, 2, 2);
        SetChannel(3, 2, 9);
    }
    // Two channels match when the frequency number, the select number and all kCodesPerChannel
    // codes are equal.
    bool SameChannel(int a, int b) {
        if (FreqNo(a) != FreqNo(b) || Select(a) != Select(b)) return false;
        for (int k = 0; k < kCodesPerChannel; k++) {
            if (GetCode(a, k) != GetCode(b, k)) return false;
        }
        return true;
    }
};

// The source is the current channel, shown 1-based, and the destination field starts at the same
// number.
TEST_F(ChannelCopyTest, WindowShowsSourceAndDestination) {
    curChannel = 1;
    EXPECT_THROW(ChannelCopy(), ScriptEnd);
    EXPECT_EQ(h.Text(40, 8, 25), "\xC9" + std::string(23, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(40, 9, 25), "\xBA     Channel Copy      \xBA");
    EXPECT_EQ(h.Text(40, 10, 25), "\xC7" + std::string(23, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(40, 11, 25), "\xBA  Ch 2  ----> Ch [ 2]  \xBA");
    EXPECT_EQ(h.Text(40, 12, 25), "\xC8" + std::string(23, '\xCD') + "\xBC");
    EXPECT_TRUE(KeyHelpIs("Space,F2:Up  Enter:Input  Alt:Abort  Esc:Main"));
}

// Space twice moves the destination from 1 to 3, and each Enter copies without closing the window.
// The hook erases channel 3 just before the second Enter, and the second copy restores it. Channel
// 1's codes here are row 0 of DefaultCodeTable.
TEST_F(ChannelCopyTest, CopiesAndStaysOpenForAFurtherCopy) {
    Press(key::Space, key::Space, key::Enter, key::Enter);
    ScriptedHost& host = Hooked();
    // Between the two copies channel 3 is changed behind the window.
    hook.onTake = [&](int n) {
        if (n == 4) SetChannel(2, 0xFF, 0xFF);
    };
    EXPECT_THROW(ChannelCopy(), ScriptEnd);
    EXPECT_TRUE(SameChannel(2, 0));
    EXPECT_EQ(FreqNo(2), 1);
    EXPECT_EQ(Select(2), 4);
    EXPECT_EQ(GetCode(2, 0), DefaultCodeTable[0][0]);
    EXPECT_EQ(GetCode(2, 8), DefaultCodeTable[0][8]);
    EXPECT_EQ(host.Text(40, 11, 25), "\xBA  Ch 1  ----> Ch [ 3]  \xBA");
    // The table behind the window shows the copy.
    EXPECT_EQ(host.Text(5, 9, 9), "461.26250");
    EXPECT_EQ(FreqNo(1), 2);  // channel 2 untouched
}

// Destinations wrap between 1 and 4. A typed number outside that range beeps and copies nothing.
// Enter with the destination equal to the source does nothing. Esc while typing leaves the window
// open.
TEST_F(ChannelCopyTest, DestinationKeys) {
    struct Case {
        const char* name;
        int source;  // curChannel
        std::function<void(ProgramTest&)> keys;
        int copiedTo;  // -1: nothing copied
        int beeps;
    } cases[] = {
        {"Space on 4 gives 1", 3, [](ProgramTest& t) { t.Press(key::Space, key::Enter); }, 0, 0},
        {"Shift+F2 on 1 gives 4", 0, [](ProgramTest& t) { t.Press(key::ShiftF(2), key::Enter); }, 3, 0},
        {"F2 steps up", 0, [](ProgramTest& t) { t.Press(key::F(2), key::Enter); }, 1, 0},
        {"typed destination", 0,
         [](ProgramTest& t) {
             t.Type("3");
             t.Press(key::Enter);
         },
         2, 0},
        {"typed 5 beeps and copies nothing", 0,
         [](ProgramTest& t) {
             t.Press(key::Space);
             t.Type("5");
             t.Press(key::Enter);
         },
         -1, 1},
        {"typed 0 beeps", 0,
         [](ProgramTest& t) {
             t.Type("0");
             t.Press(key::Enter);
         },
         -1, 1},
        {"Enter on the source itself does nothing", 1, [](ProgramTest& t) { t.Press(key::Enter); }, -1, 0},
        {"Esc after typing only ends the typing", 0,
         [](ProgramTest& t) {
             t.Type("2");
             t.Press(key::Esc);
         },
         -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        curChannel = static_cast<uint8_t>(c.source);
        uint8_t before[kWorkSize];
        // The snapshot lets every channel except the copy target be checked byte for byte.
        std::memcpy(before, WorkImage, kWorkSize);
        const int beepsBefore = h.beeps;
        c.keys(*this);
        EXPECT_THROW(ChannelCopy(), ScriptEnd);  // the window is still open
        EXPECT_EQ(h.beeps - beepsBefore, c.beeps);
        for (int ch = 0; ch < kChannels; ch++) {
            if (ch == c.copiedTo) {
                EXPECT_TRUE(SameChannel(ch, c.source)) << "channel " << ch + 1;
            } else {
                // Each channel's codes take 16 bytes starting at kChCodes + 16 * ch.
                EXPECT_EQ(std::memcmp(WorkImage + kChCodes + 16 * ch, before + kChCodes + 16 * ch, 16), 0);
                EXPECT_EQ(FreqNo(ch), before[kChFreqNo + 2 * ch]) << "channel " << ch + 1;
                EXPECT_EQ(Select(ch), before[kChCodeSelect + 2 * ch]) << "channel " << ch + 1;
            }
        }
        h.script.clear();
    }
}

// Space makes the destination 2. The typed 5 is refused with a single beep and the field still
// shows 2.
TEST_F(ChannelCopyTest, RefusedNumberKeepsTheDestination) {
    Press(key::Space);
    Type("5");
    Press(key::Enter);
    EXPECT_THROW(ChannelCopy(), ScriptEnd);
    EXPECT_EQ(h.beeps, 1);
    EXPECT_EQ(h.Text(59, 11, 2), " 2");
}

// Esc with no typing in progress closes the window, frees slots 12 and 13 and copies nothing. In
// the second half Esc only ends the typing of 3, then Alt closes the window, and channel 3 stays
// erased.
TEST_F(ChannelCopyTest, EscAsFirstKeyCloses) {
    Press(key::Space, key::Esc);
    ChannelCopy();
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_EQ(FreqNo(1), 2);
    EXPECT_EQ(h.Text(40, 11, 25), std::string(25, ' '));
    EXPECT_FALSE(SlotOccupied(12));
    EXPECT_FALSE(SlotOccupied(13));

    SetUp();
    Type("3");
    Press(key::Esc);
    h.Tap(kFlagAlt);
    ChannelCopy();
    EXPECT_EQ(lastKey, KeyAlt);
    EXPECT_EQ(FreqNo(2), 0xFF);
}

// F3 while typing asks to leave the program and Enter confirms. exitRequested is set, lastKey
// becomes KeyEsc, the window closes and nothing is copied.
TEST_F(ChannelCopyTest, ConfirmedExitWhileTypingCloses) {
    Type("3");
    Press(key::F(3), key::Enter);  // "Return to Dos !" confirmed
    ChannelCopy();
    EXPECT_EQ(exitRequested, 1);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_FALSE(SlotOccupied(12));
    EXPECT_EQ(FreqNo(2), 0xFF);
}

}  // namespace
