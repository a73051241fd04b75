// The serial link against the simulated radio in process, on the virtual
// clock: the tests move bytes with SendBytes / ReceiveBytes and read the
// radio's command log. The real ports (termios) are tested on a
// pseudo-terminal of their own at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "link/serial_link.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "support/radio_sim.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Seconds on the serial device's clock (virtual against the radio).
double SecondsSince(int64_t startNs) { return static_cast<double>(SerialNowNs() - startNs) / 1e9; }
int64_t Now() { return SerialNowNs(); }

// One tick of the PC clock in seconds.
constexpr double kTick = kTickSeconds;

class LinkTest : public ::testing::Test {
  protected:
    ScriptedHost scripted;
    RadioSim radio;

    void SetUp() override {
        SetHost(&scripted);
        comPort = 0;
        longWait = 0;
        SerialCloseAll();
        InstallLinkTickHook();
    }

    void TearDown() override {
        radio.Stop();
        SerialCloseAll();
        RemoveLinkTickHook();
    }

    void StartSim(std::vector<std::string> options = {}) { radio.Start(options); }
    void StopSim() { radio.Stop(); }
    std::vector<std::string> Log() { return radio.Log(); }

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
    auto start = Now();
    EXPECT_EQ(Receive(got, 8), 1);
    EXPECT_NEAR(SecondsSince(start), 5 * kTick, 1e-6);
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
        double least, most;  // seconds: more than 4 (18) ticks, at most 5 (19)
    } cases[] = {{0, 4 * kTick, 5 * kTick + 1e-6}, {1, 18 * kTick, 19 * kTick + 1e-6}};
    for (const Case& c : cases) {
        ASSERT_EQ(OpenLink(), kLinkReady);
        ASSERT_EQ(Send(kStx), 0);
        longWait = c.longWait;
        Bytes got;
        auto start = Now();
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
    auto start = Now();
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
    StartSim({"--image", radio.ImageFile(image)});
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B(std::string("P73734T\0", 8)));
    ASSERT_EQ(Send({'R', 0x00, 0x48, 0x08}), 0);
    ASSERT_EQ(Receive(got, 12), 0);
    EXPECT_EQ(got, (Bytes{'W', 0x00, 0x48, 0x08, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F}));
}

// A radio that takes no bytes (its input stopped): the byte is tried again
// until more than 4 ticks have passed, and when the radio takes bytes again
// within that time, it goes through.
TEST_F(LinkTest, ByteThatCannotGoOutIsSentAgain) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    radio.port.refuseUntilNs = LLONG_MAX;
    auto start = Now();
    EXPECT_EQ(Send(kStx), 1);
    EXPECT_GE(SecondsSince(start), 4 * kTick);
    EXPECT_TRUE(Log().empty());

    radio.port.refuseUntilNs = Now() + 100000000LL;
    start = Now();
    EXPECT_EQ(Send(kStx), 0);
    EXPECT_GE(SecondsSince(start), 0.1);
    Bytes got;
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"02  identification P0450DK1"}));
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
    Bytes saved = radio.SavedMemory();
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
    auto start = Now();
    EXPECT_EQ(SendBytes(got.data(), 0), 0);
    EXPECT_EQ(ReceiveBytes(got.data(), 0), 0);
    EXPECT_LT(SecondsSince(start), 0.1);
    EXPECT_EQ(got, Bytes(4, 0xEE));
}

// A device that only notes when each byte goes out and when a receive
// begins, on a clock that moves by pauses and by a receive's whole wait.
struct ClockedDevice : SerialDevice {
    int64_t now = 1000000000;
    std::vector<int64_t> sentAt, receivedAt;
    int InitPort(int) override { return 0; }
    bool DataWaiting(int) override { return false; }
    void DiscardInput(int) override {}
    int SendByte(int, uint8_t) override {
        sentAt.push_back(now);
        return 0;
    }
    int Receive(int, uint8_t*, int, int64_t gapNs) override {
        receivedAt.push_back(now);
        now += gapNs;
        return 0;
    }
    void SetModemLines() override {}
    void Pause(int64_t ns) override { now += ns; }
    int64_t NowNs() override { return now; }
    void CloseAll() override {}
};

