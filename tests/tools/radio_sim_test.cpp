// The radio simulator's state machine, driven directly: bytes in, answers
// and log lines out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio_sim.h"

namespace {

using lrsim::Radio;
using lrsim::Reaction;
using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kStx = {0x02};
const Bytes kAck = {0x06};

// Holds one simulated radio and plays the serial port itself. The clock only moves by hand, so a
// test can also jump it forward to make the line look quiet.
struct SimFixture {
    Radio radio;
    int64_t clockMs = 0;
    Bytes answers;            // every answer byte, in order
    std::vector<int> delays;  // delay of each answer
    std::vector<std::string> log;

    explicit SimFixture(const lrsim::Faults& faults = {}, bool asleep = false,
                        lrsim::Model model = lrsim::Model::Lr450) {
        uint8_t memory[lrsim::kMemorySize];
        lrsim::LoadBuiltinImage(memory, model);
        radio.faults = faults;
        lrsim::InitRadio(radio, memory, asleep);
    }

    // Feeds the bytes 2 ms apart; returns the answer bytes they brought.
    Bytes Feed(const Bytes& bytes) {
        Bytes got;
        for (uint8_t b : bytes) {
            Reaction r;
            clockMs += 2;
            lrsim::FeedByte(radio, b, clockMs, r);
            for (int i = 0; i < r.lineCount; i++) log.push_back(r.lines[i]);
            if (r.answered) {
                got.insert(got.end(), r.bytes, r.bytes + r.count);
                delays.push_back(r.delayMs);
            }
        }
        answers.insert(answers.end(), got.begin(), got.end());
        return got;
    }
};

// A read request as the radio takes it: the letter, a zero byte, the block address and a length of
// 8.
Bytes ReadCommand(uint8_t address) { return {'R', 0x00, address, 0x08}; }

TEST(RadioSim, IdentifiesWithItsMemoryIdReadBackwards) {
    for (auto [model, id] : {std::pair{lrsim::Model::Lr450, "P0450DK1"}, std::pair{lrsim::Model::Lr150, "P0150AK1"}}) {
        SimFixture sim({}, false, model);
        EXPECT_EQ(sim.Feed(kStx), B(id));
        // The ID is stored last character first, from 0xD7 down to 0xD0.
        for (int i = 0; i < 8; i++) EXPECT_EQ(sim.radio.memory[0xD7 - i], static_cast<uint8_t>(id[i]));
        // The PC's ACK of the ID is answered with one byte.
        EXPECT_EQ(sim.Feed(kAck), kAck);
        EXPECT_EQ(sim.log,
                  (std::vector<std::string>{std::string("02  identification ") + id, "06  ACK of identification"}));
    }
}

TEST(RadioSim, AsleepRadioWakesOnlyOnProgram) {
    SimFixture sim({}, true);
    EXPECT_EQ(sim.Feed(kStx), Bytes{});
    EXPECT_EQ(sim.Feed(B("QUORVEL")), Bytes{});
    EXPECT_EQ(sim.Feed(B("PROGRAM")), kAck);
    EXPECT_EQ(sim.Feed(kStx), B("P0450DK1"));
    EXPECT_EQ(sim.log.front(), "02  ignored (asleep)");
    // The second-to-last line, because the identification that follows the wake-up is logged after
    // it.
    EXPECT_EQ(sim.log[sim.log.size() - 2], "PROGRAM  programming mode");
}

TEST(RadioSim, ServesBlockReadsAndWrites) {
    SimFixture sim;
    Bytes header = {'W', 0x00, 0x20, 0x08};
    Bytes freq = {0x50, 0x62, 0x12, 0x46, 0x00, 0x50, 0x25, 0x46};
    // A read is answered with a 'W' header naming the block, followed by the eight bytes stored at
    // 0x20.
    EXPECT_EQ(sim.Feed(ReadCommand(0x20)), Cat(header, freq));
    EXPECT_EQ(sim.Feed(kAck), kAck);

    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    // A write gets one ACK and no log line besides its own. The read that follows shows the eight
    // bytes were stored.
    EXPECT_EQ(sim.Feed(Cat({'W', 0x00, 0xE8, 0x08}, data)), kAck);
    EXPECT_EQ(sim.Feed(ReadCommand(0xE8)), Cat({'W', 0x00, 0xE8, 0x08}, data));
    EXPECT_EQ(sim.log, (std::vector<std::string>{
                           "R 00 20 08  read block 0x20",
                           "06  ACK of block 0x20",
                           "W 00 E8 08 01 02 03 04 05 06 07 08  write block 0xE8",
                           "R 00 E8 08  read block 0xE8",
                       }));
}

TEST(RadioSim, IgnoresMalformedAndBrokenCommands) {
    SimFixture sim;
    // A block beyond the memory, a write header with another length.
    EXPECT_EQ(sim.Feed({'R', 0x00, 0xFC, 0x08}), Bytes{});
    EXPECT_EQ(sim.Feed({'W', 0x00, 0x20, 0x07}), Bytes{});
    // Not the wake-up word after all: the odd byte is looked at on its own.
    EXPECT_EQ(sim.Feed(B("PRO\x02")), B("P0450DK1"));
    // A command left half-sent is dropped once the line has been quiet.
    sim.Feed({'R', 0x00});
    // Two seconds without bytes make the line quiet long enough for the half-sent command to be
    // dropped before the STX is looked at.
    sim.clockMs += 2000;
    EXPECT_EQ(sim.Feed(kStx), B("P0450DK1"));
    EXPECT_EQ(sim.log, (std::vector<std::string>{
                           "R 00 FC 08  bad block request, ignored",
                           "W 00 20 07  bad block header, ignored",
                           "PRO  not a command, ignored",
                           "02  identification P0450DK1",
                           "R 00  incomplete, dropped",
                           "02  identification P0450DK1",
                       }));
}

TEST(RadioSim, TestModeCommandsAreAcknowledgedAndTracked) {
    SimFixture sim;
    EXPECT_EQ(sim.Feed(B("QUORVEL")), kAck);
    EXPECT_EQ(sim.radio.mode, lrsim::Mode::Test);
    Bytes commands[] = {{'K', 0x16, 0x01}, {'K', 0x16, 0x02}, {'C', 0x02},
                        {'S', 0x06, 0x70}, {'K', 0x11, 0x01}, {'K', 0x11, 0x02}};
    // Every test-mode command, whether a key press, a channel or a tone, is answered with one ACK.
    for (const Bytes& c : commands) EXPECT_EQ(sim.Feed(c), kAck);
    EXPECT_EQ(sim.log, (std::vector<std::string>{
                           "QUORVEL  test mode",
                           "K 16 01  key 0x16 on",
                           "K 16 02  key 0x16 off",
                           "C 02  channel 2",
                           "S 06 70  tone 0x0670",
                           "K 11 01  TX on, channel 2, tone 0x0670",
                           "K 11 02  TX off",
                       }));
    // The closing read is an ordinary block read; STX ends the test mode.
    EXPECT_EQ(sim.Feed(ReadCommand(0xF8)).size(), 12u);
    // After the closing read the radio is still in test mode, so a key command still keys the
    // transmitter. Only the STX that follows switches it off and returns to programming mode.
    EXPECT_EQ(sim.Feed(kAck), kAck);
    EXPECT_EQ(sim.Feed({'K', 0x11, 0x01}), kAck);
    EXPECT_TRUE(sim.radio.txOn);
    EXPECT_EQ(sim.Feed(kStx), B("P0450DK1"));
    EXPECT_FALSE(sim.radio.txOn);
    EXPECT_EQ(sim.radio.mode, lrsim::Mode::Programming);
}

TEST(RadioSim, TuningValueLettersSetTheirTuningBytes) {
    struct Case {
        char letter;
        uint8_t offset;
    } cases[] = {{'P', 0xF3}, {'p', 0xF6}, {'B', 0xF0}, {'M', 0xF1}, {'m', 0xF2}, {'Q', 0xF4}, {'D', 0xF5}};
    // Each letter must change exactly its one tuning byte and leave the rest of the memory as it
    // was. The value counts up from 0x11, so a byte written by the wrong letter would show.
    SimFixture sim;
    sim.Feed(B("QUORVEL"));
    uint8_t value = 0x11;
    for (const Case& c : cases) {
        uint8_t before[lrsim::kMemorySize];
        memcpy(before, sim.radio.memory, sizeof before);
        EXPECT_EQ(sim.Feed({static_cast<uint8_t>(c.letter), value}), kAck) << c.letter;
        for (int i = 0; i < lrsim::kMemorySize; i++)
            EXPECT_EQ(sim.radio.memory[i], i == c.offset ? value : before[i]) << c.letter << " byte " << i;
        value++;
    }
    // Index 0 holds the test-mode entry, so the first letter's line is at index 1; it shows the
    // byte's old value from the built-in image.
    EXPECT_EQ(sim.log[1], "P 11  RF High Power 0xC0 -> 0x11");
}

TEST(RadioSim, FaultsChangeTheAnswers) {
    using F = lrsim::Faults;
    Bytes readAndAck = Cat(ReadCommand(0x20), kAck);
    Bytes freq = {0x50, 0x62, 0x12, 0x46, 0x00, 0x50, 0x25, 0x46};
    // set writes the fault into a default Faults value; in is the bytes fed and out the bytes
    // wanted back.
    struct Case {
        const char* name;
        void (*set)(F&);
        bool asleep;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"silent", [](F& f) { f.silent = true; }, false, Cat(kStx, readAndAck), {}},
        {"program reply", [](F& f) { f.programReply = 0x15; }, true, Cat(B("PROGRAM"), kStx), {0x15}},
        {"short id", [](F& f) { f.shortId = 5; }, false, kStx, B("P0450")},
        {"wrong model", [](F& f) { memcpy(f.idCode, "P0150", 5), f.idCodeSet = true; }, false, kStx, B("P0150DK1")},
        {"no model",
         [](F& f) { memset(f.idCode, 0xFF, 5), f.idCodeSet = true; },
         false,
         kStx,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'D', 'K', '1'}},
        {"bad address", [](F& f) { f.badAddressBlock = 1; }, false, ReadCommand(0x20),
         Cat({'W', 0x00, 0x28, 0x08}, freq)},
        {"R for W", [](F& f) { f.badCommandBlock = 1; }, false, ReadCommand(0x20), Cat({'R', 0x00, 0x20, 0x08}, freq)},
        {"no ACK after block 2", [](F& f) { f.noAckBlock = 2; }, false,
         Cat(Cat({'W', 0, 0, 8}, Bytes(8, 0)), Cat({'W', 0, 8, 8}, Bytes(8, 0))), kAck},
        {"wrong ACK", [](F& f) { f.wrongAckBlock = 1; }, false, Cat({'W', 0, 0, 8}, Bytes(8, 0)), {0x15}},
        {"silent after block 1", [](F& f) { f.silentAfterBlock = 1; }, false, Cat(readAndAck, kStx),
         Cat(Cat({'W', 0x00, 0x20, 0x08}, freq), kAck)},
        {"no entry ACK", [](F& f) { f.noEntryAck = true; }, false, B("QUORVEL"), {}},
        {"ACK of command 2 dropped",
         [](F& f) { f.dropAckCommand = 2; },
         false,
         Cat(B("QUORVEL"), {'K', 0x16, 0x01, 'K', 0x16, 0x02, 'C', 0x01}),
         {0x06, 0x06, 0x06}},
    };
    // Each case gets a fresh radio with only its own fault set, asleep only where the case asks,
    // and is fed its whole input at once. For example, the dropped-ACK case sends the entry word
    // and three commands and gets three ACKs: the entry's, the first command's and the third's.
    for (const Case& c : cases) {
        F f;
        c.set(f);
        SimFixture sim(f, c.asleep);
        EXPECT_EQ(sim.Feed(c.in), c.out) << c.name;
    }
}

TEST(RadioSim, DelaysComeWithTheAnswers) {
    lrsim::Faults f;
    f.answerDelayMs = 30;
    f.programDelayMs = 700;
    f.entryDelayMs = 900;
    SimFixture sim(f, true);
    sim.Feed(Cat(B("PROGRAM"), Cat(kStx, Cat(kAck, B("QUORVEL")))));
    // Each delay belongs to the answer it came with: 700 ms for the PROGRAM ACK, 30 ms for the ID
    // and for the ACK after it, and 900 ms for the test-mode entry ACK.
    EXPECT_EQ(sim.delays, (std::vector<int>{700, 30, 30, 900}));
}

}  // namespace
