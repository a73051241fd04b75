// The serial link against the radio simulator over a real pseudo-terminal:
// lrsim is started with a symbolic link to its terminal, COM1 names that
// link, and the tests move bytes with SendBytes / ReceiveBytes and read
// lrsim's command log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "link/serial_link.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class LinkTest : public ::testing::Test {
  protected:
    ScriptedHost scripted;
    std::string dir, link, logPath, savePath;
    pid_t sim = -1;
    bool simStopped = false;

    void SetUp() override {
        scripted.realTime = true;
        SetHost(&scripted);
        char pattern[] = "/tmp/vcp-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        link = dir + "/com1";
        logPath = dir + "/lrsim.log";
        savePath = dir + "/memory.bin";
        setenv("VCP58E_COM1", link.c_str(), 1);
        comPort = 0;
        longWait = 0;
        SerialCloseAll();
        InstallLinkTickHook();
    }

    void TearDown() override {
        StopSim();
        SerialCloseAll();
        RemoveLinkTickHook();
        std::filesystem::remove_all(dir);
    }

    // Starts lrsim on the link path with these extra options and waits until
    // its terminal is there.
    void StartSim(std::vector<std::string> options = {}) {
        std::vector<std::string> args = {LRSIM_BINARY, "--link", link, "--log", logPath, "--save", savePath};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&sim, LRSIM_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        struct stat st;
        for (int i = 0; i < 500 && stat(link.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(stat(link.c_str(), &st), 0) << "lrsim did not come up";
    }

    // A stopped lrsim is resumed first, and only then: a SIGCONT that came
    // while it exits would cancel the stop its leak checker waits for.
    void StopSim() {
        if (sim <= 0) return;
        if (simStopped) kill(sim, SIGCONT);
        simStopped = false;
        kill(sim, SIGTERM);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1000 && (done = waitpid(sim, &status, WNOHANG)) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            kill(sim, SIGKILL);
            waitpid(sim, &status, 0);
        }
        sim = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lrsim status " << status;
    }

    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    int Send(const Bytes& bytes) { return SendBytes(bytes.data(), static_cast<int>(bytes.size())); }

    // Receives count bytes; the buffer beyond what arrived keeps 0xEE.
    int Receive(Bytes& got, int count) {
        got.assign(count, 0xEE);
        return ReceiveBytes(got.data(), count);
    }
};

const Bytes kStx = {0x02};
const Bytes kAck = {0x06};

TEST_F(LinkTest, RadioAnswersStxWithItsIdAndTheAckWithOneByte) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
    ASSERT_EQ(Send(kAck), 0);
    ASSERT_EQ(Receive(got, 1), 0);
    EXPECT_EQ(got, kAck);
    EXPECT_EQ(Log(), (std::vector<std::string>{"02  identification P0450DK1", "06  ACK of identification"}));
}

TEST_F(LinkTest, AsleepRadioIgnoresStxUntilProgram) {
    StartSim({"--asleep"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    auto start = Clock::now();
    EXPECT_EQ(Receive(got, 8), 1);
    double waited = SecondsSince(start);
    EXPECT_GE(waited, 0.21);
    EXPECT_LE(waited, 0.27 + 0.5);
    EXPECT_EQ(got, Bytes(8, 0xEE));

    ASSERT_EQ(Send(B("PROGRAM")), 0);
    longWait = 1;
    ASSERT_EQ(Receive(got, 1), 0);
    longWait = 0;
    EXPECT_EQ(got, kAck);
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"02  ignored (asleep)", "PROGRAM  programming mode",
                                               "02  identification P0450DK1"}));
}

// An answer to "PROGRAM" that takes 0.6 s is only waited for with longWait.
TEST_F(LinkTest, SlowProgramAnswerNeedsLongWait) {
    for (int wait : {0, 1}) {
        StartSim({"--asleep", "--program-delay", "600"});
        ASSERT_EQ(OpenLink(), kLinkReady);
        ASSERT_EQ(Send(B("PROGRAM")), 0);
        longWait = static_cast<uint8_t>(wait);
        Bytes got;
        EXPECT_EQ(Receive(got, 1), wait == 1 ? 0 : 1) << "longWait " << wait;
        longWait = 0;
        StopSim();
    }
}