// The pause after the last byte of a run is waited by the next byte sent,
// not by the receive that follows: the line sees every byte followed by its
// pause, and the answer is read from the moment the last byte went out.
TEST_F(LinkTest, EveryByteKeepsItsPauseAcrossRunsAndTheAnswerIsReadAtOnce) {
    ClockedDevice clocked;
    SetSerialDevice(&clocked);
    Bytes got;
    EXPECT_EQ(Send({1, 2}), 0);
    EXPECT_EQ(Send({3}), 0);
    EXPECT_EQ(Receive(got, 1), 1);  // nothing comes
    EXPECT_EQ(Send({4}), 0);
    SetSerialDevice(nullptr);
    ASSERT_EQ(clocked.sentAt.size(), 4u);
    ASSERT_EQ(clocked.receivedAt.size(), 1u);
    EXPECT_EQ(clocked.sentAt[1] - clocked.sentAt[0], kSerialPacingNs);
    EXPECT_EQ(clocked.sentAt[2] - clocked.sentAt[1], kSerialPacingNs);
    EXPECT_EQ(clocked.receivedAt[0], clocked.sentAt[2]);
    EXPECT_GT(clocked.sentAt[3], clocked.receivedAt[0]);
}

// ---- the real ports ------------------------------------------------------------

// A pseudo-terminal as COM1; the test holds both its sides.
struct PtyCom1 {
    int master = -1, slave = -1;
    PtyCom1() {
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            setenv("VCP58E_COM1", name, 1);
        else
            ADD_FAILURE() << "no pseudo-terminal";
    }
    ~PtyCom1() {
        SerialCloseAll();
        unsetenv("VCP58E_COM1");
        close(slave);
        close(master);
    }
};

TEST_F(LinkTest, OpenLinkFailsWithoutADevice) {
    setenv("VCP58E_COM1", (radio.dir + "/none").c_str(), 1);
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    comPort = 1;
    setenv("VCP58E_COM2", (radio.dir + "/none").c_str(), 1);
    EXPECT_FALSE(SerialDevicePresent(1));
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    // A file that is not a terminal is no serial port either.
    std::ofstream(radio.dir + "/plain") << "x";
    setenv("VCP58E_COM2", (radio.dir + "/plain").c_str(), 1);
    EXPECT_TRUE(SerialDevicePresent(1));
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);
    unsetenv("VCP58E_COM2");
    unsetenv("VCP58E_COM1");
}

// What is left on the line from an exchange that was given up: the port
// holds only the last byte, as the PC's UART did, and OpenLink throws that
// one away, so the next exchange starts clean.
TEST_F(LinkTest, OpenLinkThrowsAwayWhatWasLeftWaiting) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    Bytes got;
    ASSERT_EQ(Receive(got, 2), 0);  // the rest of the ID is not taken
    scripted.AdvanceNs(150000000LL);
    ASSERT_EQ(OpenLink(), kLinkReady);
    EXPECT_FALSE(SerialDataWaiting(comPort));
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
}

TEST_F(LinkTest, PortComesBackWhenTheDeviceReturns) {
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);

    // The radio goes away: the link reports time-outs, it does not hang.
    StopSim();
    EXPECT_EQ(Send(kStx), 1);
    EXPECT_EQ(Receive(got, 1), 1);
    EXPECT_EQ(OpenLink(), kLinkPortTimeout);

    // It comes back: the next call opens the device again, without a new
    // OpenLink.
    StartSim();
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));

    // And once more while the port is open: another radio after OpenLink.
    StopSim();
    StartSim({"--model", "150"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0150AK1"));
}

// A late answer, which came after its exchange was given up, is not read as
// the answer of the next exchange: "PROGRAM" answered after 400 ms, while
// the PC waited only the short time; the PC's STX must get the ID.
TEST_F(LinkTest, LateAnswerDoesNotAnswerTheNextExchange) {
    StartSim({"--program-delay", "400"});
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(B("PROGRAM")), 0);
    EXPECT_EQ(Receive(got, 1), 1);
    scripted.AdvanceNs(300000000LL);  // the ACK comes meanwhile
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    EXPECT_EQ(got, B("P0450DK1"));
}

