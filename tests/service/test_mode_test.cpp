// Test mode against the radio simulator over a pseudo-terminal: the start
// sequence, the commands each key sends (lrsim's log), the failures, and
// that the radio's transmitter is off on every way out.
#include "service/test_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/radio_sim.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

std::string Channel(int n) {
    char line[32];
    std::snprintf(line, sizeof line, "C %02X  channel %d", n, n);
    return line;
}

std::string TxOn(int channel, const char* tone = "0000") {
    return "K 11 01  TX on, channel " + std::to_string(channel) + ", tone 0x" + tone;
}

const std::string kTxOff = "K 11 02  TX off";
const Lines kClosingRead = BlockReadLog(0xF8);

// Clears frequency-table entries in a memory.
void ClearEntries(Bytes& m, std::initializer_list<int> entries) {
    for (int i : entries)
        for (int b = 0; b < 4; b++) m[kFreqTable + 4 * i + b] = 0xFF;
}

struct TestModeTest : RadioLinkTest {
    Bytes memory = TestMemory();  // the radio's, and the PC's unless a test changes it

    void SetUp() override {
        RadioLinkTest::SetUp();
        oldTypeData = 0;
    }

    // The PC's data is the radio's memory.
    void StartRadio(std::vector<std::string> options = {}) {
        LoadPcData(memory);
        StartRadioOnly(options);
    }
    void StartRadioOnly(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--no-pacing", "--image", sim.ImageFile(memory.data())});
        sim.Start(options);
    }

    // Runs test mode until it ends or waits for a key the script does not
    // have; then the log.
    Lines Run() { return RunForLog(RunTestMode); }
};

TEST_F(TestModeTest, StartSequenceAndTransmitterOnAndOff) {
    StartRadio();
    // Up shows entry 2; Space keys the transmitter on the channel last sent
    // (entry 1) all the same, and Space again releases it.
    Press(key::Up, key::Space, key::Space, key::Esc);
    Lines log = Run();
    EXPECT_EQ(log, Cat(TestModeStartLog(), Cat({Channel(1), TxOn(1), Channel(1), kTxOff}, kClosingRead)));
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_TRUE(Shows("Test Mode Channel & Signalling"));
    EXPECT_EQ(h.beeps, 0);
    for (int i = 0; i < 7; i++) EXPECT_EQ(TuningBlock[i], memory[kTuneBattery + i]) << i;
    EXPECT_FALSE(TransmitterOn(log));
}

TEST_F(TestModeTest, WindowShowsTheTransmitterOn) {
    StartRadio();
    Press(key::Space);
    UntilScriptEnds([] { RunTestMode(); });
    EXPECT_EQ(h.Text(21, 8, 2), "TX");
    EXPECT_EQ(h.Attr(21, 8), colBorderInfo);
    EXPECT_EQ(h.Text(21, 5, 18), "Freq. Table No.[1]");
    EXPECT_EQ(h.Text(21, 7, 26), "RF [461.26250]MHz   [None ");
    EXPECT_EQ(h.Text(41, 6, 14), "Signalling[ 0]");
    sim.Stop();
    EXPECT_TRUE(TransmitterOn(sim.Log()));
}

