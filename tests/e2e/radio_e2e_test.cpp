// The real vcp58e against the real lrsim, each in its own pseudo-terminal,
// in real time: a read from the radio, test mode, and what reaches the
// radio when the program is killed or the user types during a transfer.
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
#include "e2e/vterm_harness.h"
#include "link/serial_link.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "support/lrsim_process.h"

extern char** environ;

namespace {

using Lines = std::vector<std::string>;

using Lrsim = LrsimProcess;

constexpr const char* kRight = "\x1b[C";

// The program on the main screen with COM1 on lrsim's line.
bool StartProgram(E2eTerminal& t, const Lrsim& sim) {
    E2eOptions options;
    options.env = {{"VCP58E_COM1", sim.link}};
    if (!t.Start(options) || !t.WaitAnywhere("Press any key to start.", 5000)) return false;
    t.Send(keys::kEnter);
    return t.WaitText(0, 0, "  File  Edit  Program  Setup", 5000);
}

// Program > Read from radio, confirmed; the transfer runs.
void StartRead(E2eTerminal& t) {
    t.Send(keys::kF12);
    t.Pump(100);
    t.Send(kRight);
    t.Pump(50);
    t.Send(kRight);
    t.Pump(50);
    t.Send("r");
    ASSERT_TRUE(t.WaitAnywhere("Read data from the radio.", 3000)) << t.Screen();
    t.Send(keys::kEnter);
}

// Reads the radio, then opens test mode and keys the transmitter.
void TransmitInTestMode(E2eTerminal& t, const Lrsim& sim) {
    StartRead(t);
    ASSERT_TRUE(t.WaitAnywhere("Done Reading The Radio Data.", 10000)) << t.Screen();
    t.Send(keys::kEnter);
    t.Pump(200);
    t.Send(keys::kF12);  // the menu opens on Program again
    t.Pump(100);
    t.Send("t");
    ASSERT_TRUE(t.WaitAnywhere("Test Mode Channel & Signalling", 10000)) << t.Screen();
    t.Send(" ");
    ASSERT_TRUE(sim.WaitLog("TX on")) << t.Screen();
    t.Pump(100);  // the ACK has come back: the window shows TX
}

// Killed while the radio transmits: the program switches the transmitter
// off before it ends, as leaving test mode does.
class KilledWhileTransmitting : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileTransmitting, RadioIsToldToStop) {
    Lrsim sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start({"--no-pacing"}));
    E2eTerminal t;
    ASSERT_TRUE(StartProgram(t, sim)) << t.Screen();
    TransmitInTestMode(t, sim);
    kill(t.pid, GetParam());
    int status = t.WaitExit();
    ASSERT_NE(status, -1) << t.Screen();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    EXPECT_FALSE(t.altScreen);
    sim.Stop();
    Lines log = sim.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "C 01  channel 1");
    EXPECT_EQ(log.back(), "K 11 02  TX off");
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileTransmitting, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

// Esc typed while the blocks move is typed ahead like any key: the flush
// drops it, and the final message waits for a key typed after it.
TEST(RadioE2e, EscTypedDuringATransferIsDropped) {
    Lrsim sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start());  // paced: the read takes about a second
    E2eTerminal t;
    ASSERT_TRUE(StartProgram(t, sim)) << t.Screen();
    StartRead(t);
    ASSERT_TRUE(sim.WaitLog("read block 0x10")) << t.Screen();
    t.Send(keys::kEsc);
    ASSERT_TRUE(t.WaitAnywhere("Done Reading The Radio Data.", 10000)) << t.Screen();
    t.Pump(400);
    EXPECT_NE(t.Screen().find("Done Reading The Radio Data."), std::string::npos) << t.Screen();
    t.Send(keys::kEnter);
    t.Pump(200);
    EXPECT_EQ(t.Screen().find("Done Reading The Radio Data."), std::string::npos) << t.Screen();
}

// The link code on the real port (termios) against lrsim on its line, in
// real time: a whole answer, a short one, and a silent radio's time-out.
TEST(RadioE2e, RealPortAgainstLrsim) {
    ScriptedHost scripted;
    scripted.realTime = true;
    SetHost(&scripted);
    SetSerialDevice(nullptr);
    comPort = 0;
    longWait = 0;
    InstallLinkTickHook();
    for (const char* fault : {"", "--short-id", "--silent"}) {
        SCOPED_TRACE(fault);
        Lrsim sim;
        std::vector<std::string> options;
        if (*fault) options.push_back(fault);
        if (std::string(fault) == "--short-id") options.push_back("3");
        ASSERT_NO_FATAL_FAILURE(sim.Start(options));
        setenv("VCP58E_COM1", sim.link.c_str(), 1);
        ASSERT_EQ(OpenLink(), kLinkReady);
        const uint8_t stx = 0x02;
        uint8_t id[8];
        std::memset(id, 0xEE, sizeof id);
        ASSERT_EQ(SendBytes(&stx, 1), 0);
        auto start = std::chrono::steady_clock::now();
        int r = ReceiveBytes(id, 8);
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string got(reinterpret_cast<char*>(id), 8);
        if (*fault == 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(got, "P0450DK1");
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(got, std::string(fault) == "--short-id" ? "P04\xEE\xEE\xEE\xEE\xEE" : std::string(8, '\xEE'));
            // More than 4 ticks without a byte, at most 5 (and some slack).
            EXPECT_GE(waited, 4 * kTickSeconds);
            EXPECT_LE(waited, 5 * kTickSeconds + 0.3);
        }
        SerialCloseAll();
    }
    RemoveLinkTickHook();
    unsetenv("VCP58E_COM1");
}

}  // namespace