// VCP58E_TRACE names a file that gets every byte with its direction.
TEST_F(LinkTest, TraceHoldsTheExchange) {
    std::string path = radio.dir + "/trace.txt";
    std::ofstream(path) << "earlier run\n";
    setenv("VCP58E_TRACE", path.c_str(), 1);
    StartSim();
    ASSERT_EQ(OpenLink(), kLinkReady);
    Bytes got;
    ASSERT_EQ(Send(kStx), 0);
    ASSERT_EQ(Receive(got, 8), 0);
    SerialCloseAll();
    unsetenv("VCP58E_TRACE");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1].rfind("# vcp58e serial trace", 0), 0u);
    std::string expected[9] = {"> 02", "< 50", "< 30", "< 34", "< 35", "< 30", "< 44", "< 4B", "< 31"};
    double last = 0;
    for (int i = 0; i < 9; i++) {
        const std::string& line = lines[2 + i];
        ASSERT_GT(line.size(), 5u);
        EXPECT_EQ(line.substr(line.size() - 4), expected[i]);
        double ms = std::stod(line);
        EXPECT_GE(ms, last);
        last = ms;
    }
    // The ID takes its line time: 8 characters at 9600 baud after the STX.
    EXPECT_GT(last, 9.0);
}

// A real port takes an answer whole however its bytes come (one by one at
// the line's pace, in bursts, with a pause inside the time limit), and
// gives back what came when the line stays quiet beyond the limit.
TEST_F(LinkTest, RealPortTakesAnswersAsTheirBytesCome) {
    PtyCom1 pty;
    const int master = pty.master;
    ASSERT_EQ(SerialInitPort(0), 0);
    struct Case {
        const char* what;
        std::vector<int> gapsMs;  // before each byte
        int64_t limitMs;
        int expected;
    } cases[] = {
        {"at the line's pace", {0, 1, 1, 1, 1, 1, 1, 1}, 150, 8},
        {"in two bursts", {0, 0, 0, 20, 0, 0, 0, 0}, 150, 8},
        {"a pause within the limit", {0, 1, 1, 40, 1, 1, 1, 1}, 150, 8},
        {"quiet beyond the limit", {0, 1, 1, 300, 1, 1, 1, 1}, 150, 3},
        {"nothing at all", {}, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread sender([&] {
            uint8_t b = 'a';
            for (int gap : c.gapsMs) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap));
                ASSERT_EQ(write(master, &b, 1), 1);
                b++;
            }
        });
        uint8_t buf[8];
        std::memset(buf, 0xEE, sizeof buf);
        int got = SerialReceive(0, buf, 8, c.limitMs * 1000000LL);
        sender.join();
        EXPECT_EQ(got, c.expected);
        for (int i = 0; i < 8; i++) EXPECT_EQ(buf[i], i < got ? 'a' + i : 0xEE) << i;
        SerialDiscardInput(0);
        usleep(5000);
        SerialDiscardInput(0);
    }
}

// Closing the port gives the device the settings it had before.
TEST_F(LinkTest, ClosingThePortRestoresTheDeviceSettings) {
    PtyCom1 pty;
    const int slave = pty.slave;
    termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    cfsetispeed(&before, B19200);
    cfsetospeed(&before, B19200);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_EQ(OpenLink(), kLinkReady);
    termios during;
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B9600));
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    SerialCloseAll();
    termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}

}  // namespace
