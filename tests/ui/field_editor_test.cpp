/*
 * Drives EditField with scripted keys and checks the edited text, the returned value and lastKey.
 * Each test queues its keys first with Type and Press, then calls Edit, which runs the editor
 * until a key ends it. The editor returns the text length on Enter or Ctrl+F10, the cursor
 * position on F9 or F2, and -1 when the first key is handed back unused. The table test re-runs
 * SetUp and clears the script for each case, so keys left over from one case never reach the next.
 */
#include <cstring>

#include "support/program_fixture.h"
#include "ui/field_editor.h"

namespace {

struct FieldEditorTest : ProgramTest {
    char text[64] = {};
    int result = 0;

    // Zeroing all 64 bytes before the copy leaves every byte past the start text NUL, whatever an
    // earlier case left there; start must fit in 63 characters.
    void Edit(int type, int width, const char* start) {
        std::memset(text, 0, sizeof text);
        std::strcpy(text, start);
        // Column 10, row 5 and attribute 0x7F are the values that the screen and attribute checks
        // in the last test compare against.
        result = EditField(10, 5, 0x7F, width, type, text);
    }
};

TEST_F(FieldEditorTest, TypedTextAndResults) {
    struct Case {
        const char* name;
        int type, width;
        const char* start;
        const char* keys;  // typed, then Enter
        const char* text;
        int result;
    } cases[] = {
        {"first key clears", kFieldNumber, 9, "12", "7", "7", 1},
        {"frequency with a point", kFieldNumber, 9, "", "146.52", "146.52", 6},
        {"second point ignored", kFieldNumber, 9, "", "146.5.2", "146.52", 6},
        {"point as first key is not for a number field", kFieldNumber, 9, "5", ".1", "5", -1},
        {"DQT code", kFieldCode, 5, "", "D023N", "D023N", 5},
        {"DQT refuses 8", kFieldCode, 5, "", "D8", "D", 1},
        {"DQT position 4 refuses digits", kFieldCode, 5, "", "D0234I", "D023I", 5},
        {"QT tone", kFieldCode, 5, "", "88.5", "88.5", 4},
        {"zero starts nothing in a code field", kFieldCode, 5, "94.8", "0", "94.8", -1},
        {"zero after the start", kFieldCode, 5, "", "100.0", "100.0", 5},
        {"point starts a small number but is not stored", kFieldSmallNumber, 3, "300", ".45", "45", 2},
        {"upper alphanumerics", kFieldUpperAlnum, 2, "", "a!", "A", 1},
        {"file name refuses point and blank", kFieldFileName, 8, "", "my file.x", "MYFILEX", 7},
        {"file name at most 8", kFieldFileName, 8, "", "abcdefghij", "ABCDEFGH", 8},
        {"path keeps the old text", kFieldPath, 28, "A:\\VCP58E", "B", "B:\\VCP58E", 9},
        {"point only at the start of a path", kFieldPath, 28, "", "C:\\A.B", "C:\\AB", 5},
    };
    // Each case queues its keys before Edit, because the editor takes them from the script while
    // it runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Type(c.keys);
        Press(key::Enter);
        Edit(c.type, c.width, c.start);
        // With -1 the first key was handed back, so lastKey holds that key and not Enter.
        if (c.result != -1) {
            EXPECT_EQ(lastKey, KeyEnter);
        }
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(result, c.result);
        // Keys the editor never consumed are dropped here, such as the '1' and the Enter that
        // follow a handed-back point.
        h.script.clear();
    }
}

// A point typed inside a number drops everything from the cursor on. After "146" and Left the
// cursor is on the 6, the point replaces it, and the text becomes "14." with length 3.
TEST_F(FieldEditorTest, PointAfterLeftDropsTheRest) {
    Type("146");
    Press(key::Left);
    Type(".");
    Press(key::Enter);
    Edit(kFieldNumber, 9, "");
    EXPECT_STREQ(text, "14.");
    EXPECT_EQ(result, 3);

    // The dropped digits leave the screen too: what is seen is the value.
    SetUp();
    // Three Lefts from the end of "14675" put the cursor on the 6 again, so the digits 6, 7 and 5
    // all go.
    Type("14675");
    Press(key::Left, key::Left, key::Left);
    Type(".");
    Press(key::Enter);
    Edit(kFieldNumber, 9, "");
    EXPECT_STREQ(text, "14.");
    EXPECT_EQ(h.Text(10, 5, 9), "14.      ");
}

// In a path field Right as the first key keeps the old text. Two Rights pass "A:", so X overwrites
// the backslash.
TEST_F(FieldEditorTest, RightAsFirstKeyInAPathMovesTheCursor) {
    Press(key::Right, key::Right);
    Type("X");
    Press(key::Enter);
    Edit(kFieldPath, 28, "A:\\DATA");
    EXPECT_STREQ(text, "A:XDATA");
}

