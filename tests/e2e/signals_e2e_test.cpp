// The real program against keys that signal and bytes at random: Ctrl+C
// and Ctrl+Z typed at random moments around Go to dos, random bytes on
// standard input, and the nested shell told when the program is killed.
// The program must survive, come back whole and give the terminal back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "e2e/vterm_harness.h"

namespace {

bool OnMainScreen(E2eTerminal& t) {
    return t.WaitText(0, 0, "  File  Edit  Program  Setup", 5000) && t.WaitText(0, 23, "\u255a", 1000);
}

// The process's state letter (R, S, D, T stopped, Z ended), 0 when gone.
char ProcessState(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return 0;
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// The program's children, for a failure's message.
std::string Processes(pid_t pid) {
    std::string cmd = "ps -o pid,pgid,tpgid,stat,wchan:20,comm --ppid " + std::to_string(pid) + " 2>&1";
    std::string s;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) s += buf;
        pclose(f);
    }
    return s;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The key typed again and again for about ms milliseconds.
void Burst(E2eTerminal& t, const char* key, int ms) {
    int64_t end = SteadyMs() + ms;
    while (SteadyMs() < end) {
        t.Send(key);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        t.Pump(0);
    }
}

void ExpectGivenBack(E2eTerminal& t) {
    EXPECT_FALSE(t.altScreen);
    termios now;
    ASSERT_EQ(tcgetattr(t.slave, &now), 0);
    EXPECT_TRUE(SameTerminalModes(now, t.startTermios));
}

// Thirty runs in all, ten on each of three programs side by side.
class CtrlCAndCtrlZ : public ::testing::TestWithParam<int> {};

TEST_P(CtrlCAndCtrlZ, AroundGoToDosNeverReachTheProgram) {
    E2eTerminal t;
    E2eOptions options;
    options.env = {{"COMSPEC", "/bin/sh"}, {"PS1", "shell$ "}, {"ENV", ""}};
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitAnywhere("Press any key to start.", 5000)) << t.Screen();
    t.Send("\r");
    ASSERT_TRUE(OnMainScreen(t)) << t.Screen();
    std::mt19937 rng(1658 + static_cast<unsigned>(GetParam()));
    for (int run = 0; run < 10; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        const char* key = run % 2 ? "\x1a" : "\x03";  // Ctrl+Z, Ctrl+C
        t.Send("\x1b[24~");                           // F12: the menu
        ASSERT_TRUE(t.WaitText(2, 2, "New", 3000)) << t.Screen();
        t.Send("g");  // Go to dos, the key signals all through leaving raw mode
        t.Pump(static_cast<int>(rng() % 10));
        Burst(t, key, 30);
        // A shell hit by Ctrl+C before it set itself up ends at once: the
        // program is then back on its main screen already.
        // A shell stopped and continued in its start-up may be reading
        // before it showed its prompt: an Enter brings the prompt.
        bool shell = false;
        int64_t nudge = SteadyMs() + 1000;
        for (int64_t end = SteadyMs() + 5000; !shell && SteadyMs() < end; t.Pump(20)) {
            shell = t.Screen().find("shell$") != std::string::npos;
            if (!shell && t.Text(0, 0, 28) == "  File  Edit  Program  Setup") break;
            if (!shell && SteadyMs() > nudge) {
                t.Send("\r");
                nudge = SteadyMs() + 1000;
            }
        }
        if (!shell) {
            ASSERT_TRUE(OnMainScreen(t)) << t.Screen() << Processes(t.pid);
            continue;
        }
        t.Pump(100);
        t.Send("exit\r");  // and all through the program taking the terminal back
        t.Pump(static_cast<int>(rng() % 10));
        Burst(t, key, 30);
        // A Ctrl+C that reaches the shell first throws away the line typed
        // before it: the shell is still there, and is told again.
        bool back = false;
        for (int i = 0; i < 5 && !back; i++) {
            back = t.WaitText(0, 0, "  File  Edit  Program  Setup", 1000);
            if (!back) t.Send("exit\r");
        }
        ASSERT_TRUE(back && OnMainScreen(t)) << t.Screen();
        char state = ProcessState(t.pid);
        // Alive and not stopped (asleep, running or briefly in the kernel).
        ASSERT_TRUE(state != 0 && state != 'T' && state != 't' && state != 'Z' && state != 'X') << "state " << state;
        t.Pump(50);  // a Ctrl+C or Ctrl+Z that came as a key does nothing
    }
    // Whole: the main screen's frame and key help, then a normal exit.
    EXPECT_EQ(t.Text(2, 24, 21), "Arrows:Move  F12:Menu");
    t.Send("\x1bOR");
    ASSERT_TRUE(t.WaitAnywhere("Return to Dos !", 3000)) << t.Screen();
    t.Send("\r");
    int status = t.WaitExit();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectGivenBack(t);
}

