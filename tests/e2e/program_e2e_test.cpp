// The real program in a pseudo-terminal with libvterm as the terminal:
// the banner, the main screen, the exit through F3, and the terminal given
// back as it was however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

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

void ExpectMainScreen(E2eTerminal& t) {
    ASSERT_TRUE(t.WaitText(0, 0, "  File  Edit  Program  Setup", 3000)) << t.Screen();
    EXPECT_EQ(t.Text(70, 0, 7), "F1=Help");
    EXPECT_EQ(t.Char(0, 1), 0x2554u);   // the main frame
    EXPECT_EQ(t.Char(59, 1), 0x2566u);  // its tee above the file box
    EXPECT_EQ(t.Text(60, 2, 5), " File");
    EXPECT_EQ(t.Char(0, 23), 0x255Au);
    EXPECT_EQ(t.Text(2, 24, 21), "Arrows:Move  Alt:Menu");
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
    EXPECT_EQ(t.kittyPushes, 1);
    EXPECT_EQ(t.kittyFlags, 27);  // disambiguate, event types, all keys, text

    t.Send("\x1b[13u\x1b[13;1:3u");  // Enter, press and release
    ExpectMainScreen(t);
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

TEST(ProgramE2e, SmallTerminalShowsANoticeUntilEnlarged) {
    E2eTerminal t;
    ASSERT_TRUE(t.Start({}));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Resize(60, 20);
    EXPECT_TRUE(t.WaitAnywhere("needs a terminal of 80 x 25", 3000)) << t.Screen();
    t.Resize(100, 30);
    ExpectBanner(t);
    // The area beyond 80 x 25 stays empty.
    EXPECT_EQ(t.Text(80, 5, 20), std::string(20, ' '));
    EXPECT_EQ(t.Text(0, 27, 80), std::string(80, ' '));
}

TEST(ProgramE2e, GoToDosRunsTheShellOnTheMainScreenAndComesBack) {
    E2eTerminal t;
    E2eOptions options;
    options.kitty = true;
    options.env = {{"COMSPEC", "/bin/sh"}, {"PS1", "shell$ "}};
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitText(21, 5, kBanner[0].text, 3000)) << t.Screen();
    t.Send("\x1b[13u\x1b[13;1:3u");
    ExpectMainScreen(t);
    t.Send("\x1b[24~\x1b[24;1:3~");  // F12: the menu bar
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
    t.Send("\x1b[103;;103u\x1b[103;1:3u");  // G: Go to dos

    // The shell on the main screen, in the terminal's normal modes, with
    // the box telling how to come back above its prompt.
    ASSERT_TRUE(t.WaitAnywhere("shell$", 5000)) << t.Screen();
    EXPECT_FALSE(t.altScreen);
    EXPECT_TRUE(t.cursorVisible);
    EXPECT_EQ(t.kittyPops, 1);
    EXPECT_NE(t.Screen().find("Type EXIT to return to ZEL"), std::string::npos) << t.Screen();
    termios shellModes;
    ASSERT_EQ(tcgetattr(t.slave, &shellModes), 0);
    EXPECT_TRUE(shellModes.c_lflag & ICANON);

    t.Send("exit\r");
    ExpectMainScreen(t);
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
                         [](const ::testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