// A first key that the editor does not take ends it at once: the result is -1, the text is
// unchanged and the key stays in lastKey.
TEST_F(FieldEditorTest, FirstKeyNotForTheEditorIsHandedBack) {
    Press(key::Up);
    Edit(kFieldNumber, 9, "146.52");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(lastKey, KeyUp);
    EXPECT_STREQ(text, "146.52");

    // With listKeysPass set to 1, Space arrives as KeyF2 and is also handed back.
    listKeysPass = 1;
    Press(key::Space);
    Edit(kFieldNumber, 1, "3");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(lastKey, KeyF2);
}

// Trace: Del removes the "1" and keeps "2345" with the cursor at 0. Right moves it to 1, and
// Backspace removes the "2", giving "345".
TEST_F(FieldEditorTest, DeleteAndBackspace) {
    Press(key::Del);  // starts editing and keeps the text
    Press(key::Right);
    Press(key::Backspace);
    Press(key::Enter);
    Edit(kFieldNumber, 9, "12345");
    EXPECT_STREQ(text, "345");
    EXPECT_EQ(result, 3);
}

// After Ins, Right, Ins the 9 goes in as an insertion at position 1, so "123" becomes "1923"
// without a beep.
TEST_F(FieldEditorTest, InsertModeOpensAGapAndBeepsWhenItCannot) {
    Press(key::Ins, key::Right, key::Ins);
    Type("9");
    Press(key::Enter);
    Edit(kFieldNumber, 9, "123");
    EXPECT_STREQ(text, "1923");
    EXPECT_EQ(h.beeps, 0);

    // Insert at the end of the text: one beep, overwrite mode stays.
    Press(key::Ins, key::End, key::Right, key::Right, key::Right, key::Ins);
    Type("7");
    Press(key::Enter);
    Edit(kFieldNumber, 9, "123");
    EXPECT_EQ(h.beeps, 1);
    EXPECT_STREQ(text, "1237");

    // An insertion that fills the field beeps once and ends insert mode.
    h.beeps = 0;
    Press(key::Ins);
    Type("9");
    Press(key::Enter);
    Edit(kFieldNumber, 3, "12");
    EXPECT_EQ(h.beeps, 1);
    EXPECT_STREQ(text, "912");
}

// Ctrl+F10 discards the typed "99" and restores the starting text, so the result is its length, 5.
TEST_F(FieldEditorTest, CtrlF10GivesTheInitialTextBack) {
    Type("99");
    Press(key::CtrlF(10));
    Edit(kFieldNumber, 9, "461.2");
    EXPECT_STREQ(text, "461.2");
    EXPECT_EQ(result, 5);
    EXPECT_EQ(lastKey, KeyCtrlF(10));
}

// 45 ones are typed into a width-40 field, but only 39 are kept, so the text length and the result
// are both 39.
TEST_F(FieldEditorTest, WidthFortyIsEditedAsThirtyNine) {
    Type(std::string(45, '1'));
    Press(key::Enter);
    Edit(kFieldNumber, 40, "");
    EXPECT_EQ(std::strlen(text), 39u);
    EXPECT_EQ(result, 39);
}

// F9 after "ab" returns the cursor position 2, and lastKey is plain 9. F2 after "D" returns 1.
TEST_F(FieldEditorTest, F9AndF2EndWithTheCursorPosition) {
    Type("ab");
    Press(key::F(9));
    Edit(kFieldFileName, 8, "");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(lastKey, 9);

    Type("D");
    Press(key::F(2));
    Edit(kFieldCode, 5, "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastKey, KeyF2);
}

// colInputData and colHighlight get distinct values, so the attributes checked below can be told
// apart from the caller's 0x7F. After Enter, all eight cells keep 0x7F.
TEST_F(FieldEditorTest, ShowsTheFieldWhileEditingAndTheCallersAttributeAfter) {
    colInputData = 0x6F;
    colHighlight = 0x5F;
    Type("AB");
    Press(key::Enter);
    Edit(kFieldFileName, 8, "OLD");
    EXPECT_EQ(h.Text(10, 5, 8), "AB      ");
    EXPECT_EQ(h.Attr(10, 5), 0x7F);
    EXPECT_EQ(h.Attr(17, 5), 0x7F);

    Press(key::Up);
    Edit(kFieldNumber, 4, "12");
    EXPECT_EQ(h.Text(10, 5, 4), "12  ");
    EXPECT_EQ(h.Attr(10, 5), 0x75);  // field background, highlight as foreground
    EXPECT_EQ(h.Attr(13, 5), 0x75);
}

}  // namespace
