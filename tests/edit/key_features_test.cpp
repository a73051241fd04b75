/*
 * Tests StepCyclic, the key-assignment window and the optional-feature window. Each test queues
 * keys, runs the editor and then checks the work-image bytes, the screen text and attributes, the
 * beep count and the help context. A run that is still waiting for a key when the queued keys are
 * used up ends with ScriptEnd, so its window is still drawn when the checks run. Esc or Alt close
 * the window instead, so those runs return normally. featureRow is global and survives between
 * openings, so tests set it before they run the editor.
 */
#include "edit/key_features.h"

#include <cstdio>
#include <functional>
#include <string>

#include "core/radio_image.h"
#include "support/program_fixture.h"

namespace {

// SetUp gives each test a cleared image with new data 0 and feature row 0. Table-driven tests call
// SetUp again for every case so that no bytes, screen contents or queued keys carry over from the
// case before.
struct KeyFeaturesTest : ProgramTest {
    void SetUp() override {
        ProgramTest::SetUp();
        ClearRadioImage();
        SetNewData(0);
        // featureRow is kept between openings of the window, as RowIsKeptBetweenOpenings shows, so
        // it is reset here to keep one test's row from leaking into the next.
        featureRow = 0;
    }

    // The five option bytes: time-out, pre-alert, rekey, reset, squelch.
    void SetOptions(int tot, int pre, int rekey, int reset, int squelch) {
        WorkImage[kTotTime] = static_cast<uint8_t>(tot);
        WorkImage[kTotPreAlert] = static_cast<uint8_t>(pre);
        WorkImage[kTotRekeyTime] = static_cast<uint8_t>(rekey);
        WorkImage[kTotResetTime] = static_cast<uint8_t>(reset);
        WorkImage[kSquelchLevel] = static_cast<uint8_t>(squelch);
    }
    // Reads every byte from kTotTime through kSquelchLevel, space separated, so a freshly
    // defaulted image reads "2 11 0 0 5".
    std::string Options() {
        std::string s;
        // The loop relies on the five option bytes lying in order between these two offsets.
        for (int off = kTotTime; off <= kSquelchLevel; off++) {
            if (!s.empty()) s += ' ';
            s += std::to_string(WorkImage[off]);
        }
        return s;
    }
    // The bracketed value and unit of feature row r (screen row 11 + r).
    std::string Shown(int r) { return h.Text(46, 11 + r, 6); }
    // Compares the whole 80-column row: two blanks, the help text, then blank padding.
    bool KeyHelpIs(const std::string& text) { return h.Row(24) == "  " + text + std::string(78 - text.size(), ' '); }
};

// ---------------------------------------------------------------------------
// StepCyclic

TEST(StepCyclicTest, StepsWithWrapAround) {
    // The key goes into lastKey and the other fields are StepCyclic's arguments. In the empty
    // cases F2 from 0xFF gives 2 and Shift+F2 gives 9, while Enter just returns the replacement,
    // 1.
    struct Case {
        int16_t key;
        int value, maximum, minimum, replacement, empty;
        int want;
    } cases[] = {
        {KeyF2, 4, 9, 1, 1, 0xFF, 5},
        {KeyF2, 9, 9, 1, 1, 0xFF, 1},
        {KeyShiftF2, 4, 9, 1, 1, 0xFF, 3},
        {KeyShiftF2, 1, 9, 1, 1, 0xFF, 9},
        {KeyF2, 0xFF, 9, 1, 1, 0xFF, 2},
        {KeyShiftF2, 0xFF, 9, 1, 1, 0xFF, 9},
        {KeyEnter, 0xFF, 9, 1, 1, 0xFF, 1},
        {KeyEnter, 7, 9, 1, 1, 0xFF, 7},
        // Foreign values outside the limits step by one like any other;
        // only the limit itself wraps round.
        {KeyF2, 20, 10, 0, 2, 0xFF, 21},
        {KeyShiftF2, 20, 10, 0, 2, 0xFF, 19},
        {KeyF2, 0, 9, 1, 1, 0xFF, 1},
        {KeyShiftF2, 0, 9, 1, 1, 0xFF, -1},
        {KeyF2, 0xFE, 3, 0, 0, 0xFF, 0xFF},
    };
    // The results are ints and are not masked to a byte: 0 stepped down gives -1, and 0xFE stepped
    // up gives 0xFF.
    for (const Case& c : cases) {
        // StepCyclic takes its direction from the global lastKey rather than from a parameter, so
        // lastKey is set before each call.
        lastKey = c.key;
        EXPECT_EQ(StepCyclic(c.value, c.maximum, c.minimum, c.replacement, c.empty), c.want)
            << "key " << c.key << " value " << c.value;
    }
}

// ---------------------------------------------------------------------------
// Key Assignment

TEST_F(KeyFeaturesTest, KeyAssignmentWindow) {
    // 0xFF marks the byte as empty.
    WorkImage[kMoniKey] = 0xFF;  // an erased image
    EXPECT_THROW(EditKeyAssignment(), ScriptEnd);
    EXPECT_EQ(h.Text(20, 8, 36), "\xC9" + std::string(34, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(20, 9, 36), "\xBA          Key Assignment          \xBA");
    EXPECT_EQ(h.Text(20, 10, 36), "\xC7" + std::string(34, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(20, 11, 36), "\xBA  Moni key  : [Off              ] \xBA");
    EXPECT_EQ(h.Text(20, 12, 36), "\xC8" + std::string(34, '\xCD') + "\xBC");
    // The value field is highlighted from column 24 through 53. The shadow starts one row below
    // the bottom edge, shifted one column right.
    EXPECT_EQ(h.Attr(24, 11), colHighlight);
    EXPECT_EQ(h.Attr(53, 11), colHighlight);
    EXPECT_EQ(h.Attr(54, 11), colWindow);
    EXPECT_EQ(h.Attr(21, 13), colShadow);
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main"));
    // This window reports help context 120 with item 12.
    EXPECT_EQ(helpContext, 120);
    EXPECT_EQ(helpItem, 12);
    EXPECT_EQ(WorkImage[kMoniKey], 0xFF);  // shown as Off, not written
}

// The moni key cycles through the settings 0 to 3 and wraps at both ends. An erased byte stepped
// with F2 lands on 1. Keys that are not stepping keys leave the byte alone.
TEST_F(KeyFeaturesTest, MoniKeySteps) {
    struct Case {
        const char* name;
        uint8_t before;
        KeyEvent key;
        uint8_t after;
        const char* shown;
    } cases[] = {
        {"F2 from SQ Off Momentary gives Off", 3, key::F(2), 0, "Off              "},
        {"Shift+F2 from Off gives SQ Off Momentary", 0, key::ShiftF(2), 3, "SQ Off Momentary "},
        {"F2 from erased gives Monitor Momentary", 0xFF, key::F(2), 1, "Monitor Momentary"},
        {"Space steps up", 1, key::Space, 2, "Monitor Lock     "},
        {"other keys change nothing", 2, key::Down, 2, "Monitor Lock     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TEST_F runs SetUp only once per test, so each case resets the image, the screen and the
        // queued keys itself.
        SetUp();
        WorkImage[kMoniKey] = c.before;
        Press(c.key);
        EXPECT_THROW(EditKeyAssignment(), ScriptEnd);
        EXPECT_EQ(WorkImage[kMoniKey], c.after);
        // The value name is padded with blanks to 17 characters starting at column 36.
        EXPECT_EQ(h.Text(36, 11, 17), c.shown);
    }
}

// F2 changes the value first, and then Esc or Alt closes the window. The editor returns normally,
// the screen beneath comes back and slot 40 is left free.
TEST_F(KeyFeaturesTest, KeyAssignmentClosesOnEscOrAlt) {
    for (bool alt : {false, true}) {
        SetUp();
        Press(key::F(2));
        if (alt) {
            // Alt is sent as a tap of the Alt flag rather than as a queued key.
            h.Tap(kFlagAlt);
        } else {
            Press(key::Esc);
        }
        // No EXPECT_THROW here, because the closing key ends the editor before the queued keys run
        // out.
        EditKeyAssignment();
        EXPECT_EQ(lastKey, alt ? KeyAlt : KeyEsc);
        EXPECT_EQ(h.Text(20, 11, 36), std::string(36, ' '));  // the screen under it is back
        EXPECT_FALSE(SlotOccupied(40));
    }
}

// ---------------------------------------------------------------------------
// Optional Feature

TEST_F(KeyFeaturesTest, ErasedImageGetsItsDefaultsWhenShown) {
    ClearRadioImage();
    // Opening an erased image writes the defaults. Time-out is counted in 30 s units (2 shows 60
    // s) and pre-alert in 5 s units (11 shows 55 s). Rekey and reset of 0 show Off.
    EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
    EXPECT_EQ(Options(), "2 11 0 0 5");
    EXPECT_EQ(h.Text(20, 8, 37), "\xC9" + std::string(35, '\xCD') + "\xBB");
    EXPECT_EQ(h.Text(20, 9, 37), "\xBA          Optional Feature         \xBA");
    EXPECT_EQ(h.Text(20, 10, 37), "\xC7" + std::string(35, '\xC4') + "\xB6");
    EXPECT_EQ(h.Text(20, 11, 37), "\xBA  Time out timer (tot) : [ 60]s    \xBA");
    EXPECT_EQ(h.Text(20, 12, 37), "\xBA  tot Pre-alert        : [ 55]s    \xBA");
    EXPECT_EQ(h.Text(20, 13, 37), "\xBA  tOt rekey time       : [Off]     \xBA");
    EXPECT_EQ(h.Text(20, 14, 37), "\xBA  tot rEset time       : [Off]     \xBA");
    EXPECT_EQ(h.Text(20, 15, 37), "\xBA  Squelch level        : [5]       \xBA");
    EXPECT_EQ(h.Text(20, 16, 37), "\xC8" + std::string(35, '\xCD') + "\xBC");
    // On the selected row the hot letter keeps the highlight background and takes the hot-letter
    // foreground.
    EXPECT_EQ(h.Attr(23, 11), (colHighlight & 0xF0) | (colHotLetter & 0x0F));  // hot T on the selected row
    EXPECT_EQ(h.Attr(42, 11), colHighlight);
    EXPECT_EQ(h.Attr(24, 12), colWindow);
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Enter:Input  Space,F2:Up  Alt:Abort  Esc:Main"));
    EXPECT_EQ(helpContext, 121);
    EXPECT_EQ(helpItem, 13);
}

// Squelch tops out at 9. A stored 12 is written back as 9 when the window is drawn.
TEST_F(KeyFeaturesTest, SquelchAboveNineIsClipped) {
    SetOptions(1, 0, 0, 0, 12);
    EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
    EXPECT_EQ(WorkImage[kSquelchLevel], 9);
    EXPECT_EQ(h.Text(46, 15, 3), "[9]");
}

// With the time-out at Off (0), rows 1 to 3 show *** and refuse changes. Space, Shift+F2 and the
// typed 3 each beep, giving three beeps. Enter still moves from row 2 to row 3, and the key help
// drops Enter and Space.
TEST_F(KeyFeaturesTest, TimerOffLocksTheDependentRows) {
    SetOptions(0, 0, 0, 0, 5);
    featureRow = 2;
    const int beepsBefore = h.beeps;
    Press(key::Space, key::ShiftF(2));
    Type("3");
    Press(key::Enter);  // moves on without a value
    EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
    EXPECT_EQ(h.beeps - beepsBefore, 3);
    EXPECT_EQ(Options(), "0 0 0 0 5");
    EXPECT_EQ(featureRow, 3);
    EXPECT_EQ(Shown(0), "[Off] ");
    EXPECT_EQ(Shown(1), "[***] ");
    EXPECT_EQ(Shown(2), "[***] ");
    EXPECT_EQ(Shown(3), "[***] ");
    // Column 47 on screen row 14 is inside the value of row 3.
    EXPECT_EQ(h.Attr(47, 14), colHighlight);  // the locked value is marked
    EXPECT_TRUE(KeyHelpIs("Arrows:Move  Alt:Abort  Esc:Main"));
}

// Space on row 0 steps the time-out from Off to 1 (30 s). The dependent rows still hold 0 but now
// show Off instead of ***.
TEST_F(KeyFeaturesTest, SwitchingTheTimerOnShowsOff) {
    SetOptions(0, 0, 0, 0, 5);
    Press(key::Space);
    EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
    EXPECT_EQ(Options(), "1 0 0 0 5");
    EXPECT_EQ(Shown(0), "[ 30]s");
    EXPECT_EQ(Shown(1), "[Off] ");
    EXPECT_EQ(Shown(2), "[Off] ");
    EXPECT_EQ(Shown(3), "[Off] ");
}

// Ranges traced by these cases: time-out 0 to 10, pre-alert 0 to 50, rekey 0 to 60, reset 0 to 15
// and squelch 0 to 9, each wrapping at both ends. Whenever the time-out reaches 0, rows 1 to 3 are
// cleared to 0 as well, for example "1 3 4 5 6" becomes "0 0 0 0 6".
TEST_F(KeyFeaturesTest, Stepping) {
    struct Case {
        const char* name;
        int row;
        std::function<void(ProgramTest&)> keys;
        const char* before;
        const char* after;
    } cases[] = {
        {"time-out down from 30 s reaches Off and clears", 0, [](ProgramTest& t) { t.Press(key::ShiftF(2)); },
         "1 3 4 5 6", "0 0 0 0 6"},
        {"time-out down from Off gives 300 s", 0, [](ProgramTest& t) { t.Press(key::ShiftF(2)); }, "0 0 0 0 6",
         "10 0 0 0 6"},
        {"time-out up from 300 s wraps to Off", 0, [](ProgramTest& t) { t.Press(key::F(2)); }, "10 3 4 5 6",
         "0 0 0 0 6"},
        {"pre-alert wraps 50 to 0", 1, [](ProgramTest& t) { t.Press(key::Space); }, "2 50 0 0 5", "2 0 0 0 5"},
        {"rekey wraps 0 to 60", 2, [](ProgramTest& t) { t.Press(key::ShiftF(2)); }, "2 11 0 0 5", "2 11 60 0 5"},
        {"reset wraps 15 to 0", 3, [](ProgramTest& t) { t.Press(key::F(2)); }, "2 11 0 15 5", "2 11 0 0 5"},
        {"squelch wraps 9 to 0", 4, [](ProgramTest& t) { t.Press(key::Space); }, "2 11 0 0 9", "2 11 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int v[5];
        std::sscanf(c.before, "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        SetOptions(v[0], v[1], v[2], v[3], v[4]);
        // featureRow is a byte, hence the cast.
        featureRow = static_cast<uint8_t>(c.row);
        c.keys(*this);
        EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
        EXPECT_EQ(Options(), c.after);
        // Stepping keys leave the selected row where it was.
        EXPECT_EQ(featureRow, c.row);
    }
}

// Typed seconds are divided by the row's unit and truncated, then clamped with a beep. For the
// time-out, 45 gives 1 and 100 gives 3, while 10 is raised to 1 and 999 is cut to 10, each with a
// beep. For the pre-alert, 12 gives 2 and 3 is raised to 1 with a beep. A time-out of 0, or text
// with no digits, switches the timer off and clears the dependent rows.
TEST_F(KeyFeaturesTest, TypedValues) {
    struct Case {
        int row;
        const char* typed;
        const char* before;
        const char* after;
        int beeps;
        const char* shown;  // the row after the window moved on
    } cases[] = {
        {0, "45", "2 11 0 0 5", "1 11 0 0 5", 0, "[ 30]s"},
        {0, "10", "2 11 0 0 5", "1 11 0 0 5", 1, "[ 30]s"},
        {0, "999", "2 11 0 0 5", "10 11 0 0 5", 1, "[300]s"},
        {0, "100", "2 11 0 0 5", "3 11 0 0 5", 0, "[ 90]s"},
        {0, "0", "2 11 4 5 5", "0 0 0 0 5", 0, "[Off] "},
        {0, ".", "2 11 4 5 5", "0 0 0 0 5", 0, "[Off] "},  // no digits is 0
        {1, "3", "2 11 0 0 5", "2 1 0 0 5", 1, "[  5]s"},
        {1, "251", "2 11 0 0 5", "2 50 0 0 5", 1, "[250]s"},
        {1, "12", "2 11 0 0 5", "2 2 0 0 5", 0, "[ 10]s"},
        {2, "61", "2 11 0 0 5", "2 11 60 0 5", 1, "[ 60]s"},
        {2, "0", "2 11 7 0 5", "2 11 0 0 5", 0, "[Off] "},
        {3, "16", "2 11 0 0 5", "2 11 0 15 5", 1, "[ 15]s"},
        {4, "7", "2 11 0 0 5", "2 11 0 0 7", 0, "[7]   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
        SetUp();
        int v[5];
        std::sscanf(c.before, "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        SetOptions(v[0], v[1], v[2], v[3], v[4]);
        featureRow = static_cast<uint8_t>(c.row);
        const int beepsBefore = h.beeps;
        Type(c.typed);
        Press(key::Enter);
        EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
        EXPECT_EQ(Options(), c.after);
        EXPECT_EQ(h.beeps - beepsBefore, c.beeps);
        // Enter after typing stores the value and moves to the next row, with row 4 wrapping to 0.
        EXPECT_EQ(featureRow, (c.row + 1) % 5);
        EXPECT_EQ(h.Text(46, 11 + c.row, 6), c.shown);
    }
}

// Ctrl+F10 leaves the field without storing anything and the row stays 0. In the second half Esc
// closes the whole window, again without storing the typed 90.
TEST_F(KeyFeaturesTest, LeavingAFieldWithoutEnterDropsTheText) {
    SetOptions(2, 11, 0, 0, 5);
    Type("90");
    Press(key::CtrlF(10));  // the field editor gives the old text back
    EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
    EXPECT_EQ(Options(), "2 11 0 0 5");
    EXPECT_EQ(featureRow, 0);
    EXPECT_EQ(Shown(0), "[ 60]s");

    SetUp();
    Type("90");
    Press(key::Esc);
    // Esc ends the editor, so no ScriptEnd is expected.
    EditOptionalFeatures();
    EXPECT_EQ(Options(), "2 11 0 0 5");
}

// Up and Down wrap over the five rows. Hot letters pick a row regardless of case: T is 0, P is 1,
// O is 2, E is 3 and S is 4. The help item follows the row as 13 plus the row number.
TEST_F(KeyFeaturesTest, RowMoves) {
    struct Case {
        const char* name;
        int from;
        std::function<void(ProgramTest&)> keys;
        int to;
    } cases[] = {
        {"Up from 0 wraps to 4", 0, [](ProgramTest& t) { t.Press(key::Up); }, 4},
        {"Down from 4 wraps to 0", 4, [](ProgramTest& t) { t.Press(key::Down); }, 0},
        {"Enter without typing moves on", 1, [](ProgramTest& t) { t.Press(key::Enter); }, 2},
        {"hot letter E", 0, [](ProgramTest& t) { t.Type("e"); }, 3},
        {"hot letter O", 4, [](ProgramTest& t) { t.Type("O"); }, 2},
        {"hot letter P", 4, [](ProgramTest& t) { t.Type("p"); }, 1},
        {"hot letter S", 0, [](ProgramTest& t) { t.Type("s"); }, 4},
        {"hot letter T", 3, [](ProgramTest& t) { t.Type("t"); }, 0},
        {"Left and Right do nothing", 2, [](ProgramTest& t) { t.Press(key::Left, key::Right); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        featureRow = static_cast<uint8_t>(c.from);
        c.keys(*this);
        EXPECT_THROW(EditOptionalFeatures(), ScriptEnd);
        EXPECT_EQ(featureRow, c.to);
        // Column 30 lies inside the row's label, so its highlight shows where the bar now sits.
        EXPECT_EQ(h.Attr(30, 11 + c.to), colHighlight);
        EXPECT_EQ(helpItem, 13 + c.to);
    }
}

// The first opening moves to row 2 and closes with Esc, freeing slot 42. The second opening starts
// on row 2, so F2 steps the rekey time from 0 to 1.
TEST_F(KeyFeaturesTest, RowIsKeptBetweenOpenings) {
    Press(key::Down, key::Down, key::Esc);
    EditOptionalFeatures();
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_FALSE(SlotOccupied(42));
    EXPECT_EQ(h.Text(20, 11, 37), std::string(37, ' '));

    Press(key::F(2));  // steps the rekey time of row 2
    h.Tap(kFlagAlt);
    EditOptionalFeatures();
    EXPECT_EQ(lastKey, KeyAlt);
    EXPECT_EQ(featureRow, 2);
    EXPECT_EQ(WorkImage[kTotRekeyTime], 1);
}

}  // namespace
