/*
 * Tests the Setup screens for the serial port, display colours, display mode and help path on a
 * scripted host. The fixture points VCP58E_COM2 at a file in a temporary home, so a second port
 * exists only after MakeCom2 creates it. It also lays a blank base screen that the menu bar keeps.
 * Each test queues keys, calls one setup routine, and then reads back the stored globals and the
 * drawn screen.
 */
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "app/menu_bar.h"
#include "app/setup_screens.h"
#include "support/program_fixture.h"

namespace {

struct SetupScreensTest : ProgramTest {
    TempDir home;
    void SetUp() override {
        ProgramTest::SetUp();
        setenv("VCP58E_COM2", (home.path + "/com2").c_str(), 1);
        comPort = 0;
        displayMode = 0;
        SetColorDefaults();
        SaveScreen(0);  // the base screen the menu bar keeps
        FillAttrs(0, colDisplayBack);
        FillChars(0, 0);
        ShowScreen(0);
        SaveScreen(0);
    }
    void TearDown() override {
        unsetenv("VCP58E_COM2");
        unsetenv("VCP58E_DRIVE_A");
        ProgramTest::TearDown();
    }
    // An empty file at the VCP58E_COM2 path is enough for COM2 to count as present.
    void MakeCom2() { std::ofstream(home.path + "/com2") << ""; }
};

TEST_F(SetupScreensTest, WithoutCom2ThePortScreenSaysSoAndTakesCom1) {
    comPort = 1;
    // Enter dismisses the error box that explains the fall back to COM1.
    Press(key::Enter);
    SetupComPort();
    EXPECT_EQ(comPort, 0);
    EXPECT_EQ(h.Text(21, 9, 38).find("Error !!") != std::string::npos, true);
    EXPECT_NE(h.Row(10).find("There is no COM2 port."), std::string::npos);
    EXPECT_NE(h.Row(11).find("COM1 port now selected."), std::string::npos);
    EXPECT_NE(h.Row(12).find("Press any key."), std::string::npos);
}

TEST_F(SetupScreensTest, PortWindowKeys) {
    MakeCom2();
    // F10 moves the bar to COM1 but leaves the window open; Enter stores it.
    comPort = 1;
    // F10 alone leaves the window waiting, so the run stops when the script ends and the drawing
    // is checked while the window is still open.
    Press(key::F(10));
    UntilScriptEnds([] { SetupComPort(); });
    EXPECT_EQ(h.Attr(38, 8), colHighlight);
    EXPECT_EQ(h.Text(31, 8, 33), "      [ COM1 ]    [ COM2 ]       ");
    EXPECT_EQ(comPort, 1);
    // The open window's screens are released and a new base screen is saved before the next call.
    ReleaseAllScreens();
    SaveScreen(0);
    Press(key::F(10), key::Enter);
    SetupComPort();
    EXPECT_EQ(comPort, 0);
    EXPECT_EQ(lastKey, KeyEsc);

    // Typing 2 stores COM2 at once.
    Press(key::Char('2'));
    SetupComPort();
    EXPECT_EQ(comPort, 1);
    // Esc keeps the port.
    Press(key::Right, key::Esc);
    SetupComPort();
    EXPECT_EQ(comPort, 1);
}

TEST_F(SetupScreensTest, ColourKeysChangeTheSelectedRole) {
    // The cases show the keys. Space raises the background nibble, wrapping 0x7F to 0x0F. Shift F2
    // lowers it, wrapping 0x0F to 0x7F. Tab raises the foreground nibble, wrapping 0x1F to 0x10,
    // and Shift Tab lowers it. G jumps to role 5, Down steps to the next role, and Up from role 0
    // wraps to role 7.
    struct Case {
        std::vector<KeyEvent> keys;
        int role;
        uint8_t before, after;
    } cases[] = {
        {{key::Space}, 0, 0x1F, 0x2F},
        {{key::ShiftF(2)}, 0, 0x0F, 0x7F},
        {{key::Tab}, 0, 0x1F, 0x10},
        {{key::ShiftTab}, 0, 0x10, 0x1F},
        {{key::Char('g'), key::Space}, 5, 0x4E, 0x5E},
        {{key::Down, key::Down, key::Space}, 2, 0x5F, 0x6F},
        {{key::Up, key::Space}, 7, 0x7F, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role);
        // Defaults are restored for each case, so roles changed by earlier cases do not reach this
        // one.
        SetColorDefaults();
        colorRecord[c.role] = c.before;
        for (KeyEvent k : c.keys) Press(k);
        Press(key::Esc);
        // The screen saved here is shown again after SetupColors, restoring what the colour window
        // covered.
        SaveScreen(61);
        SetupColors();
        ShowScreen(61);
        EXPECT_EQ(colorRecord[c.role], c.after);
    }
}

TEST_F(SetupScreensTest, GeneralMessageColourIsErrorAndWarningAlike) {
    Press(key::Char('g'), key::Space, key::Esc);
    SaveScreen(61);
    SetupColors();
    ShowScreen(61);
    // Both roles take the general message colour: 0x4E with its background stepped once gives
    // 0x5E.
    EXPECT_EQ(colError, 0x5E);
    EXPECT_EQ(colWarning, 0x5E);
}

TEST_F(SetupScreensTest, ColourScreenShowsEveryRoleInItsColours) {
    Press(key::Space);
    SaveScreen(61);
    UntilScriptEnds([] { SetupColors(); });
    EXPECT_EQ(h.Text(25, 5, 40), "          Setup Display Color           ");
    EXPECT_EQ(h.Text(55, 7, 9), "Green    ");
    EXPECT_EQ(h.Attr(55, 7), 0x2F);
    EXPECT_EQ(h.Text(55, 8, 9), "Brown    ");
    EXPECT_EQ(h.Attr(55, 8), 0x6F);
    EXPECT_EQ(h.Attr(27, 7), colHighlight);
    // The bar starts on the first role, whose hot letter D is drawn in the highlight colour.
    EXPECT_EQ(h.Char(27, 7), 'D');
    // The whole screen behind takes the new background at once.
    EXPECT_EQ(h.Attr(5, 20), 0x2F);
    EXPECT_EQ(h.Text(21, 0, 9), "\xB3 Setup \xB3");
    EXPECT_EQ(h.Text(20, 8, 4), "\xBA   ");  // the mode window behind
}

TEST_F(SetupScreensTest, BlackAndWhiteAndMonochromeDisplays) {
    Press(key::Char('b'));
    SetupDisplayMode();
    // B picks Black & White at once: the monochrome colours are set, 0x0F for windows, and the
    // screen closes with Esc.
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(colWindow, 0x0F);
    EXPECT_EQ(lastKey, KeyEsc);

    // On a monochrome display Color cannot be taken: Enter on it beeps twice and the mode becomes
    // Black & White.
    monoDisplay = 1;
    displayMode = 0;
    h.beeps = 0;
    Press(key::Enter);
    SetupDisplayMode();
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(h.beeps, 2);
}

TEST_F(SetupScreensTest, AForeignDisplayModeByteIsColourAndTheBarMoves) {
    // A setup file from elsewhere with 5 for the display mode: the colours
    // are applied, so it is Color, and the bar steps to Black & White.
    setenv("VCP58E_HOME", home.path.c_str(), 1);
    // An 80-byte record with the display background colour first, the display mode at byte 10 and
    // zeros elsewhere.
    std::vector<uint8_t> record(80, 0);
    record[0] = 0x17;
    record[10] = 5;
    {
        std::ofstream out(home.path + "/VCP58E.BK", std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), 80);
    }
    // A mode byte of 5 is read as Color, 0, and the stored colours are applied.
    ReadSetupFile();
    unsetenv("VCP58E_HOME");
    EXPECT_EQ(displayMode, 0);
    EXPECT_EQ(colDisplayBack, 0x17);
    // Space moves the bar from Color to Black & White, and Enter stores it.
    Press(key::Space, key::Enter);
    SetupDisplayMode();
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(colWindow, 0x0F);
}

