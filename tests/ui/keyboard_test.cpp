/*
 * Checks how ReadKey turns scripted key events and modifier flags into lastKey and lastChar. It
 * also covers the Shift, Alt and Ctrl press-and-release reports, WaitAnyKey, the global function
 * keys and their screen bookkeeping, the key help line on row 24 and the clock. Events and flags
 * are queued on the harness h before the read that consumes them. Next wraps one ReadKey so that
 * EXPECT_READ can compare both results together. The last two tests cover KeyHelpForTerminal,
 * which names F12 where Alt would appear when no lone Alt can arrive.
 */
#include "support/program_fixture.h"

namespace {

struct KeyboardTest : ProgramTest {
    struct Read {
        int16_t key;
        uint16_t ch;
    };
    // ReadKey reports only through the globals lastKey and lastChar, so Next copies them into one
    // pair for each read.
    Read Next() {
        ReadKey();
        return {lastKey, lastChar};
    }
};

// The do-while wrapper makes the macro a single statement and gives r its own scope, so a test can
// use it many times.
#define EXPECT_READ(wantKey, wantChar) \
    do {                               \
        Read r = Next();               \
        EXPECT_EQ(r.key, wantKey);     \
        EXPECT_EQ(r.ch, wantChar);     \
    } while (0)

// Each case presses one event and checks its decoding. Cursor keys give char 0, and letters come
// back in upper case. F2 and Space both give KeyF2 but with different chars. Keypad keys carrying
// a digit or a point count as KeyDigit or KeyDot, not by their cursor scan code.
TEST_F(KeyboardTest, PlainKeysDecodeByScanCode) {
    struct Case {
        KeyEvent k;
        int16_t key;
        uint16_t ch;
    } cases[] = {
        {key::Esc, KeyEsc, 27},
        {key::F(1 + 1), KeyF2, 0x3C},
        {key::Space, KeyF2, 0x20},
        {key::Enter, KeyEnter, 13},
        {key::Tab, KeyTab, 9},
        {key::ShiftTab, KeyShiftTab, 0},
        {key::Up, KeyUp, 0},
        {key::Down, KeyDown, 0},
        {key::Left, KeyLeft, 0},
        {key::Right, KeyRight, 0},
        {key::PgUp, KeyPgUp, 0},
        {key::PgDn, KeyPgDn, 0},
        {key::Home, KeyHome, 0},
        {key::End, KeyEnd, 0},
        {key::Ins, KeyIns, 0},
        {key::Del, KeyDel, 0},
        {{'7', scan::Home}, KeyDigit, '7'},  // keypad 7 with Num Lock
        {{'8', scan::Up}, KeyDigit, '8'},
        {{'0', scan::Ins}, KeyDigit, '0'},
        {{'.', scan::Del}, KeyDot, '.'},  // keypad point with Num Lock
        {key::Char('.'), KeyDot, '.'},
        {key::Char('y'), KeyY, 'Y'},
        {key::Char('O'), KeyO, 'O'},
        {key::Char('z'), KeyLetter, 'Z'},
        {key::Char(','), KeyOther, ','},
        {key::Backspace, KeyOther, 8},
        {key::Char('5'), KeyDigit, '5'},
        {key::F(10), 10, 0},
        {key::ShiftF(3), KeyShiftF(3), 0},
        {key::CtrlF(10), KeyCtrlF(10), 0},
        {key::AltF(7), KeyAltF(7), 0},
    };
    for (const Case& c : cases) {
        // The scan code and character are traced in hex, so a failing case can be found in the
        // table.
        SCOPED_TRACE(testing::Message() << "scan " << std::hex << int(c.k.scan) << " ch " << int(c.k.ch));
        Press(c.k);
        EXPECT_READ(c.key, c.ch);
    }
}

// A lone Alt tap reads as KeyAlt. When Alt is held while F1 arrives, the first read gives
// KeyAltF(1) and the read after it still gives KeyAlt.
TEST_F(KeyboardTest, AltAloneAndAltWithAKey) {
    h.Tap(kFlagAlt);
    EXPECT_READ(KeyAlt, 0);
    h.Flags(kFlagAlt);
    Press(key::AltF(1));
    h.Flags(0);
    EXPECT_READ(KeyAltF(1), 0);
    EXPECT_READ(KeyAlt, 0);
}

// Shift held over two keys gives KeyShift before them and again after the release. Shifted Space
// reads as KeyShiftF2 with char ' ', and modifierState is 0 at the end.
TEST_F(KeyboardTest, ShiftGivesKeyShiftOnPressAndRelease) {
    h.Flags(kFlagLeftShift);
    Press({'A', 0x1E});
    Press({' ', scan::Space});
    h.Flags(0);
    EXPECT_READ(KeyShift, 0);
    EXPECT_READ(KeyA, 'A');
    EXPECT_READ(KeyShiftF2, ' ');
    EXPECT_READ(KeyShift, 0);
    EXPECT_EQ(modifierState, 0);
}

// While Ctrl is held the Ctrl+F10 is held back. The first read gives only KeyCtrl, leaves slots 8
// and 9 free and the text under untouched, and the next read gives KeyCtrlF(10).
TEST_F(KeyboardTest, CtrlHoldsKeysBackUntilItIsReleased) {
    PutTextDirect(0, 5, "under");
    h.Flags(kFlagCtrl);
    Press(key::CtrlF(10));
    h.Flags(0);
    EXPECT_READ(KeyCtrl, 0);
    EXPECT_FALSE(SlotOccupied(8));
    EXPECT_FALSE(SlotOccupied(9));
    EXPECT_EQ(h.Text(0, 5, 5), "under");
    EXPECT_READ(KeyCtrlF(10), 0);
}

// A plain key ends the wait and is consumed, leaving lastChar 0. An Alt tap also ends it, but the
// x typed after the tap stays queued.
TEST_F(KeyboardTest, WaitAnyKeyEndsOnAKeyOrAModifierPressedAndReleased) {
    Press(key::Char('q'));
    WaitAnyKey();
    EXPECT_TRUE(h.script.empty());
    EXPECT_EQ(lastChar, 0);

    h.Tap(kFlagAlt);
    Press(key::Char('x'));
    WaitAnyKey();
    ASSERT_EQ(h.script.size(), 1u);  // the key stays for the next reader
    EXPECT_EQ(modifierState, 0);
    h.script.clear();

    // A key typed while a modifier is held ends the wait; that modifier is
    // then not reported on its own.
    h.Flags(kFlagAlt);
    Press(key::Char('x'));
    h.Flags(0);
    Press(key::Enter);
    WaitAnyKey();
    // A nonzero modifierState after the wait marks the Alt that was held, so the next read skips
    // it, returns Enter, and resets the state to 0.
    EXPECT_EQ(modifierState, 10);
    EXPECT_READ(KeyEnter, 13);
    EXPECT_EQ(modifierState, 0);
}

// F3 opens an exit question. Cancelling with 'c' gives KeyHandled and restores the help context
// and item, both busy flags, slot 7 and the screen. Esc also cancels but reports KeyEsc. Enter
// sets exitRequested and also reports KeyEsc.
TEST_F(KeyboardTest, GlobalKeysRunTheirActionWithBookkeeping) {
    helpContext = 122;
    helpItem = 18;
    PutTextDirect(0, 10, "main screen");
    Press(key::F(3), key::Char('c'));  // "Return to Dos !", Cancel
    ReadKey();
    EXPECT_EQ(lastKey, KeyHandled);
    EXPECT_EQ(exitRequested, 0);
    EXPECT_EQ(helpContext, 122);
    EXPECT_EQ(helpItem, 18);
    EXPECT_EQ(hotKeyBusy, 0);
    EXPECT_EQ(activeHotKey, 0);
    EXPECT_FALSE(SlotOccupied(7));
    EXPECT_EQ(h.Text(0, 10, 11), "main screen");  // the screen under the action is back

    Press(key::F(3), key::Esc);
    ReadKey();
    EXPECT_EQ(lastKey, KeyEsc);
    Press(key::F(3), key::Enter);
    ReadKey();
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_EQ(exitRequested, 1);
}

// With hotKeyBusy set, F3 and F5 come back as plain codes 3 and 5. F1 is still handled while
// activeHotKey is 1.
TEST_F(KeyboardTest, InsideAnActionOnlyF1IsGlobal) {
    hotKeyBusy = 1;
    Press(key::F(3));
    EXPECT_READ(3, 0);
    activeHotKey = 4;
    Press(key::F(5));
    EXPECT_READ(5, 0);
    activeHotKey = 1;  // F1 inside the help viewer
    Press(key::F(1));
    EXPECT_READ(KeyHandled, 0);
}

// The normal help text starts two columns in on row 24, and colBorderInfo reaches column 79. After
// right Shift is read, RedrawKeyHelp shows the shifted text with the "S+" prefix, drawn in
// colHotLetter over the border background.
TEST_F(KeyboardTest, KeyHelpFollowsShift) {
    SaveScreen(4);
    DrawKeyHelp(4, "Arrows:Move  Alt:Menu", "F3:Ch Copy");
    ShowScreen(4);
    EXPECT_EQ(h.Text(0, 24, 23), "  Arrows:Move  Alt:Menu");
    EXPECT_EQ(h.Attr(79, 24), colBorderInfo);
    h.Flags(kFlagRightShift);
    ReadKey();
    ASSERT_EQ(lastKey, KeyShift);
    SaveScreen(4);
    RedrawKeyHelp(4);
    ShowScreen(4);
    EXPECT_EQ(h.Text(0, 24, 14), "S+F3:Ch Copy  ");
    EXPECT_EQ(h.Attr(0, 24), (colBorderInfo & 0xF0) | colHotLetter);
}

// The clock takes 20 cells from column 30 of row 23, with the date month first. The colon between
// hours and minutes shows on odd seconds and is blank on even ones.
TEST_F(KeyboardTest, ClockBlinksItsColonOnceASecond) {
    struct Case {
        LocalTime t;
        const char* text;
    } cases[] = {
        {{1997, 12, 1, 14, 5, 7}, "[ 12/01/1997 14:05 ]"},
        {{1997, 12, 1, 14, 5, 8}, "[ 12/01/1997 14 05 ]"},
        {{2026, 1, 31, 23, 59, 1}, "[ 01/31/2026 23:59 ]"},
        {{2026, 2, 1, 0, 0, 3}, "[ 02/01/2026 00:00 ]"},
    };
    for (const Case& c : cases) {
        h.now = c.t;
        ShowClock(0);
        EXPECT_EQ(h.Text(30, 23, 20), c.text);
    }
}

}  // namespace