TEST_F(LinkTest, SilentRadioTimesOutAfterTheTickLimit) {
    StartSim({"--silent"});
    struct Case {
        uint8_t longWait;
        double least, most;  // seconds: more than 4 (18) ticks, plus slack
    } cases[] = {{0, 0.21, 0.27 + 0.5}, {1, 0.98, 1.04 + 0.5}};
    for (const Case& c : cases) {
        ASSERT_EQ(OpenLink(), kLinkReady);
        ASSERT_EQ(Send(kStx), 0);
        longWait = c.longWait;
        Bytes got;
        auto start = Clock::now();
        EXPECT_EQ(Receive(got, 8), 1);
        double waited = SecondsSince(start);
        EXPECT_GE(waited, c.least) << "longWait " << int(c.longWait);
        EXPECT_LE(waited, c.most) << "longWait " << int(c.longWait);
    }
    longWait = 0;
    EXPECT_EQ(Log(), (std::vector<std::string>{"02  identification P0450DK1 (silent: no answer)",
                                               "02  identification P0450DK1 (silent: no answer)"}));
}

TEST_F(LinkTest, ShortAnswerKeepsTheBytesThatCame) {
    StartSim({"--short-id", "3"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    Bytes got;
    EXPECT_EQ(Receive(got, 8), 1);
    EXPECT_EQ(got, (Bytes{'P', '0', '4', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

// Every byte sets the tick count back, so a stream of slow answers, each
// well within the limit, never times out however long it takes in all.
TEST_F(LinkTest, SlowStreamWithinTheLimitDoesNotTimeOut) {
    StartSim({"--delay", "120"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send({0x02, 0x06, 0x06}), 0);
    Bytes got;
    auto start = Clock::now();
    ASSERT_EQ(Receive(got, 10), 0);
    EXPECT_GT(SecondsSince(start), 0.3);
    EXPECT_EQ(got, (Bytes{'P', '0', '4', '5', '0', 'D', 'K', '1', 0x06, 0x06}));
}

TEST_F(LinkTest, ScreenIsPresentedBeforeWaitingForTheRadio) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    int before = scripted.presents;
    Bytes got;
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_GT(scripted.presents, before);
}

TEST_F(LinkTest, ImageFileIsTheRadiosMemory) {
    uint8_t image[256];
    for (int i = 0; i < 256; i++) image[i] = static_cast<uint8_t>(i);
    memcpy(image + 0xD0, "\0T43737P", 8);
    std::string path = dir + "/radio.u1t";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image), 256);
    StartSim({"--image", path});
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B(std::string("P73734T\0", 8)));
    ASSERT_EQ(Send({'R', 0x00, 0x48, 0x08}), 0);
    ASSERT_EQ(Receive(got, 12), 0);
    EXPECT_EQ(got, (Bytes{'W', 0x00, 0x48, 0x08, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F}));
}

// A radio that takes no bytes (lrsim stopped, the line's queue full): the
// byte is tried again until more than 4 ticks have passed, and when the
// radio takes bytes again within that time, it goes through.
TEST_F(LinkTest, ByteThatCannotGoOutIsSentAgain) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    kill(sim, SIGSTOP);
    simStopped = true;
    int status;
    ASSERT_EQ(waitpid(sim, &status, WUNTRACED), sim);
    ASSERT_TRUE(WIFSTOPPED(status));
    // Fill the line's queue; the terminal moves bytes on in the background
    // for a moment, so fill it again once that is done.
    int fill = open(link.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(fill, 0);
    char junk[256];
    memset(junk, 'x', sizeof junk);
    for (int round = 0; round < 3; round++) {
        while (write(fill, junk, sizeof junk) > 0) {
        }
        while (write(fill, junk, 1) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fill);

    auto start = Clock::now();
    EXPECT_EQ(Send(kStx), 1);
    EXPECT_GE(SecondsSince(start), 0.21);

    std::thread resume([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(sim, SIGCONT);
    });
    EXPECT_EQ(Send(kStx), 0);
    resume.join();
    simStopped = false;
    Bytes got;
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
    std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "02  identification P0450DK1");
}

TEST_F(LinkTest, ReadsABlock) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send({'R', 0x00, 0x20, 0x08}), 0);
    Bytes header, data, ack;
    ASSERT_EQ(Receive(header, 4), 0);
    ASSERT_EQ(Receive(data, 8), 0);
    EXPECT_EQ(header, (Bytes{'W', 0x00, 0x20, 0x08}));
    // 461.26250 and 462.55000 MHz, lowest digits first.
    EXPECT_EQ(data, (Bytes{0x50, 0x62, 0x12, 0x46, 0x00, 0x50, 0x25, 0x46}));
    ASSERT_EQ(Send(kAck), 0);
    ASSERT_EQ(Receive(ack, 1), 0);
    EXPECT_EQ(ack, kAck);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R 00 20 08  read block 0x20", "06  ACK of block 0x20"}));
}

TEST_F(LinkTest, WrittenBlockReadsBackAndIsSaved) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    Bytes write = {'W', 0x00, 0xE0, 0x08};
    write.insert(write.end(), data.begin(), data.end());
    Bytes got;
    ASSERT_EQ(Send(write), 0);
    ASSERT_EQ(Receive(got, 1), 0);
    EXPECT_EQ(got, kAck);
    ASSERT_EQ(Send({'R', 0x00, 0xE0, 0x08}), 0);
    ASSERT_EQ(Receive(got, 12), 0);
    EXPECT_EQ(Bytes(got.begin() + 4, got.end()), data);
    StopSim();
    std::ifstream in(savePath, std::ios::binary);
    Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(Bytes(saved.begin() + 0xE0, saved.begin() + 0xE8), data);
    EXPECT_EQ(Log().front(), "W 00 E0 08 11 22 33 44 55 66 77 88  write block 0xE0");
}

