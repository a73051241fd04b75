/*
 * Drives the help viewer through a scripted host. The fixture writes a help file, keys are queued
 * with Press before the call that reads them, and screen cells are then read back at fixed columns
 * and rows. Loading is checked for how bytes become topics and lines, and for each result code.
 * The full-screen viewer, the small topic window and the index pages are checked for what shows
 * after a given key sequence. Many tests call SetUp again for each case so that help starts fresh,
 * and HelpUntilScriptEnds lets the script run out while help waits, so the screen can be read
 * mid-help.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "help_fixture.h"
#include "support/child_process.h"
#include "support/special_files.h"

namespace {

struct HelpViewerTest : HelpTest {
    // Text of the highlighted index entry, "" when none is.
    std::string Selected() {
        // Index entries sit on rows 9 to 16 from column 24. An entry counts as selected only by
        // its colour, so the first row drawn in colHighlight is taken, trimmed of trailing blanks.
        for (int r = 9; r <= 16; r++) {
            if (h.Attr(24, r) == colHighlight) return Trim(h.Text(24, r, 33));
        }
        return "";
    }
    // Compares exactly the title's width from the given cell, so text after it on the same row
    // does not matter.
    bool TitleIs(int col, int row, const std::string& t) { return h.Text(col, row, int(t.size())) == t; }
    // F1 pressed with the keys given after it; the script then runs out
    // while help waits, and the screen shows where help stands.
    void HelpUntilScriptEnds() { EXPECT_THROW(PressF1(), ScriptEnd); }
};

// Text before the first NUL belongs to no topic. The first title runs past 40 characters, the
// second topic holds a lone CR inside a line, and the 0x1A byte ends the file so the topic after
// it is never counted.
TEST_F(HelpViewerTest, TheFileIsReadAsTextAndCutIntoTopics) {
    std::string file = "notes before the first topic\r\n";
    file += HelpTopicBytes("A title that runs on past its forty characters", 45);
    file += std::string(1, '\0') + "Second\r\na\rb\r\nlast\r\n";
    file += HelpTopicBytes("Third", 30);
    file += "\x1A" + HelpTopicBytes("After the end of the file", 2);
    ASSERT_EQ(Load(file), 0);

    // Three topics only: the one behind 0x1A is not among them.
    ASSERT_EQ(helpTopicCount, 3);
    // A title that is too long is cut to its first 40 characters, not rejected.
    EXPECT_STREQ(helpTopics[0].title, "A title that runs on past its forty char");
    EXPECT_EQ(std::strlen(helpTopics[0].title), 40u);
    // 45 text lines and the separators after text lines 20 and 40.
    EXPECT_EQ(helpTopics[0].lineCount, 47);
    // HelpTextLines counts text lines only, so 47 display lines minus the two separators gives 45.
    EXPECT_EQ(HelpTextLines(0), 45);
    EXPECT_EQ(helpTopics[1].lineCount, 2);
    // Topics from 2 on keep no room for separators.
    EXPECT_EQ(helpTopics[2].lineCount, 30);
    EXPECT_EQ(HelpTextLines(2), 30);

    HelpLine line;
    // Lines are numbered from 0, so index 44 is the 45th and last line, and index 45 is out of
    // range.
    ASSERT_TRUE(FindHelpLine(0, 44, &line));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(helpBuffer) + line.start, line.length), "line 45");
    EXPECT_FALSE(FindHelpLine(0, 45, &line));
    // CR LF became LF; a lone CR stays.
    ASSERT_TRUE(FindHelpLine(1, 0, &line));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(helpBuffer) + line.start, line.length), "a\rb");
}

// Two limits are checked: at most 120 topics are kept, and only the first 64000 bytes of the file
// are read.
TEST_F(HelpViewerTest, TopicsAndBytesBeyondTheLimitsAreDropped) {
    ASSERT_EQ(Load(HelpFileBytes(130)), 0);
    // Of 130 topics the last 10 are dropped, and the kept ones keep their own titles, 119 being
    // the last.
    EXPECT_EQ(helpTopicCount, 120);
    EXPECT_STREQ(helpTopics[119].title, "Topic 119");

    // A topic that starts past the first 64000 bytes is not read.
    std::string big = HelpTopicBytes("Long", 0) + std::string(64100, 'x') + "\r\n" + HelpTopicBytes("Late", 1);
    // The 64100 x's push the second topic's NUL past byte 64000, so only the first topic remains,
    // and its line of x's, cut off at the limit, is not counted.
    ASSERT_EQ(Load(big), 0);
    EXPECT_EQ(helpDataSize, 64000u);
    EXPECT_EQ(helpTopicCount, 1);
    EXPECT_EQ(helpTopics[0].lineCount, 0);
}

// These are the result codes of LoadHelpFile as the cases fix them: 3 when the file is absent, 4
// when it holds no topic, 0 on success. Later checks give 2 for a missing drive folder and 1
// without the help buffer.
TEST_F(HelpViewerTest, LoadResults) {
    struct Case {
        const char* name;
        bool write;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        {"missing", false, "", 3},
        {"empty", true, "", 4},
        {"only the end mark", true, "\x1A more", 4},
        {"a topic", true, HelpFileBytes(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no help file, so a file left by the case before cannot be found.
        std::remove((HelpDir() + "/VCP58E.HLP").c_str());
        if (c.write) WriteHelpFile(c.bytes);
        // Every nonzero result waits for a key after its message, so one Enter is queued. On
        // success it stays unused and is cleared below.
        Press(key::Enter);  // the wait after the message
        EXPECT_EQ(LoadHelpFile(), c.result);
        // The message is looked for on row 11 and must show exactly when the load failed.
        bool shown = h.Row(11).find("Help file not found. Press any key.") != std::string::npos;
        EXPECT_EQ(shown, c.result != 0);
        std::memset(h.video, 0, sizeof h.video);
        h.script.clear();
    }

    // Names are matched without regard to case.
    std::remove((HelpDir() + "/VCP58E.HLP").c_str());
    // The upper-case folder is removed so that only the lower-case and mixed-case names remain to
    // be matched.
    rmdir(HelpDir().c_str());
    mkdir((home.path + "/A/vcp58e").c_str(), 0755);
    std::ofstream(home.path + "/A/vcp58e/Vcp58e.hlp", std::ios::binary) << HelpFileBytes(2);
    EXPECT_EQ(LoadHelpFile(), 0);
    EXPECT_EQ(helpTopicCount, 2);

    // A drive whose folder is gone (a stick pulled out) is a disk error.
    setenv("VCP58E_DRIVE_A", (home.path + "/stick").c_str(), 1);
    // VCP58E_DRIVE_A points drive A at a folder that does not exist. The load reports 2 with the
    // disk message and leaves diskErrorCode at 0.
    Press(key::Enter);
    EXPECT_EQ(LoadHelpFile(), 2);
    EXPECT_NE(h.Row(11).find("Disk not inserted. Press any key."), std::string::npos);
    EXPECT_EQ(diskErrorCode, 0);
    unsetenv("VCP58E_DRIVE_A");

    // With helpBufferMissing set, the result is 1 and no message waits for a key.
    helpBufferMissing = 1;
    EXPECT_EQ(LoadHelpFile(), 1);
}

TEST_F(HelpViewerTest, FullScreenViewerPagesThroughTopicZero) {
    ASSERT_EQ(Load(HelpFileBytes(2, {{0, HelpTopicBytes("General Help", 45)}})), 0);
    helpNeedsLoad = 0;
    // Each separator is 76 columns wide: 39 characters up to the closing bracket, then 37 dashes.
    const std::string dashes(76 - 39, '-');
    const std::string sep1 = "----------------------------------< 1 >" + dashes;
    const std::string sep2 = "----------------------------------< 2 >" + dashes;
    const std::string first = "\x18,\x19:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
    const std::string middle = "\x18,\x19:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
    const std::string last = "\x18,\x19:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main";
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::string row2, row22, keyHelp;
    };
    const std::vector<KeyEvent> down21(21, key::Down);
    const Case cases[] = {
        {"opened", {}, "line 1", sep1, first},
        {"PgDn", {key::PgDn}, "line 21", sep2, middle},
        {"21 times Down", down21, "line 21", sep2, middle},
        {"PgDn twice", {key::PgDn, key::PgDn}, "line 41", "", last},
        {"End", {key::End}, "line 41", "", last},
        {"Down at the last page", {key::End, key::Down}, "line 41", "", last},
        {"PgUp inside a page", {key::PgDn, key::Down, key::Down, key::PgUp}, "line 21", sep2, middle},
        {"PgUp at a page start", {key::End, key::PgUp}, "line 21", sep2, middle},
        {"Up onto a separator", {key::PgDn, key::Up}, sep1, "line 40", middle},
        {"Up at the top", {key::Up}, "line 1", sep1, first},
        {"Home", {key::PgDn, key::Home}, "line 1", sep1, first},
    };
    // Esc leaves the viewer's last page on screen (ViewerExits shows it is not restored), so rows
    // 2, 22 and 24 can still be read after ViewHelpTopic returns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activeHotKey = 1;
        for (KeyEvent k : c.keys) Press(k);
        Press(key::Esc);
        ViewHelpTopic(0);
        EXPECT_EQ(lastKey, KeyEsc);
        EXPECT_TRUE(TitleIs(4, 1, "< General Help >"));
        EXPECT_EQ(Trim(h.Text(2, 2, 76)), c.row2);
        EXPECT_EQ(Trim(h.Text(2, 22, 76)), c.row22);
        EXPECT_EQ(Trim(h.Text(2, 24, 78)), c.keyHelp);
        EXPECT_FALSE(SlotOccupied(kSlotHelpViewer));
    }
}

TEST_F(HelpViewerTest, ScrollingByLinesMatchesTheRedrawnPage) {
    ASSERT_EQ(Load(HelpFileBytes(2, {{0, HelpTopicBytes("General Help", 45)}})), 0);
    activeHotKey = 1;
    auto textArea = [&] {
        std::string s;
        for (int r = 2; r <= 22; r++) s += h.Text(2, r, 76) + "|";
        return s;
    };
    for (int i = 0; i < 30; i++) Press(key::Down);
    for (int i = 0; i < 4; i++) Press(key::Up);
    Press(key::Esc);
    ViewHelpTopic(0);
    std::string scrolled = textArea();
    // display line 26 at the top, drawn whole
    SaveScreen(90);
    DrawHelpViewer(90, 0, 26);
    ShowScreen(90);
    EXPECT_EQ(scrolled, textArea());
}

// Each way out is checked for the key it leaves in lastKey, for whether the cells under the viewer
// come back, and for both viewer slots being freed. Esc gives KeyEsc and leaves the viewer on
// screen, Alt restores with KeyAlt, and F1 restores with KeyHandled.
TEST_F(HelpViewerTest, ViewerExits) {
    ASSERT_EQ(Load(HelpFileBytes(2, {{1, HelpTopicBytes("Keyboard Help", 5)}})), 0);
    struct Case {
        const char* name;
        KeyEvent key;
        bool alt;
        int16_t lastKey;
        bool restored;
    };
    const Case cases[] = {
        {"Esc", key::Esc, false, KeyEsc, false},
        {"Alt", key::Esc, true, KeyAlt, true},
        {"F1", key::F(1), false, KeyHandled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(h.video, 0, sizeof h.video);
        PutTextDirect(0, 5, "underneath");
        activeHotKey = 1;
        // Alt arrives as a tap of kFlagAlt rather than as a queued key event.
        if (c.alt)
            h.Tap(kFlagAlt);
        else
            Press(c.key);
        ViewHelpTopic(1);
        EXPECT_EQ(lastKey, c.lastKey);
        EXPECT_EQ(h.Text(0, 5, 10) == "underneath", c.restored);
        EXPECT_FALSE(SlotOccupied(kSlotHelpViewer));
        EXPECT_FALSE(SlotOccupied(kSlotHelpViewer + 1));
    }
    // A short topic has the short key help.
    Press(key::Esc);
    // A 5-line topic fits one page, so its key help names no paging keys.
    ViewHelpTopic(1);
    EXPECT_EQ(Trim(h.Text(2, 24, 78)), "\x18,\x19:Move  F5:Print  Alt:Abort  Esc:Main");
}

// Topic 12 opened from context 120 shows in the small window. Each further F1 climbs one index
// level with the entry it came from selected, and at the General Index a fourth F1 stays where it
// is.
TEST_F(HelpViewerTest, F1ClimbsFromKeyAssignmentToTheGeneralIndex) {
    ASSERT_EQ(Load(HelpFileBytes(44, {{12, HelpTopicBytes("Moni Key", 3, "moni")}})), 0);
    helpNeedsLoad = 1;  // loaded by the first F1 itself
    struct Case {
        int presses;
        std::string title;
        std::string selected;
    };
    const Case cases[] = {
        {0, "< Moni Key >", ""},
        {1, "< Key Assignment Index >", "Moni Key"},
        {2, "< Edit Index >", "Key Assignment"},
        {3, "< General Index >", "Edit"},
        {4, "< General Index >", "Edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        // SetUp runs again for each case so help starts unloaded and closed, and the first F1 then
        // does the load.
        SetUp();
        helpContext = 120;
        helpItem = 12;
        for (int i = 0; i < c.presses; i++) Press(key::F(1));
        HelpUntilScriptEnds();
        // With no extra F1 the topic itself shows: its title at column 5 of row 8 and its first
        // line on row 9.
        if (c.presses == 0) {
            EXPECT_TRUE(TitleIs(5, 8, c.title));
            EXPECT_EQ(Trim(h.Text(4, 9, 69)), "moni 1");
        } else {
            EXPECT_TRUE(TitleIs(24, 8, c.title));
            EXPECT_EQ(Selected(), c.selected);
        }
    }
}

// Context 13 opens an index, and two Downs then Enter lead to the Test Mode Index. Its ten entries
// show eight at a time in rows 9 to 16, and column 58 holds 0x1E on row 9 when entries lie above
// and 0x1F on row 16 when entries lie below.
TEST_F(HelpViewerTest, IndexPagesLeadDownAndBackUp) {
    ASSERT_EQ(Load(HelpFileBytes(44)), 0);
    helpContext = 13;
    helpItem = 1000;
    Press(key::Down, key::Down, key::Enter);
    HelpUntilScriptEnds();
    EXPECT_TRUE(TitleIs(24, 8, "< Test Mode Index >"));
    EXPECT_EQ(Selected(), "Frequency Channel");
    EXPECT_EQ(h.Char(58, 9), ' ');
    EXPECT_EQ(h.Char(58, 16), 0x1F);  // ten entries, eight shown

    SetUp();
    helpContext = 13;
    helpItem = 1000;
    // End selects the last entry and scrolls the list so that it sits on row 16, and the two marks
    // swap.
    Press(key::Down, key::Down, key::Enter, key::End);
    HelpUntilScriptEnds();
    EXPECT_EQ(Selected(), "Print Tuning Data");
    EXPECT_EQ(h.Attr(24, 16), colHighlight);
    EXPECT_EQ(h.Char(58, 9), 0x1E);
    EXPECT_EQ(h.Char(58, 16), ' ');

    // Enter on a topic opens it; F1 there comes back with its entry
    // selected, the list showing its last eight entries.
    SetUp();
    // From context 132 the index opens directly, End and Enter open topic 32, and F1 from there
    // returns to the index with that entry still selected on the last row.
    helpContext = 132;
    helpItem = 1000;
    Press(key::End, key::Enter);
    HelpUntilScriptEnds();
    EXPECT_TRUE(TitleIs(5, 8, "< Topic 32 >"));
    SetUp();
    helpContext = 132;
    helpItem = 1000;
    Press(key::End, key::Enter, key::F(1));
    HelpUntilScriptEnds();
    EXPECT_TRUE(TitleIs(24, 8, "< Test Mode Index >"));
    EXPECT_EQ(Selected(), "Print Tuning Data");
    EXPECT_EQ(h.Attr(24, 16), colHighlight);

    // The parent of the second display colour page is the first one.
    SetUp();
    helpContext = 1410;
    helpItem = 1000;
    Press(key::F(1));
    HelpUntilScriptEnds();
    EXPECT_TRUE(TitleIs(24, 8, "< Display Color Index >"));
    EXPECT_EQ(Selected(), "Color Color");
}

TEST_F(HelpViewerTest, SmallTopicWindowScrolls) {
    ASSERT_EQ(Load(HelpFileBytes(44, {{13, HelpTopicBytes("Short", 4)}, {14, HelpTopicBytes("Long", 10)}})), 0);
    struct Case {
        const char* name;
        int topic;
        std::vector<KeyEvent> keys;
        std::string row9;
        uint8_t up, down;
    };
    const Case cases[] = {
        {"short, End", 13, {key::End}, "line 1", ' ', ' '},
        {"short, Down", 13, {key::Down, key::Space}, "line 1", ' ', ' '},
        {"long, opened", 14, {}, "line 1", ' ', 0x1F},
        {"long, Down", 14, {key::Down}, "line 2", 0x1E, 0x1F},
        {"long, End", 14, {key::End}, "line 5", 0x1E, ' '},
        {"long, End then Down", 14, {key::End, key::F(2)}, "line 5", 0x1E, ' '},
        {"long, Up", 14, {key::End, key::Up, key::ShiftF(2)}, "line 3", 0x1E, 0x1F},
        {"long, Home", 14, {key::End, key::Home}, "line 1", ' ', 0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Context 121 with the topic number as helpItem opens that topic straight in the small
        // window.
        helpContext = 121;
        helpItem = static_cast<int16_t>(c.topic);
        for (KeyEvent k : c.keys) Press(k);
        HelpUntilScriptEnds();
        EXPECT_EQ(Trim(h.Text(4, 9, 69)), c.row9);
        EXPECT_EQ(h.Char(75, 9), c.up);
        EXPECT_EQ(h.Char(75, 14), c.down);
    }
}

// Whichever key leaves help, helpContext and helpItem come back as F1 found them, activeHotKey
// ends at 0 and the screen of F1 returns. Only lastKey differs: KeyEsc for Esc and KeyHandled for
// Alt.
TEST_F(HelpViewerTest, EscReturnsToTheMainScreenAltToTheScreenOfF1) {
    ASSERT_EQ(Load(HelpFileBytes(44)), 0);
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt" : "Esc");
        SetUp();
        PutTextDirect(0, 10, "the screen of F1");
        helpContext = 120;
        helpItem = 12;
        if (alt)
            h.Tap(kFlagAlt);
        else
            Press(key::Esc);
        PressF1();
        EXPECT_EQ(lastKey, alt ? KeyHandled : KeyEsc);
        EXPECT_EQ(helpContext, 120);
        EXPECT_EQ(helpItem, 12);
        EXPECT_EQ(activeHotKey, 0);
        EXPECT_EQ(h.Text(0, 10, 16), "the screen of F1");
        // No help slot stays occupied, the load slot included.
        for (int level : {kSlotHelpIndex, kSlotHelpIndex + 1, kSlotHelpViewer, kSlotHelpViewer + 1, kSlotHelpLoad})
            EXPECT_FALSE(SlotOccupied(level)) << level;
    }
}

// F1 with no file shows the message with two beeps, restores the screen, keeps helpNeedsLoad at 1
// and uses up the queued key. Once the file exists, the next F1 loads it and opens topic 3 from
// context 10.
TEST_F(HelpViewerTest, AMissingFileIsTriedAgainOnTheNextF1) {
    helpContext = 10;
    helpItem = 3;
    PutTextDirect(0, 10, "the screen of F1");
    Press(key::Enter);  // the key after the message
    PressF1();
    EXPECT_EQ(helpNeedsLoad, 1);
    EXPECT_EQ(h.beeps, 2);
    EXPECT_EQ(lastKey, KeyHandled);
    EXPECT_EQ(h.Text(0, 10, 16), "the screen of F1");
    EXPECT_TRUE(h.script.empty());

    WriteHelpFile(HelpFileBytes(44, {{3, HelpTopicBytes("Load", 2, "how to load")}}));
    HelpUntilScriptEnds();
    EXPECT_EQ(helpNeedsLoad, 0);
    EXPECT_TRUE(TitleIs(5, 8, "< Load >"));
    EXPECT_EQ(Trim(h.Text(4, 9, 69)), "how to load 1");
}

TEST_F(HelpViewerTest, HelpMenuOpensTheViewerAndF1TheHelpIndex) {
    ASSERT_EQ(Load(HelpFileBytes(44, {{1, HelpTopicBytes("Keyboard Help", 30, "key")}})), 0);
    helpContext = 15;
    helpItem = 45;
    Press(key::F(1));
    HelpUntilScriptEnds();
    EXPECT_TRUE(TitleIs(24, 8, "< Help Index >"));
    EXPECT_EQ(Selected(), "Keyboard Help");

    // Enter opens the viewer again; Esc there ends help altogether.
    SetUp();
    helpContext = 15;
    helpItem = 45;
    Press(key::F(1), key::Enter, key::Esc);
    PressF1();
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_EQ(helpContext, 15);
    EXPECT_EQ(helpItem, 45);
    for (int level : {kSlotHelpIndex, kSlotHelpIndex + 1, kSlotHelpViewer, kSlotHelpViewer + 1})
        EXPECT_FALSE(SlotOccupied(level)) << level;
}

// With helpBufferMissing set, F1 returns KeyHandled without a beep or any drawing.
TEST_F(HelpViewerTest, WithoutTheHelpBufferF1DoesNothing) {
    helpBufferMissing = 1;
    PutTextDirect(0, 10, "unchanged");
    PressF1();
    EXPECT_EQ(lastKey, KeyHandled);
    EXPECT_EQ(h.beeps, 0);
    // Row 10 is compared in full, 9 + 71 = 80 columns, so any stray cell fails the test.
    EXPECT_EQ(h.Row(10), "unchanged" + std::string(71, ' '));
}

// Each kind of special file standing at the help file's path must load as not found, result 3,
// with the not-found message on row 11.
TEST_F(HelpViewerTest, SpecialFilesInPlaceOfTheHelpFileAreNotFound) {
    std::string folder = home.path + "/A/VCP58E";
    std::filesystem::create_directories(folder);
    SpecialFiles special;
    for (int kind = 0; kind < SpecialFiles::kKinds; kind++) {
        SCOPED_TRACE(SpecialFiles::kNames[kind]);
        special.Make(kind, folder + "/VCP58E.HLP");
        Responsive([&] {
            Press(key::Enter);
            EXPECT_EQ(LoadHelpFile(), 3);
            EXPECT_NE(h.Row(11).find("Help file not found. Press any key."), std::string::npos) << h.Row(11);
        });
    }
}

}  // namespace
