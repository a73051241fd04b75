// The real program in a pseudo-terminal with libvterm as the terminal:
// the banner, the main screen, the exit through F3, and the terminal given
// back as it was however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <filesystem>

#include "e2e/vterm_harness.h"

namespace {

struct Placed {
    int col, row;
    const char* text;
};

const Placed kBanner[] = {
    {21, 5, "VCP-58E RADIO PROGRAMMING SOFTWARE"},
    {24, 7, "FOR LR-150/450 SERIES RADIO"},
    {28, 11, "VERSION    2.00"},
    {28, 12, "RELEASE    12/01/1997"},
    {27, 20, "Press any key to start."},
};

void ExpectBanner(E2eTerminal& t) {
    for (const Placed& p : kBanner) EXPECT_TRUE(t.WaitText(p.col, p.row, p.text, 3000)) << p.text << "\n" << t.Screen();
    // The double frame round the whole screen.
    EXPECT_EQ(t.Char(0, 0), 0x2554u);
    EXPECT_EQ(t.Char(79, 0), 0x2557u);
    EXPECT_EQ(t.Char(0, 24), 0x255Au);
    EXPECT_EQ(t.Char(79, 24), 0x255Du);
    for (int col = 1; col < 79; col++) {
        EXPECT_EQ(t.Char(col, 0), 0x2550u) << col;
        EXPECT_EQ(t.Char(col, 24), 0x2550u) << col;
    }
    for (int row = 1; row < 24; row++) {
        EXPECT_EQ(t.Char(0, row), 0x2551u) << row;
        EXPECT_EQ(t.Char(79, row), 0x2551u) << row;
    }
}

// The main screen; its key help names Alt where the terminal reports a
// lone Alt (kitty) and F12 elsewhere.
void ExpectMainScreen(E2eTerminal& t, bool loneAlt = false) {
    ASSERT_TRUE(t.WaitText(0, 0, "  File  Edit  Program  Setup", 3000)) << t.Screen();
    EXPECT_EQ(t.Text(70, 0, 7), "F1=Help");
    EXPECT_EQ(t.Char(0, 1), 0x2554u);   // the main frame
    EXPECT_EQ(t.Char(59, 1), 0x2566u);  // its tee above the file box
    EXPECT_EQ(t.Text(60, 2, 5), " File");
    EXPECT_EQ(t.Char(0, 23), 0x255Au);
    EXPECT_EQ(t.Text(2, 24, 22), loneAlt ? "Arrows:Move  Alt:Menu " : "Arrows:Move  F12:Menu ");
}

// The terminal is back as it was: main screen, cursor shown, settings.
void ExpectGivenBack(E2eTerminal& t) {
    EXPECT_FALSE(t.altScreen);
    EXPECT_TRUE(t.cursorVisible);
    termios now;
    ASSERT_EQ(tcgetattr(t.slave, &now), 0);
    EXPECT_TRUE(SameTerminalModes(now, t.startTermios));
    EXPECT_EQ(t.kittyPushes, t.kittyPops);
}

TEST(ProgramE2e, BannerMainScreenAndExitThroughF3) {
    E2eTerminal t;
    ASSERT_TRUE(t.Start({}));
    ExpectBanner(t);
    EXPECT_TRUE(t.altScreen);
    EXPECT_FALSE(t.cursorVisible);

    t.Send(keys::kEnter);  // "Press any key to start."
    ExpectMainScreen(t);

    t.Send(keys::kF3);
    ASSERT_TRUE(t.WaitAnywhere("Return to Dos !", 3000)) << t.Screen();
    t.Send(keys::kEnter);  // Ok is preselected
    int status = t.WaitExit();
    ASSERT_NE(status, -1) << "still running\n" << t.Screen();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << t.output.substr(t.output.size() > 2000 ? t.output.size() - 2000 : 0);
    ExpectGivenBack(t);
}

// FIFOs that nobody writes to in place of the setup file and the help
// file: the program starts, its help says the file is not found, and it
// answers every key at once.
TEST(ProgramE2e, FifosInPlaceOfTheSetupAndHelpFilesNeverBlock) {
    char tmpl[] = "/tmp/vcp58e-fifo-XXXXXX";
    struct Home {
        std::string path;
        ~Home() { std::filesystem::remove_all(path); }
    } dir{mkdtemp(tmpl)};
    const std::string& home = dir.path;
    std::filesystem::create_directories(home + "/A/VCP58E/DATA");
    ASSERT_EQ(mkfifo((home + "/VCP58E.BK").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo((home + "/A/VCP58E/VCP58E.HLP").c_str(), 0666), 0);
    E2eOptions options;
    options.env = {{"VCP58E_HOME", home}};
    E2eTerminal t;
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitText(27, 20, "Press any key to start.", 3000)) << t.Screen();
    t.Send(keys::kEnter);
    ExpectMainScreen(t);
    t.Send(keys::kF1);
    EXPECT_TRUE(t.WaitAnywhere("Help file not found. Press any key.", 1000)) << t.Screen();
    t.Send(keys::kEnter);
    t.Send(keys::kF3);
    ASSERT_TRUE(t.WaitAnywhere("Return to Dos !", 1000)) << t.Screen();
    t.Send(keys::kEnter);
    int status = t.WaitExit(3000);
    EXPECT_NE(status, -1) << "still running\n" << t.Screen();
    struct stat st;
    ASSERT_EQ(lstat((home + "/VCP58E.BK").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left alone at exit
}

TEST(ProgramE2e, KittyTerminalGetsItsFlagsPushedAndPopped) {
    E2eTerminal t;
    E2eOptions options;
    options.kitty = true;
    ASSERT_TRUE(t.Start(options));
    ExpectBanner(t);
    // The banner does not wait for the terminal's answer: the flags are
    // pushed when the answer arrives, soon after.
    for (int waited = 0; t.kittyPushes == 0 && waited < 2000; waited += 20) t.Pump(20);
    EXPECT_EQ(t.kittyPushes, 1);
    EXPECT_EQ(t.kittyFlags, 27);  // disambiguate, event types, all keys, text

    t.Send("\x1b[13u\x1b[13;1:3u");  // Enter, press and release
    ExpectMainScreen(t, true);
    // Alt pressed and released alone opens the menu bar's File menu.
    t.Send("\x1b[57443u");
    t.Pump(100);
    t.Send("\x1b[57443;3:3u");
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
    t.Send("\x1b[27u\x1b[27;1:3u");  // Esc closes it
    t.Pump(200);

    t.Send("\x1b[R\x1b[1;1:3R");  // F3 as kitty 0.26 sends it
    ASSERT_TRUE(t.WaitAnywhere("Return to Dos !", 3000)) << t.Screen();
    t.Send("\x1b[13u\x1b[13;1:3u");
    int status = t.WaitExit();
    ASSERT_NE(status, -1) << t.Screen();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.kittyPops, 1);
    ExpectGivenBack(t);
}

TEST(ProgramE2e, BannerIsDrawnAtOnceByATerminalThatNeverAnswers) {
    E2eTerminal t;
    E2eOptions options;
    options.silent = true;
    ASSERT_TRUE(t.Start(options));
    // The queries went out; the banner did not wait for their answers
    // (it used to wait 250 ms for them).
    ASSERT_TRUE(t.WaitText(27, 20, kBanner[4].text, 3000)) << t.Screen();
    int64_t shown = SteadyMs() - t.startMs;
    EXPECT_NE(t.output.find("\x1b[?u\x1b[c"), std::string::npos);
    EXPECT_LT(shown, 200) << "the banner took " << shown << " ms";
    ExpectBanner(t);
    t.Send(keys::kEnter);
    ExpectMainScreen(t);  // legacy keys: F12 opens the menu
    t.Send(keys::kF12);
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
}

TEST(ProgramE2e, PaletteAnswerRaisesSixteenColoursTo256) {
    E2eTerminal t;
    E2eOptions options;
    options.term = "xterm";  // no 256 in its name, but the terminal answers the palette query
    ASSERT_TRUE(t.Start(options));
    ExpectBanner(t);
    ASSERT_NE(t.output.find("\x1b]4;255;?"), std::string::npos);
    // The banner is drawn again in the 256 colours: white on black from
    // the fixed part of the palette.
    for (int i = 0; i < 50 && t.Fg(1, 1) != 231; i++) t.Pump(20);
    EXPECT_EQ(t.Fg(1, 1), 231);
    EXPECT_EQ(t.Bg(1, 1), 16);
}

// The screen without the clock, which moves on by itself.
std::string ScreenWithoutClock(const E2eTerminal& t) {
    std::string s;
    for (int row = 0; row < 25; row++) s += (row == 23 ? t.Text(0, row, 30) + t.Text(50, row, 30) : t.Row(row)) + "\n";
    return s;
}

TEST(ProgramE2e, SmallTerminalAsksOnceShowsAWrappedNoticeAndThrowsKeysAway) {
    E2eTerminal t;
    ASSERT_TRUE(t.Start({}));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Send(keys::kEnter);
    ExpectMainScreen(t);
    t.Pump(100);
    const std::string before = ScreenWithoutClock(t);

    t.Resize(55, 15);
    ASSERT_TRUE(t.WaitAnywhere("80 x 25", 3000)) << t.Screen();
    t.Pump(100);
    // Centred, broken between words.
    EXPECT_EQ(t.Row(6), " VCP-58E needs a terminal of 80 x 25 or more; this one ");
    EXPECT_EQ(t.Row(7), "            is 55 x 15. Please enlarge it.             ");
    // F3 then Enter would end the program, F12 and Down move in the menu.
    for (const char* k : {keys::kF3, keys::kEnter, keys::kF12, "\x1b[B", "\x1b[B", keys::kEnter, "g", "x"}) {
        t.Send(k);
        t.Pump(60);
    }
    t.Resize(27, 10);
    ASSERT_TRUE(t.WaitAnywhere("27 x 10", 3000)) << t.Screen();
    t.Send(keys::kF12);
    t.Pump(100);
    t.Resize(80, 25);
    ASSERT_TRUE(t.WaitText(0, 0, "  File  Edit  Program  Setup", 3000)) << t.Screen();
    t.Pump(200);
    EXPECT_EQ(ScreenWithoutClock(t), before);
    int status = 0;
    EXPECT_EQ(waitpid(t.pid, &status, WNOHANG), 0) << "the program ended";
    // The resize request went out once, however often it was small.
    size_t first = t.output.find("\x1b[8;25;80t");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(t.output.find("\x1b[8;25;80t", first + 1), std::string::npos);

    // Keys act again.
    t.Send(keys::kF12);
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
}

TEST(ProgramE2e, StartedSmallTheNoticeStaysAndTheBannerFollows) {
    // Most terminals open at 80 x 24: the first thing the program writes is
    // the notice, and nothing after it may clear it away.
    E2eTerminal t;
    E2eOptions options;
    options.rows = 24;
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitAnywhere("this one is 80 x 24", 3000)) << t.Screen();
    t.Pump(300);
    EXPECT_NE(t.Screen().find("this one is 80 x 24"), std::string::npos) << t.Screen();
    t.Resize(80, 25);
    ASSERT_TRUE(t.WaitText(27, 20, "Press any key to start.", 3000)) << t.Screen();
}

TEST(ProgramE2e, CtrlCEndsTheProgramWhileTheNoticeShows) {
    E2eTerminal t;
    ASSERT_TRUE(t.Start({}));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Resize(60, 20);
    ASSERT_TRUE(t.WaitAnywhere("80 x 25", 3000)) << t.Screen();
    t.Send("\x03");
    int status = t.WaitExit();
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    ExpectGivenBack(t);
}

TEST(ProgramE2e, LargerTerminalShowsTheScreenAtTheTopLeft) {
    E2eTerminal t;
    E2eOptions options;
    options.cols = 100;
    options.rows = 30;
    ASSERT_TRUE(t.Start(options));
    ExpectBanner(t);
    // The area beyond 80 x 25 stays empty.
    EXPECT_EQ(t.Text(80, 5, 20), std::string(20, ' '));
    EXPECT_EQ(t.Text(0, 27, 80), std::string(80, ' '));
}

TEST(ProgramE2e, GoToDosRunsTheShellOnAClearedNormalScreenAndComesBack) {
    E2eTerminal t;
    E2eOptions options;
    options.kitty = true;
    options.env = {{"COMSPEC", "/bin/sh"}, {"PS1", "shell$ "}};
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Send("\x1b[13u\x1b[13;1:3u");
    ExpectMainScreen(t, true);
    t.Send("\x1b[24~\x1b[24;1:3~");  // F12: the menu bar
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
    t.Send("\x1b[103;;103u\x1b[103;1:3u");  // G: Go to dos

    // The shell on the normal screen, in the terminal's normal modes,
    // cleared light grey on black with the box at the top and the cursor
    // below it.
    ASSERT_TRUE(t.WaitAnywhere("shell$", 5000)) << t.Screen();
    EXPECT_FALSE(t.altScreen);
    EXPECT_TRUE(t.cursorVisible);
    EXPECT_EQ(t.kittyPops, 1);
    EXPECT_EQ(t.Text(20, 0, 40), "╔══════════════════════════════════════╗");
    EXPECT_EQ(t.Text(20, 1, 40), "║                                      ║");
    EXPECT_EQ(t.Text(20, 2, 40), "║    Type EXIT to return to VCP-58E    ║");
    EXPECT_EQ(t.Text(20, 3, 40), "║                                      ║");
    EXPECT_EQ(t.Text(20, 4, 40), "╚══════════════════════════════════════╝");
    EXPECT_EQ(t.Text(0, 0, 20), std::string(20, ' '));
    EXPECT_EQ(t.Text(0, 5, 7), "shell$ ");
    for (int row = 6; row < 25; row++) EXPECT_EQ(t.Row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(t.Fg(30, 2), 248);  // light grey on black, xterm-256 colours
    EXPECT_EQ(t.Bg(30, 2), 16);
    EXPECT_EQ(t.Bg(70, 20), 16);  // the whole screen cleared in black
    termios shellModes;
    ASSERT_EQ(tcgetattr(t.slave, &shellModes), 0);
    EXPECT_TRUE(shellModes.c_lflag & ICANON);

    t.Send("exit\r");
    ExpectMainScreen(t, true);
    EXPECT_TRUE(t.altScreen);
    EXPECT_EQ(t.kittyPushes, 2);

    t.Send("\x1b[R\x1b[1;1:3R");
    ASSERT_TRUE(t.WaitAnywhere("Return to Dos !", 3000)) << t.Screen();
    t.Send("\x1b[13u\x1b[13;1:3u");
    int status = t.WaitExit();
    ASSERT_NE(status, -1) << t.Screen();
    EXPECT_EQ(status, 0);
    ExpectGivenBack(t);
}

class GivenBackOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(GivenBackOnSignal, TerminalRestoredAndSignalKept) {
    E2eTerminal t;
    ASSERT_TRUE(t.Start({}));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    ASSERT_TRUE(t.altScreen);
    kill(t.pid, GetParam());
    int status = t.WaitExit();
    ASSERT_NE(status, -1);
    if (GetParam() == SIGSEGV) {
        // A sanitizer that takes the crash over after the terminal was
        // given back ends the program its own way, never as a success.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), GetParam());
        }
    }
    ExpectGivenBack(t);
}

INSTANTIATE_TEST_SUITE_P(Signals, GivenBackOnSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

// A print command still at work when the program is ended goes with it,
// whether the program could act (SIGTERM, SIGHUP) or not (SIGKILL). The
// command ignores the hang-up that the closing terminal sends.
class PrintCommandEndsWithTheProgram : public ::testing::TestWithParam<int> {};

TEST_P(PrintCommandEndsWithTheProgram, NoProcessLeftBehind) {
    E2eTerminal t;
    char tmpl[] = "/tmp/vcp58e-e2e-pid-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string pidFile = dir + "/pid";
    E2eOptions o;
    o.env.push_back({"VCP58E_PRINTER", "|echo $$ > " + pidFile + "; trap '' HUP; exec sleep 100"});
    ASSERT_TRUE(t.Start(o));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Send(keys::kEnter);
    ExpectMainScreen(t);
    t.Send("\x1b[15~");  // F5: print the edit data
    ASSERT_TRUE(t.WaitAnywhere("Edit data print out.", 3000)) << t.Screen();
    t.Send(keys::kEnter);
    ASSERT_TRUE(t.WaitAnywhere("Please wait for printing", 3000)) << t.Screen();
    pid_t command = -1;
    for (int i = 0; i < 300 && command <= 0; i++) {
        FILE* f = std::fopen(pidFile.c_str(), "r");
        if (f) {
            if (std::fscanf(f, "%d", &command) != 1) command = -1;
            std::fclose(f);
        }
        if (command <= 0) usleep(10000);
    }
    ASSERT_GT(command, 0);
    kill(t.pid, GetParam());
    ASSERT_NE(t.WaitExit(), -1);
    // Gone, or at most a zombie waiting for a reaper that is not the test.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        char path[64], state = '?';
        std::snprintf(path, sizeof path, "/proc/%d/stat", command);
        FILE* f = std::fopen(path, "r");
        if (!f) {
            gone = true;
            break;
        }
        char line[512] = {};
        if (std::fgets(line, sizeof line, f)) {
            const char* paren = std::strrchr(line, ')');
            if (paren && paren[1] == ' ') state = paren[2];
        }
        std::fclose(f);
        gone = state == 'Z';
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "print command " << command << " still running";
    if (!gone) kill(command, SIGKILL);
    std::remove(pidFile.c_str());
    rmdir(dir.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintCommandEndsWithTheProgram, ::testing::Values(SIGTERM, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
