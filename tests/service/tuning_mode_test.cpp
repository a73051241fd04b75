// Tuning mode against the radio simulator, entered with F10 from test mode:
// the commands of each item (lrsim's log), the 0..255 scale with its
// limits and the inverted items, Esc and Enter, a failed step, and the
// radio's memory following the values.
#include "service/tuning_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "service/test_mode.h"
#include "support/radio_sim.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

struct Item {
    char letter;
    const char* name;
    int offset;  // image byte
    uint8_t selection;
    int pairs;  // selection pairs sent
};

const Item kItems[7] = {
    {'P', "RF High Power", kTuneRfHigh, 0x11, 1},
    {'p', "RF Low Power", kTuneRfLow, 0x11, 2},
    {'B', "Battery", kTuneBattery, 0x16, 1},
    {'M', "Squelch Level (Tight)", kTuneSqlTight, 0x12, 1},
    {'m', "Squelch Level (Open)", kTuneSqlOpen, 0x12, 2},
    {'Q', "QT Deviation", kTuneQtDev, 0x14, 1},
    {'D', "DQT Deviation", kTuneDqtDev, 0x15, 1},
};

// 'K' with a key code and 1 (on) or 2 (off), as lrsim logs it; key 0x11 is
// the transmitter.
std::string Key(uint8_t code, int action) {
    char line[64];
    if (code == 0x11 && action == 1) return "K 11 01  TX on, channel 1, tone 0x0000";
    if (code == 0x11) return "K 11 02  TX off";
    std::snprintf(line, sizeof line, "K %02X %02X  key 0x%02X %s", code, action, code, action == 1 ? "on" : "off");
    return line;
}

const Lines kSequence = {Key(0x13, 1), Key(0x17, 1), Key(0x13, 2), Key(0x17, 2)};

Lines Selection(int item) {
    Lines lines;
    for (int i = 0; i < kItems[item].pairs; i++)
        lines = Cat(lines, {Key(kItems[item].selection, 1), Key(kItems[item].selection, 2)});
    return lines;
}

std::string Value(int item, uint8_t before, uint8_t sent) {
    char line[80];
    std::snprintf(line, sizeof line, "%c %02X  %s 0x%02X -> 0x%02X", kItems[item].letter, sent, kItems[item].name,
                  before, sent);
    return line;
}

// The values sent for an item, in order, from a log.
Bytes ValuesSent(const Lines& log, int item) {
    Bytes sent;
    for (const std::string& line : log) {
        if (line.size() > 4 && line[0] == kItems[item].letter && line[1] == ' ')
            sent.push_back(static_cast<uint8_t>(std::stoi(line.substr(2, 2), nullptr, 16)));
    }
    return sent;
}

struct TuningTest : RadioLinkTest {
    Bytes memory = TestMemory();

    // Test mode started, F10 pressed: the tuning menu is next.
    void StartRadio(std::vector<std::string> options = {}) {
        LoadPcData(memory);
        options.insert(options.begin(), {"--no-pacing", "--image", sim.ImageFile(memory.data())});
        sim.Start(options);
        Press(key::F(10));
    }

    // Opens an item from the top of the menu.
    void Open(int item) {
        for (int i = 0; i < item; i++) Press(key::Down);
        Press(key::Enter);
    }

    Lines Run() { return RunForLog(RunTestMode); }

    // The log after the test mode start and the F10 that opened the menu.
    Lines Tuning(const Lines& log) {
        return LogAfter(log, Cat(TestModeStartLog(), {"C 01  channel 1", "K 11 02  TX off"}));
    }

    uint8_t Tuned(int item) { return TuningBlock[kItems[item].offset - kWorkSize]; }

    int Cells(int col, int row, int width) {
        int n = 0;
        for (int i = 0; i < width; i++) n += h.Char(col + i, row) == 0xDB;
        return n;
    }
};

// Each item: the tuning sequence, its selection pair (twice for RF Low
// Power and Squelch Level (Open)), and, on Enter, its value and item end
// and the tuning sequence again.
TEST_F(TuningTest, EachItemSendsItsCommands) {
    StartRadio();
    for (int item = 0; item < 7; item++) {
        Press(key::Enter, key::Enter);
        Press(key::Down);
    }
    Press(key::Esc);
    Lines log = Run();
    Lines expected;
    for (int item = 0; item < 7; item++) {
        uint8_t v = memory[kItems[item].offset];
        expected = Cat(expected, Cat(Cat(kSequence, Selection(item)),
                                     Cat({Value(item, v, v), Key(kItems[item].selection, 2)}, kSequence)));
    }
    EXPECT_EQ(Tuning(log), Cat(expected, BlockReadLog(0xF8)));
    EXPECT_FALSE(TransmitterOn(log));
    EXPECT_EQ(lastKey, KeyEsc);
}

TEST_F(TuningTest, MenuAndCaution) {
    StartRadio();
    Press(key::Up);
    UntilScriptEnds([] { RunTestMode(); });
    EXPECT_EQ(h.Text(12, 19, 22), "Print Tuning Data(=F5)");
    EXPECT_EQ(h.Attr(12, 19), colHighlight);
    EXPECT_NE(h.Attr(12, 12), colHighlight);
    EXPECT_TRUE(Shows("Caution !!"));
    EXPECT_TRUE(Shows("The radio begin to transmit"));
}