TEST_F(SetupScreensTest, HelpPathMustHoldTheHelpFile) {
    // Drive A: is mapped onto the temporary home, so A:\EMPTY and A:\HELP are the folders made
    // here.
    setenv("VCP58E_DRIVE_A", home.path.c_str(), 1);
    mkdir((home.path + "/EMPTY").c_str(), 0755);
    mkdir((home.path + "/HELP").c_str(), 0755);
    std::ofstream(home.path + "/HELP/vcp58e.hlp") << "x";
    std::memset(helpPath, 0, sizeof helpPath);
    std::strcpy(helpPath, "A:\\VCP58E");
    std::strcpy(helpFileName, "VCP58E.HLP");
    // Twelve deletes are more than the nine characters of the starting path, so the entry field is
    // cleared.
    for (int i = 0; i < 12; i++) Press(key::Del);
    Type("A:\\EMPTY");
    // The first Enter tries the path, the second dismisses the message, and Esc leaves with the
    // old path kept.
    Press(key::Enter, key::Enter);  // "File not found. Press any key."
    Press(key::Esc);
    SetupHelpPath();
    EXPECT_STREQ(helpPath, "A:\\VCP58E");
    EXPECT_EQ(h.beeps, 2);

    for (int i = 0; i < 12; i++) Press(key::Del);
    Type("a:\\help\\");  // letters arrive in capitals
    Press(key::Enter);
    SetupHelpPath();
    // The trailing backslash is dropped, and the help file is found although its name on disk is
    // in lower case.
    EXPECT_STREQ(helpPath, "A:\\HELP");
    EXPECT_EQ(lastKey, KeyEsc);
}

}  // namespace