INSTANTIATE_TEST_SUITE_P(SignalsE2e, CtrlCAndCtrlZ, ::testing::Range(0, 3));

TEST(SignalsE2e, KilledProgramHangsUpTheShell) {
    E2eTerminal t;
    char dir[] = "/tmp/vcp58e-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/shell.sh", pidFile = std::string(dir) + "/pid";
    {
        std::ofstream f(script);
        f << "#!/bin/sh\necho $$ > " << pidFile << "\nexec /bin/sh\n";
    }
    chmod(script.c_str(), 0755);
    E2eOptions options;
    options.env = {{"COMSPEC", script}, {"PS1", "shell$ "}};
    // Under a shell that leads the session, as from a terminal's shell: the
    // terminal's own hang-up at the program's end does not happen then.
    options.underShell = true;
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitAnywhere("Press any key to start.", 5000));
    t.Send("\r");
    ASSERT_TRUE(OnMainScreen(t)) << t.Screen();
    t.Send("\x1b[24~");
    ASSERT_TRUE(t.WaitText(2, 2, "New", 3000));
    t.Send("g");
    ASSERT_TRUE(t.WaitAnywhere("shell$", 5000)) << t.Screen();
    pid_t shell = 0;
    std::ifstream(pidFile) >> shell;
    ASSERT_GT(shell, 0);
    pid_t program = 0;
    std::ifstream(("/proc/" + std::to_string(t.pid) + "/task/" + std::to_string(t.pid) + "/children").c_str()) >>
        program;
    ASSERT_GT(program, 0);
    kill(program, SIGTERM);
    char state = 'S';
    for (int i = 0; i < 50 && state != 0 && state != 'Z'; i++) {
        SleepMs(20);
        state = ProcessState(shell);
    }
    EXPECT_TRUE(state == 0 || state == 'Z') << "the shell is still running";
    if (state != 0 && state != 'Z') kill(shell, SIGKILL);
    std::remove(script.c_str());
    std::remove(pidFile.c_str());
    rmdir(dir);
}

// Random bytes, not only keys, for a bounded time: control characters,
// broken sequences, anything. The program may end itself normally (the
// bytes can choose eXit), but never by a signal and never stopped, and
// the terminal comes back as it was. Three rounds, each its own program.
class RandomBytes : public ::testing::TestWithParam<int> {};

TEST_P(RandomBytes, NeverEndOrStopTheProgram) {
    const int round = GetParam();
    E2eTerminal t;
    E2eOptions options;
    options.env = {{"COMSPEC", "/bin/true"}, {"VCP58E_PRINTER", "|cat >/dev/null"}, {"VCP58E_COM1", "/dev/null"}};
    ASSERT_TRUE(t.Start(options));
    ASSERT_TRUE(t.WaitAnywhere("Press any key to start.", 5000));
    std::mt19937 rng(4242 + round);
    int64_t end = SteadyMs() + 3000;
    bool ended = false;
    while (SteadyMs() < end && !ended) {
        std::string bytes;
        int n = 1 + static_cast<int>(rng() % 16);
        for (int i = 0; i < n; i++) {
            // Plenty of the bytes a terminal turns into signals.
            uint8_t b = static_cast<uint8_t>(rng());
            if (rng() % 4 == 0) b = "\x03\x1a\x1c\x1b\x11\x13"[rng() % 6];
            bytes.push_back(static_cast<char>(b));
        }
        t.Send(bytes);
        t.Pump(static_cast<int>(rng() % 5));
        char state = ProcessState(t.pid);
        ASSERT_NE(state, 'T') << "stopped";
        int status;
        if (waitpid(t.pid, &status, WNOHANG) == t.pid) {
            t.pid = -1;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "ended by the bytes: status " << std::hex << status << "\n"
                << t.Screen();
            ended = true;
        }
    }
    if (!ended) {
        kill(t.pid, SIGTERM);
        int status = t.WaitExit();
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    t.Pump(50);
    termios now;
    ASSERT_EQ(tcgetattr(t.slave, &now), 0);
    EXPECT_TRUE(SameTerminalModes(now, t.startTermios));
}

INSTANTIATE_TEST_SUITE_P(SignalsE2e, RandomBytes, ::testing::Range(0, 3));

}  // namespace