namespace {

// With a lone Alt available, the text is returned unchanged. Otherwise only the key name "Alt"
// before a colon becomes F12, so "Salt" stays. The result never exceeds kKeyHelpWidth or the
// input's own length.
TEST(KeyHelpForTerminal, NamesF12WhereNoLoneAltArrivesAndKeepsWithinTheRow) {
    const struct {
        const char* text;
        const char* legacy;
    } cases[] = {
        {"Arrows:Move  Alt:Menu", "Arrows:Move  F12:Menu"},
        {"Enter:Input  Alt:Abort  Esc:Main", "Enter:Input  F12:Abort  Esc:Main"},
        {"", ""},
        {"Salt:Pepper", "Salt:Pepper"},  // only the key name itself
        // The longest lines give a space of one double gap for the longer name.
        {"\x18,\x19:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main",
         "\x18,\x19:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  F12:Abort  Esc:Main"},
        {"<-,->:Move \x18:Up \x19:Down Enter:Input Space,F2:Tx On/Off Alt:Abort Esc:Main",
         "<-,->:Move \x18:Up \x19:Down Enter:Input Space,F2:Tx On/Off F12:Abort Esc:Main"},
        {"Arrows:Move  Enter:Input  Space,F2:Up  Alt:Abort  Esc:Main  1234567890123456789",
         "Arrows:Move  Enter:Input  Space,F2:Up  F12:Abort  Esc:Main 1234567890123456789"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyHelpForTerminal(c.text, true), c.text);
        std::string legacy = KeyHelpForTerminal(c.text, false);
        EXPECT_EQ(legacy, c.legacy);
        EXPECT_LE(legacy.size(), std::max(kKeyHelpWidth, std::string(c.text).size()));
    }
}

// h.loneAlt false stands for a legacy terminal, so the drawn line names F12. Setting it true again
// and calling RedrawKeyHelp shows Alt, so the choice is made at each drawing.
TEST_F(ProgramTest, KeyHelpLineNamesF12OnALegacyTerminal) {
    h.loneAlt = false;
    SaveScreen(0);
    DrawKeyHelp(0, "Arrows:Move  Alt:Menu", "");
    ShowScreen(0);
    EXPECT_EQ(h.Text(2, 24, 22), "Arrows:Move  F12:Menu ");
    h.loneAlt = true;
    SaveScreen(0);
    RedrawKeyHelp(0);
    ShowScreen(0);
    EXPECT_EQ(h.Text(2, 24, 22), "Arrows:Move  Alt:Menu ");
}

}  // namespace