TEST_F(LinkTest, TestModeCommandsOverTheLine) {
    StartSim({"--entry-delay", "500"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(B("QUORVEL")), 0);
    longWait = 1;
    ASSERT_EQ(Receive(got, 1), 0);
    longWait = 0;
    EXPECT_EQ(got, kAck);
    for (const Bytes& command : {Bytes{'K', 0x16, 0x01}, Bytes{'K', 0x16, 0x02}, Bytes{'C', 0x02},
                                 Bytes{'S', 0x06, 0x70}, Bytes{'K', 0x11, 0x01}, Bytes{'P', 0x81}}) {
        ASSERT_EQ(Send(command), 0);
        ASSERT_EQ(Receive(got, 1), 0);
        EXPECT_EQ(got, kAck);
    }
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[5], "K 11 01  TX on, channel 2, tone 0x0670");
    EXPECT_EQ(log[6], "P 81  RF High Power 0xC0 -> 0x81");
}

TEST_F(LinkTest, CountZeroReturnsAtOnce) {
    // No radio and no device at all: nothing is tried.
    Bytes got(4, 0xEE);
    auto start = Clock::now();
    EXPECT_EQ(SendBytes(got.data(), 0), 0);
    EXPECT_EQ(ReceiveBytes(got.data(), 0), 0);
    EXPECT_LT(SecondsSince(start), 0.1);
    EXPECT_EQ(got, Bytes(4, 0xEE));
}

TEST_F(LinkTest, OpenLinkFailsWithoutADevice) {
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    comPort = 1;
    setenv("VCP58E_COM2", (dir + "/none").c_str(), 1);
    EXPECT_FALSE(SerialDevicePresent(1));
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    // A file that is not a terminal is no serial port either.
    std::ofstream(dir + "/plain") << "x";
    setenv("VCP58E_COM2", (dir + "/plain").c_str(), 1);
    EXPECT_TRUE(SerialDevicePresent(1));
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    unsetenv("VCP58E_COM2");
}

TEST_F(LinkTest, OpenLinkThrowsAwayOneWaitingByte) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    // Let the whole ID arrive, then open again: only its first byte goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Receive(got, 7), 0);
    EXPECT_EQ(got, B("0450DK1"));
}

TEST_F(LinkTest, PortComesBackWhenTheDeviceReturns) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);

    // The radio goes away: the link reports time-outs, it does not hang.
    StopSim();
    EXPECT_FALSE(SerialDevicePresent(0));
    EXPECT_EQ(Send(kStx), 1);
    EXPECT_EQ(Receive(got, 1), 1);
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);

    // It comes back (a new terminal behind the same name): the next call
    // opens the device again, without a new OpenLink.
    StartSim();
    EXPECT_TRUE(SerialDevicePresent(0));
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));

    // And once more while the port is open: OpenLink notices the old
    // terminal has hung up and opens the new one.
    StopSim();
    StartSim({"--model", "150"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0150AK1"));
}

}  // namespace