// What stops test mode before its window: the dialog, and how far the
// radio was taken.
TEST_F(TestModeTest, StartFailures) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        void (*radio)(Bytes&);  // the radio's memory, when not the PC's data
        void (*pc)(Bytes&);
        std::vector<const char*> shown;
        Lines log;
    } cases[] = {
        {"no answer",
         {"--silent"},
         nullptr,
         nullptr,
         {"Check Connection. Retry or Cancel ?"},
         {"02  identification P0450DK1 (silent: no answer)",
          "PROGRAM  programming mode (already) (silent: no answer)"}},
        {"another radio",
         {},
         [](Bytes& m) { m[kBandInfo] = 'A'; },
         nullptr,
         {"Error !!", "Model name mismatch", "Execute read from radio.", "Press any key."},
         Cat(Identification("P0450AK1"), {"06  ACK"})},
        // Entry 1 is set only on the PC, entries 2 to 4 only in the radio.
        {"no entry set on both sides",
         {},
         [](Bytes& m) { ClearEntries(m, {0}); },
         [](Bytes& m) {
             ClearEntries(m, {1, 2, 3});
         },
         {"Test frequency is none.", "Press any key."},
         Cat(Identification("P0450DK1"),
             Cat(Cat(Cat(BlockReadLog(0x20), BlockReadLog(0x28)), Cat(BlockReadLog(0x30), BlockReadLog(0x38))),
                 BlockReadLog(0x40)))},
        {"no answer to the entry word",
         {"--no-entry-ack"},
         nullptr,
         nullptr,
         {"Check Connection. Retry or Cancel ?"},
         [] {
             Lines l = TestModeStartLog();
             l.resize(l.size() - 2);
             l.back() += " (fault: no ACK)";
             return l;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pc = TestMemory();
        if (c.pc != nullptr) c.pc(pc);
        LoadPcData(pc);
        memory = TestMemory();
        if (c.radio != nullptr) c.radio(memory);
        StartRadioOnly(c.options);
        h.beeps = 0;
        Lines log = Run();
        for (const char* text : c.shown) EXPECT_TRUE(Shows(text)) << text;
        EXPECT_EQ(h.beeps, 2);
        EXPECT_EQ(log, c.log);
        ReleaseAllScreens();
    }
}

// Older-type data: no frequency check, entries 1 to 3 only, and the tone
// "None" sent as FF FF.
TEST_F(TestModeTest, OlderTypeData) {
    // The older layout keeps its three frequencies at 0x1C, 0x2C and 0x3C.
    Bytes pc = TestMemory();
    const uint8_t freqs[3][4] = {{0x50, 0x62, 0x12, 0x46}, {0x00, 0x75, 0x14, 0x46}, {0x50, 0x87, 0x14, 0x46}};
    for (int i = 0; i < 3; i++)
        for (int b = 0; b < 4; b++) pc[0x1C + 0x10 * i + b] = freqs[i][b];
    const char code[6] = "3737P";
    for (int i = 0; i < 5; i++) pc[kModelCode + i] = static_cast<uint8_t>(code[i]);
    LoadPcData(pc);
    ASSERT_EQ(oldTypeData, 1);
    StartRadioOnly({"--id-code", "P7373"});
    Press(key::Up, key::Enter, key::Up, key::Enter, key::Up, key::Enter);  // entries 2, 3, then 1 again
    Press(key::Right, key::Enter, key::Esc);                               // signalling "None"
    Lines log = Run();
    Lines start = TestModeStartLog("P7373DK1", false);
    EXPECT_EQ(LogAfter(log, start), Cat({Channel(2), kTxOff, Channel(3), kTxOff, Channel(1), kTxOff,
                                         "S FF FF  tone 0xFFFF", Channel(1), kTxOff},
                                        kClosingRead));
    EXPECT_EQ(entryCount, 3);
}

// Up and Down skip entries without a frequency and wrap at entry 9; a
// typed 0 beeps and takes the first set entry from entry 1 on; a typed
// entry that is not set beeps and keeps the last one.
TEST_F(TestModeTest, ChoosingTheTestChannel) {
    ClearEntries(memory, {0, 3});
    const uint8_t entry9[4] = {0x00, 0x75, 0x14, 0x46};
    for (int b = 0; b < 4; b++) memory[kFreqTable + 4 * 8 + b] = entry9[b];
    StartRadio();
    Type("0");
    Press(key::Enter);
    Type("1");
    Press(key::Enter);
    Press(key::Up, key::Up, key::Enter);  // entry 3, then past 4 to 8 to 9
    Press(key::Up, key::Enter);           // past 9 and 1 to 2
    Press(key::Down, key::Enter);         // back to 9
    Press(key::Esc);
    Lines log = Run();
    EXPECT_EQ(LogAfter(log, TestModeStartLog()),
              Cat({Channel(2), kTxOff, Channel(2), kTxOff, Channel(9), kTxOff, Channel(2), kTxOff, Channel(9), kTxOff},
                  kClosingRead));
    EXPECT_EQ(h.beeps, 4);
}

// Down on "None" gives tone 39 (250.3 Hz), Up on it "None" again; a typed
// number above 39 beeps and is taken as 39.
TEST_F(TestModeTest, ChoosingTheTone) {
    StartRadio();
    Press(key::Right, key::Down, key::Enter, key::Up, key::Enter);
    Type("45");
    Press(key::Enter, key::Esc);
    Lines log = Run();
    const std::string tone39 = "S 25 03  tone 0x2503", none = "S 00 00  tone 0x0000";
    EXPECT_EQ(LogAfter(log, TestModeStartLog()),
              Cat({tone39, Channel(1), kTxOff, none, Channel(1), kTxOff, tone39, Channel(1), kTxOff}, kClosingRead));
    EXPECT_EQ(h.beeps, 2);
    EXPECT_EQ(testTone, 39);
    EXPECT_EQ(h.Text(42, 7, 5), "250.3");
}

// A command whose ACK does not come stops its sequence; Retry sends the
// whole sequence again.
TEST_F(TestModeTest, RetrySendsTheWholeSequenceAgain) {
    StartRadio({"--drop-ack", "4"});  // the mode keys are commands 1 and 2
    Press(key::Space, key::Enter, key::Space, key::Esc);
    Lines log = Run();
    EXPECT_EQ(
        LogAfter(log, TestModeStartLog()),
        Cat({Channel(1), TxOn(1) + " (fault: ACK dropped)", Channel(1), TxOn(1), Channel(1), kTxOff}, kClosingRead));
    EXPECT_EQ(h.beeps, 2);
}

// Cancel after a failed command ends test mode at once, without the
// closing read; the transmitter, which the lost answer may have left on,
// is told once more to stop.
TEST_F(TestModeTest, CancelAfterAFailureEndsWithoutTheClosingRead) {
    StartRadio({"--drop-ack", "4"});
    Press(key::Space, key::Char('c'));
    Lines log = Run();
    EXPECT_EQ(LogAfter(log, TestModeStartLog()), (Lines{Channel(1), TxOn(1) + " (fault: ACK dropped)", kTxOff}));
    EXPECT_FALSE(TransmitterOn(log));
    EXPECT_TRUE(Shows("Check Connection. Retry or Cancel ?"));
}

// However test mode is left while the radio transmits, it is told to stop
// first.
TEST_F(TestModeTest, EveryWayOutSwitchesTheTransmitterOff) {
    struct Case {
        const char* name;
        void (*keys)(TestModeTest&);
        Lines after;  // after channel 1 and TX on
    } cases[] = {
        {"Up", [](TestModeTest& t) { t.Press(key::Up, key::Esc); }, Cat({Channel(1), kTxOff}, kClosingRead)},
        {"Enter", [](TestModeTest& t) { t.Press(key::Enter, key::Esc); }, Cat({Channel(1), kTxOff}, kClosingRead)},
        {"signalling", [](TestModeTest& t) { t.Press(key::Right, key::Enter, key::Esc); },
         Cat({"S 00 00  tone 0x0000", Channel(1), kTxOff}, kClosingRead)},
        {"F10, then Esc in the tuning menu", [](TestModeTest& t) { t.Press(key::F(10), key::Esc); },
         Cat({Channel(1), kTxOff}, kClosingRead)},
        {"Esc", [](TestModeTest& t) { t.Press(key::Esc); }, Cat({Channel(1), kTxOff}, kClosingRead)},
        {"Alt", [](TestModeTest& t) { t.h.Tap(kFlagAlt); }, Cat({Channel(1), kTxOff}, kClosingRead)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRadio();
        Press(key::Space);
        c.keys(*this);
        Lines log = Run();
        EXPECT_EQ(LogAfter(log, TestModeStartLog()), Cat({Channel(1), TxOn(1)}, c.after));
        EXPECT_FALSE(TransmitterOn(log));
        EXPECT_EQ(txOn, 0);
        ReleaseAllScreens();
    }
}

}  // namespace