// The value v moves on a 0..255 scale and stops at its ends, where a key
// still sends the (unchanged) byte; Battery and the squelch items show
// 255 minus the stored byte, so Right lowers it.
TEST_F(TuningTest, ScaleAndItsLimits) {
    struct Case {
        int item;
        uint8_t start;
        KeyEvent key;
        int presses;
        Bytes sent;
        int shown;
        const char* tx;
    } cases[] = {
        {0, 0xFE, key::Right, 3, {0xFF, 0xFF, 0xFF}, 255, "TX"},
        {0, 0x01, key::Left, 3, {0x00, 0x00, 0x00}, 0, "TX"},
        {2, 0x01, key::Right, 3, {0x00, 0x00, 0x00}, 255, "TX"},
        {2, 0xFE, key::Left, 2, {0xFF, 0xFF}, 0, "TX"},
        {2, 0x80, key::Right, 1, {0x7F}, 128, "TX"},
        {3, 0x60, key::Left, 1, {0x61}, 158, "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kItems[c.item].name + std::string(" ") + std::to_string(c.start));
        memory = TestMemory();
        memory[kItems[c.item].offset] = c.start;
        StartRadio();
        Open(c.item);
        for (int i = 0; i < c.presses; i++) Press(c.key);
        Lines log = Run();
        EXPECT_EQ(ValuesSent(log, c.item), c.sent);
        char data[16];
        std::snprintf(data, sizeof data, "Data : %3d", c.shown);
        EXPECT_EQ(h.Text(35, 18, 10), data);
        EXPECT_EQ(Cells(25, 14, 31), c.shown / 8 > 31 ? 31 : c.shown / 8);
        EXPECT_EQ(Cells(37, 16, 7), c.shown % 8);
        EXPECT_EQ(h.Text(21, 8, 2), c.tx);
        EXPECT_EQ(Tuned(c.item), c.sent.back());
        ReleaseAllScreens();
    }
}

// Esc sends the value the window started with and leaves test mode.
TEST_F(TuningTest, EscSendsTheStartValue) {
    StartRadio();
    Open(0);
    Press(key::Right, key::Esc);
    Lines log = Run();
    EXPECT_EQ(Tuning(log), Cat(Cat(Cat(kSequence, Selection(0)), {Value(0, 0xC0, 0xC1), Value(0, 0xC1, 0xC0)}),
                               Cat(kSequence, BlockReadLog(0xF8))));
    EXPECT_EQ(Tuned(0), 0xC0);
    EXPECT_EQ(sim.SavedMemory()[kTuneRfHigh], 0xC0);
}

// Enter keeps the value: the radio has it, and the next window starts from
// it (Esc there sends it back).
TEST_F(TuningTest, EnterKeepsTheValueForTheNextWindow) {
    StartRadio();
    Open(0);
    Press(key::Right, key::Right, key::Enter);
    Press(key::Enter, key::Esc);
    Lines log = Run();
    EXPECT_EQ(ValuesSent(log, 0), (Bytes{0xC1, 0xC2, 0xC2, 0xC2}));
    EXPECT_EQ(Tuned(0), 0xC2);
    EXPECT_EQ(txOn, 0);
    Bytes saved = sim.SavedMemory();
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(saved[kTuneRfHigh], 0xC2);
}

// A step whose ACK does not come leaves the PC on the value before it;
// Retry sends that value, Cancel ends tuning and test mode at once.
TEST_F(TuningTest, FailedStepKeepsThePreviousValue) {
    // Commands: mode keys 1-2, F10's channel and TX off 3-4, the tuning
    // sequence 5-8, the selection pair 9-10, the steps 11 and 12.
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        Bytes sent;
        Lines tail;
    } cases[] = {
        {"Retry",
         {key::Enter, key::Enter, key::Esc},
         {0xC1, 0xC2, 0xC1, 0xC1},
         Cat(Cat({Key(0x11, 2)}, kSequence), BlockReadLog(0xF8))},
        {"Cancel", {key::Char('c')}, {0xC1, 0xC2}, {Key(0x11, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.beeps = 0;
        StartRadio({"--drop-ack", "12"});
        Open(0);
        Press(key::Right, key::Right);
        for (KeyEvent k : c.keys) Press(k);
        Lines log = Run();
        EXPECT_EQ(ValuesSent(log, 0), c.sent);
        EXPECT_EQ(Lines(log.end() - static_cast<long>(c.tail.size()), log.end()), c.tail);
        EXPECT_EQ(Tuned(0), 0xC1);
        EXPECT_EQ(h.beeps, 2);
        EXPECT_FALSE(TransmitterOn(log));
        ReleaseAllScreens();
    }
}

// Esc whose value is lost: Retry sends the start value again (not the value
// the PC kept for the radio), and the window closes on it.
TEST_F(TuningTest, RetryAfterAFailedEscSendsTheStartValue) {
    StartRadio({"--drop-ack", "12"});
    Open(0);
    Press(key::Right, key::Esc, key::Enter);
    Lines log = Run();
    EXPECT_EQ(ValuesSent(log, 0), (Bytes{0xC1, 0xC0, 0xC0}));
    EXPECT_EQ(Tuned(0), 0xC0);
    EXPECT_EQ(sim.SavedMemory()[kTuneRfHigh], 0xC0);
}

}  // namespace
