/*
 * Tests the start-up services and a whole program run. Command-line words set memoryMapMode and
 * factoryMode. The number texts, tone divisor and disk error are checked directly. ProgramRunTest
 * runs RunProgram on a scripted host, with VCP58E_HOME pointing the setup file into a temporary
 * folder. The run tests follow the banner, the main screen frame, the exit through F3 with the
 * setup file it leaves, and the clock's colon over 300 scripted seconds.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/program.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "support/program_fixture.h"

namespace {

TEST(CommandLineTest, OnlyTheFirstTwoExactWordsCount) {
    struct Case {
        std::vector<const char*> args;
        int hexvue, vexil;
    } cases[] = {
        {{}, 0, 0},
        {{"vexil", "hexvue"}, 1, 1},
        {{"hexvue", "vexil"}, 1, 1},
        {{"HEXVUE"}, 0, 0},
        {{"a", "b", "hexvue"}, 0, 0},
        {{"vexil"}, 0, 1},
        {{"x", "hexvue"}, 1, 0},
    };
    // The flags are not reset between cases, so each call must set both afresh: after the case
    // with both words, HEXVUE alone must read back 0 and 0. A word counts only in lower case and
    // only in the first two argument places.
    for (const Case& c : cases) {
        // argv[0] is the program name, as on a real command line.
        std::vector<char*> argv = {const_cast<char*>("vcp58e")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        ExamineCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(memoryMapMode, c.hexvue);
        EXPECT_EQ(factoryMode, c.vexil);
    }
}

TEST(ProgramServicesTest, NumberTextsToneAndDiskErrors) {
    BuildNumberTexts();
    EXPECT_STREQ(numberTexts[0], "  0");
    EXPECT_STREQ(numberTexts[97], " 97");
    EXPECT_STREQ(numberTexts[128], "128");
    // A lower frequency gives a larger divisor: 1000 gives 1193, 664 gives 1796.
    SetToneFrequency(1000);
    EXPECT_EQ(toneDivisor, 1193);
    SetToneFrequency(664);
    EXPECT_EQ(toneDivisor, 1796);
    diskErrorCode = 0;
    RecordDiskError(1);
    RecordDiskError(2);
    EXPECT_EQ(diskErrorCode, 1);  // the first error stays until cleared
    // Cleared so later tests start without a pending disk error.
    diskErrorCode = 0;
}

struct ProgramRunTest : ProgramTest {
    TempDir home;
    void SetUp() override {
        ProgramTest::SetUp();
        // The setup file VCP58E.BK is read from and written to this folder, as the check after the
        // exit run shows.
        setenv("VCP58E_HOME", home.path.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VCP58E_HOME");
        ProgramTest::TearDown();
    }
    void Run(std::vector<const char*> args = {}) {
        std::vector<char*> argv = {const_cast<char*>("vcp58e")};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        RunProgram(static_cast<int>(argv.size()), argv.data());
    }
};

TEST_F(ProgramRunTest, BannerThenMainScreenThenExitWithF3) {
    // StartUp and ShowBanner are called by hand so the banner can be checked before any key is
    // read.
    StartUp(0, nullptr);
    ShowBanner();
    EXPECT_EQ(h.Text(21, 5, 34), "VCP-58E RADIO PROGRAMMING SOFTWARE");
    EXPECT_EQ(h.Text(24, 7, 27), "FOR LR-150/450 SERIES RADIO");
    EXPECT_EQ(h.Text(28, 11, 15), "VERSION    2.00");
    EXPECT_EQ(h.Text(28, 12, 21), "RELEASE    12/01/1997");
    EXPECT_EQ(h.Text(27, 20, 23), "Press any key to start.");
    EXPECT_EQ(h.Row(0), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(h.Row(13), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(h.Row(24), "\xC8" + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(h.Attr(40, 13), 0x0F);  // no setup file: black and white
    // The screens and help buffer that StartUp took are given back before the whole program is run
    // below.
    ReleaseAllScreens();
    FreeHelpBuffer();

    Press(key::Char('x'));         // any key leaves the banner
    Press(key::F(3), key::Enter);  // "Return to Dos !" with Ok preselected
    Run();
    EXPECT_EQ(exitRequested, 1);
    // The screen is left clear for the shell.
    EXPECT_EQ(h.Row(0), std::string(80, ' '));
    EXPECT_EQ(h.Attr(0, 0), 0x07);
    EXPECT_TRUE(h.script.empty());
    // The exit writes the 80-byte setup file: with no file at the start it holds the default first
    // colour and display mode 1, black and white.
    std::ifstream in(home.path + "/VCP58E.BK", std::ios::binary);
    std::vector<uint8_t> bk{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bk.size(), 80u);
    EXPECT_EQ(bk[0], 0x1F);
    EXPECT_EQ(bk[10], 1);
}

TEST_F(ProgramRunTest, MainScreenFrame) {
    StartUp(0, nullptr);
    FreeHelpBuffer();
    // The main screen is prepared, the status is drawn over a saved screen, and then it is shown
    // so the host rows can be read.
    PrepareMainScreen();
    SaveScreen(10);
    DrawMainStatus(10);
    ShowScreen(10);
    EXPECT_EQ(h.Row(0), "  File  Edit  Program  Setup                                          F1=Help   ");
    EXPECT_EQ(h.Attr(0, 0), colBorderInfo);
    EXPECT_EQ(h.Row(1), "\xC9" + std::string(58, '\xCD') + "\xCB" + std::string(19, '\xCD') + "\xBB");
    EXPECT_EQ(h.Row(2), "\xBA    LR-450  " + std::string(46, ' ') + "\xBA File:VCP58E.810   \xBA");
    EXPECT_EQ(h.Row(3), "\xCC" + std::string(58, '\xCD') + "\xCA" + std::string(19, '\xCD') + "\xB9");
    EXPECT_EQ(h.Row(5), "\xBA Ch Frequency  QT/DQT    QT/DQT" + std::string(47, ' ') + "\xBA");
    EXPECT_EQ(h.Row(6), "\xBA No           Select No No.1  No.2  No.3  No.4  No.5  No.6  No.7  No.8  No.9  \xBA");
    EXPECT_EQ(h.Text(0, 7, 4), "\xBA  1");
    EXPECT_EQ(h.Text(0, 10, 4), "\xBA  4");
    EXPECT_EQ(h.Row(11), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(h.Row(23).substr(0, 30), "\xC8" + std::string(29, '\xCD'));
    EXPECT_EQ(h.Text(0, 24, 42), "  Arrows:Move  Alt:Menu  F2:Frequency List");
    EXPECT_EQ(h.Attr(5, 12), colDisplayBack);
}

}  // namespace

namespace {

// The clock's colon on a scripted clock that runs for 300 s, every wait a
// little late as on a busy host: it flips within 50 ms after each second
// begins, shows on odd seconds, and never drifts.
TEST_F(ProgramRunTest, ClockColonFlipsAtEachSecondWithoutDrift) {
    // The clock advances by itself and every wait returns 3 ms late. The high idle limit keeps the
    // script from ending before 300 s have passed.
    h.clockRuns = true;
    h.lateMs = 3;
    h.now = {1997, 12, 1, 14, 5, 7, 640};
    h.idleLimit = 100000;
    constexpr int kColonCol = 45;
    // 14:05:07.640 in milliseconds since midnight, so each recorded flip carries the time of day
    // it happened.
    int64_t startMs = ((14 * 60 + 5) * 60 + 7) * int64_t{1000} + 640;
    struct Flip {
        int64_t at;
        uint8_t colon;
    };
    std::vector<Flip> flips;
    uint8_t shown = 0xFF;
    // Called whenever the host presents the screen. It records each change of the colon cell and
    // ends the run once 300000 ms of virtual time have passed.
    h.onPresent = [&](ScriptedHost& host) {
        uint8_t c = host.Char(kColonCol, 23);
        if (c != shown) {
            shown = c;
            flips.push_back({startMs + (host.virtualNs / 1000000), c});
        }
        if ((host.virtualNs / 1000000) > 300000) throw ScriptEnd{};
    };
    PrepareMainScreen();
    // ReadKey keeps the clock drawn while it waits, and the ScriptEnd thrown from the present hook
    // ends it.
    EXPECT_THROW(ReadKey(), ScriptEnd);
    h.onPresent = nullptr;
    ASSERT_GE(flips.size(), 300u);
    // Starts at 1 because entry 0 is the colon as first drawn, 640 ms into a second, not a flip.
    // Each later flip must land in the first 50 ms of the second that follows the previous flip.
    for (size_t i = 1; i < flips.size(); i++) {
        int64_t second = flips[i].at / 1000, intoSecond = flips[i].at % 1000;
        EXPECT_LE(intoSecond, 50) << "flip " << i << " at " << flips[i].at;
        EXPECT_EQ(flips[i].colon, second % 2 ? ':' : ' ') << "second " << second;
        EXPECT_EQ(flips[i].at / 1000 - flips[i - 1].at / 1000, 1) << "flip " << i;
    }
}

}  // namespace
