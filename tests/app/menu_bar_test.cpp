#include <cstring>

#include "app/menu_bar.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "support/program_fixture.h"

namespace {

struct MenuBarTest : ProgramTest {
    void SetUp() override {
        ProgramTest::SetUp();
        factoryMode = 0;
        memoryMapMode = 0;
        ResetMenuBar();
        SaveScreen(0);  // the base screen the menus are drawn over
        FillAttrs(0, colDisplayBack);
        FillChars(0, 0);
        DrawMenuBar(0);
        ShowScreen(0);
        SaveScreen(0);
    }
    // Runs the menu bar on the script; the menus keep their place between
    // visits, so each test starts from File, New.
    void Run() {
        Press(key::Esc);
        RunMenuBar();
    }
    // What the last menu drawing showed: the picture that Esc left.
    std::string Line(int row) { return h.Row(row); }
};

TEST_F(MenuBarTest, FileMenuDrawing) {
    h.script.clear();
    Press(key::Home);  // ignored, keeps the menu open
    Press(key::Esc);
    RunMenuBar();
    EXPECT_EQ(h.Text(0, 0, 8), "\xB3 File \xB3");
    EXPECT_EQ(h.Text(0, 1, 14), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(h.Text(0, 2, 14), "\xB3 New        \xB3");
    EXPECT_EQ(h.Text(0, 5, 14), "\xB3 save As    \xB3");
    EXPECT_EQ(h.Text(0, 7, 14), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
    EXPECT_EQ(h.Text(0, 11, 14), "\xB3 eXit (=F3) \xB3");
    EXPECT_EQ(h.Text(0, 12, 14), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(h.Attr(2, 2), colHighlight);  // the bar on New
    EXPECT_EQ(h.Attr(11, 2), colHighlight);
    EXPECT_EQ(h.Attr(12, 2), colMenu);
    EXPECT_EQ(h.Attr(7, 5), (colMenu & 0xF0) | colHotLetter);  // A of save As
    EXPECT_EQ(h.Attr(14, 5), colShadow);
    EXPECT_EQ(h.Attr(1, 13), colShadow);
    EXPECT_EQ(h.Text(2, 24, 46), "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
    EXPECT_EQ(lastKey, KeyEsc);
}

TEST_F(MenuBarTest, LeftAndRightWrapAcrossTheFiveMenus) {
    Press(key::Left);  // File -> F1=Help
    Press(key::Esc);
    RunMenuBar();
    EXPECT_EQ(h.Text(68, 0, 11), "\xB3 F1=Help \xB3");
    EXPECT_EQ(h.Text(62, 2, 17), "\xB3 General help  \xB3");
    Press(key::Right);  // F1=Help -> File
    Press(key::Right, key::Right, key::Right);
    Press(key::Esc);
    RunMenuBar();
    EXPECT_EQ(h.Text(21, 0, 9), "\xB3 Setup \xB3");
    EXPECT_EQ(h.Text(21, 4, 22), "\xB3 Help path          \xB3");
    h.Tap(kFlagAlt);
    RunMenuBar();
    EXPECT_EQ(lastKey, KeyAlt);
}

TEST_F(MenuBarTest, UpAndDownWrapInsideAMenu) {
    Press(key::Up);  // New -> eXit
    Press(key::Esc);
    RunMenuBar();
    EXPECT_EQ(h.Attr(3, 11), colHighlight);
    EXPECT_EQ(helpItem, 9);
    Press(key::Down);  // eXit -> New
    Press(key::Esc);
    RunMenuBar();
    EXPECT_EQ(h.Attr(3, 2), colHighlight);
    EXPECT_EQ(helpContext, 10);
    EXPECT_EQ(helpItem, 2);
}

TEST_F(MenuBarTest, ProgramMenuFollowsTheServiceWords) {
    struct Case {
        uint8_t vexil, hexvue;
        int memoryRow, bottomRow;
    } cases[] = {{0, 0, 0, 5}, {1, 0, 0, 7}, {0, 1, 5, 6}, {1, 1, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vexil " << int(c.vexil) << " hexvue " << int(c.hexvue));
        factoryMode = c.vexil;
        memoryMapMode = c.hexvue;
        Press(key::Right, key::Right);  // File -> Program
        // Hot letters of the service items; a service screen that opens is
        // closed again with Alt.
        WorkImage[kRadioType2 + 1] = 'A';
        for (char hot : std::string("FAM")) {
            Type(std::string(1, hot));
            if (hot == 'M' ? c.hexvue : c.vexil) h.Tap(kFlagAlt);
        }
        Press(key::Esc);
        RunMenuBar();
        EXPECT_EQ(h.Text(12, 4, 27), "\xB3 Test mode               \xB3");
        EXPECT_EQ(h.Text(12, c.bottomRow, 1), "\xC0");
        if (c.vexil) {
            EXPECT_EQ(h.Text(12, 5, 27), "\xB3 rF frequency table      \xB3");
            EXPECT_EQ(h.Text(12, 6, 27), "\xB3 rAdio function          \xB3");
        }
        if (c.memoryRow) {
            EXPECT_EQ(h.Text(12, c.memoryRow, 27), "\xB3 Memory map              \xB3");
        }
        // F, A and M choose their item only when it exists.
        int chosenRow = c.hexvue ? c.memoryRow : c.vexil ? 6 : 2;
        EXPECT_EQ(h.Attr(14, chosenRow), colHighlight);
        Press(key::Left, key::Left);  // back to File for the next case
        Press(key::Esc);
        RunMenuBar();
    }
}

TEST_F(MenuBarTest, ExitConfirmation) {
    struct Case {
        KeyEvent answer;
        int exits;
        bool menuStaysOpen;
    } cases[] = {{key::Enter, 1, false}, {key::Char('c'), 0, true}, {key::Esc, 0, false}};
    for (const Case& c : cases) {
        exitRequested = 0;
        Press(key::Char('x'));
        Press(c.answer);
        if (c.menuStaysOpen) Press(key::Esc);
        RunMenuBar();
        EXPECT_EQ(exitRequested, c.exits);
        EXPECT_EQ(lastKey, KeyEsc);
        EXPECT_EQ(hotKeyBusy, 0);
        EXPECT_TRUE(h.script.empty());
    }
}

TEST_F(MenuBarTest, HotLettersSAndAInFile) {
    // S saves at once under the current name: the confirmation comes up.
    std::strcpy(currentFileName, "VCP58E.810");
    std::memset(dataPath, 0, sizeof dataPath);
    std::strcpy(dataPath, "Q:\\NOWHERE");  // an unmapped drive: the path box answers
    Press(key::Char('s'), key::Enter, key::Esc);
    RunMenuBar();
    EXPECT_EQ(helpItem, 4);  // Save(=F4) is the current item
    EXPECT_TRUE(h.script.empty());
    // A starts save As with the drive and path entry.
    Press(key::Char('a'));
    UntilScriptEnds([] { RunMenuBar(); });
    EXPECT_EQ(h.Text(14, 5, 18), "    Drive & Path :");
}

TEST_F(MenuBarTest, GoToDosRunsTheShellAndGoesBackToTheMainScreen) {
    Press(key::Char('g'));
    RunMenuBar();
    EXPECT_EQ(h.shells, 1);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_EQ(h.Text(20, 2, 40), "\xBA    Type EXIT to return to VCP-58E    \xBA");
    EXPECT_EQ(h.Attr(0, 10), 0x07);
}

}  // namespace
