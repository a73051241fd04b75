// Read from radio and Write to radio against the radio simulator over a
// pseudo-terminal: what went over the wire (lrsim's log), what the dialogs
// show, and what is left on the PC and in the radio.
#include "link/clone_transfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/radio_sim.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The data on the PC, whole: what a failed or refused transfer must leave.
struct PcData {
    Bytes radio, work, tuning;
    static PcData Now() {
        return {Bytes(RadioImage, RadioImage + kImageSize), Bytes(WorkImage, WorkImage + kWorkSize),
                Bytes(TuningBlock, TuningBlock + kTuningSize)};
    }
    bool operator==(const PcData&) const = default;
};

// The log of the block reads from address from up to address to.
Lines BlockReads(int from, int to) {
    Lines lines;
    for (int a = from; a < to; a += 8) lines = Cat(lines, BlockReadLog(a));
    return lines;
}

int CountLines(const Lines& log, const std::string& part) {
    int n = 0;
    for (const std::string& line : log) n += line.find(part) != std::string::npos;
    return n;
}

// Puts an ID ("P0450DK1") into an image, last character first.
void PutId(uint8_t* image, const std::string& id) {
    for (int i = 0; i < 8; i++) image[kModelId + 7 - i] = static_cast<uint8_t>(id[i]);
}

struct CloneTest : RadioLinkTest {
    Bytes memory = TestMemory();  // the radio's

    void SetUp() override {
        RadioLinkTest::SetUp();
        // The PC holds other data than the radio: channel 1 on entry 2, a
        // tuning value and the last byte of its own.
        Bytes pc = memory;
        pc[kChFreqNo] = 2;
        pc[kTuneRfLow] = 0x33;
        pc[0xFF] = 0x11;
        LoadPcData(pc);
        std::strcpy(currentFileName, "OTHER.U1T");
    }

    void StartRadio(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--no-pacing", "--image", sim.ImageFile(memory.data())});
        sim.Start(options);
    }

    // Runs the transfer until it is done or waits for a key the script
    // does not have.
    void Transfer(int direction) {
        try {
            RunCloneTransfer(direction);
        } catch (ScriptEnd&) {}
    }
};

// ---- Handshake -------------------------------------------------------------

// How the radio is woken and identified; each case as IdentifyRadio(0) sees
// it and as the wire shows it.
TEST_F(CloneTest, Handshake) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int result;
        Lines log;
    } cases[] = {
        {"already in programming mode: no PROGRAM", {}, kIdAccepted, Identification("P0450DK1")},
        {"asleep: PROGRAM, then STX again",
         {"--asleep"},
         kIdAccepted,
         Cat({"02  ignored (asleep)", "PROGRAM  programming mode"}, Identification("P0450DK1"))},
        {"a slow answer to PROGRAM within the long wait",
         {"--asleep", "--program-delay", "800"},
         kIdAccepted,
         Cat({"02  ignored (asleep)", "PROGRAM  programming mode"}, Identification("P0450DK1"))},
        {"a short ID counts as no answer",
         {"--short-id-once", "3"},
         kIdAccepted,
         Cat({"02  identification P0450DK1 (fault: only 3 bytes)", "PROGRAM  programming mode (already)"},
             Identification("P0450DK1"))},
        {"PROGRAM answered with another byte than ACK",
         {"--asleep", "--program-reply", "15"},
         kIdNoConnection,
         {"02  ignored (asleep)", "PROGRAM  programming mode (fault: answered 15)"}},
        {"PROGRAM answered too late",
         {"--asleep", "--program-delay", "1500"},
         kIdNoConnection,
         {"02  ignored (asleep)", "PROGRAM  programming mode"}},
        {"no answer at all",
         {"--silent"},
         kIdNoConnection,
         {"02  identification P0450DK1 (silent: no answer)",
          "PROGRAM  programming mode (already) (silent: no answer)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRadio(c.options);
        EXPECT_EQ(IdentifyRadio(0), c.result);
        EXPECT_EQ(longWait, 0);
        sim.Stop();
        EXPECT_EQ(sim.Log(), c.log);
    }
    EXPECT_EQ(h.beeps, 0);
}

// A read takes each of the positions 1 to 4 from any of the three model
// codes, tested one by one; positions 5 to 7 are not looked at.
TEST_F(CloneTest, ReadAcceptsModelCodesPositionByPosition) {
    struct Case {
        const char* code;
        int result;
    } cases[] = {
        {"P0450", kIdAccepted},  {"P7373", kIdAccepted},  {"P0173", kIdAccepted},  {"P7450", kIdAccepted},
        {"P0550", kIdWrongType}, {"P0451", kIdWrongType}, {"Q0450", kIdWrongType},
    };
    memory[kBandInfo] = 0x00;
    memory[kRadioType2] = 0xFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StartRadio({"--id-code", c.code});
        EXPECT_EQ(IdentifyRadio(0), c.result);
        sim.Stop();
        // Only an accepted code is acknowledged here; the caller does it for
        // the others.
        std::string id = std::string(c.code) + "\\x00K\\xFF";
        EXPECT_EQ(sim.Log(), c.result == kIdAccepted ? Identification(id) : Lines{"02  identification " + id});
    }
}

// ---- Read ------------------------------------------------------------------

TEST_F(CloneTest, ReadTakesTheWholeMemory) {
    memory[kTuneRfHigh] = 0x9C;
    StartRadio();
    Press(key::Enter, key::Enter);  // Ok, then the key for the final message
    RunCloneTransfer(0);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_TRUE(Shows("Done Reading The Radio Data."));
    EXPECT_EQ(sim.Log(), Cat(Identification("P0450DK1"), BlockReads(0x00, 0x100)));
    EXPECT_EQ(Bytes(RadioImage, RadioImage + kImageSize), memory);
    EXPECT_EQ(RadioImage[0xFF], 0x5A);
    EXPECT_EQ(WorkImage[kChFreqNo], 1);
    EXPECT_EQ(TuningBlock[kTuneRfHigh - kWorkSize], 0x9C);
    EXPECT_EQ(TuningBlock[kTuneRfLow - kWorkSize], 0x70);
    EXPECT_STREQ(currentFileName, "VCP58E.810");
    EXPECT_EQ(oldTypeData, 0);
}

// Every way a read can fail: the dialog, two beeps, what went over the
// wire, and the data on the PC as it was.
TEST_F(CloneTest, ReadFailures) {
    const char* connection = "Check Connection. Retry or Cancel ?";
    struct Case {
        std::vector<std::string> options;
        std::vector<const char*> shown;
        size_t logLines;
        const char* lastLine;
    } cases[] = {
        {{"--silent"}, {connection}, 2, "PROGRAM  programming mode (already) (silent: no answer)"},
        {{"--id-code", "P0550"}, {"Check radio Type. Retry or Cancel ?"}, 2, "06  ACK of identification"},
        {{"--id-code", "P9999"}, {"Warning !!", "Model type is none.", "[ Ok ]"}, 2, "06  ACK of identification"},
        {{"--id-code", "ff"}, {"Model type is none."}, 2, "06  ACK of identification"},
        {{"--bad-address", "5"}, {connection}, 11, "R 00 20 08  read block 0x20 (fault: header address 0x28)"},
        {{"--bad-command", "3"}, {connection}, 7, "R 00 10 08  read block 0x10 (fault: header 'R')"},
        {{"--wrong-ack", "7"}, {connection}, 16, "06  ACK of block 0x30 (fault: answered 15 for ACK)"},
        {{"--silent-after", "10"}, {connection}, 23, "R 00 50 08  read block 0x50 (silent: no answer)"},
        // The last block's data came, its ACK did not.
        {{"--no-ack", "32"}, {connection}, 66, "06  ACK of block 0xF8 (fault: no ACK)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        PcData before = PcData::Now();
        h.beeps = 0;
        StartRadio(c.options);
        Press(key::Enter);  // Ok; then the dialog waits
        Transfer(0);
        for (const char* text : c.shown) EXPECT_TRUE(Shows(text)) << text;
        EXPECT_EQ(h.beeps, 2);
        EXPECT_TRUE(PcData::Now() == before);
        EXPECT_STREQ(currentFileName, "OTHER.U1T");
        sim.Stop();
        Lines log = sim.Log();
        EXPECT_EQ(log.size(), c.logLines);
        if (!log.empty()) {
            EXPECT_EQ(log.back(), c.lastLine);
        }
        ReleaseAllScreens();
    }
}

// Retry starts again at the progress window: the handshake from STX and
// the blocks from address 0x00.
TEST_F(CloneTest, RetryStartsAgainFromTheHandshake) {
    StartRadio({"--bad-address", "5"});
    Press(key::Enter, key::Enter, key::Enter);  // Ok, Retry, the final message
    RunCloneTransfer(0);
    EXPECT_EQ(lastKey, KeyEsc);
    Lines failed = Cat(Identification("P0450DK1"), BlockReads(0x00, 0x20));
    failed.push_back("R 00 20 08  read block 0x20 (fault: header address 0x28)");
    EXPECT_EQ(sim.Log(), Cat(failed, Cat(Identification("P0450DK1"), BlockReads(0x00, 0x100))));
    EXPECT_EQ(Bytes(RadioImage, RadioImage + kImageSize), memory);
    EXPECT_STREQ(currentFileName, "VCP58E.810");
}

// Cancel, at the question or after a failure, leaves the PC as it was.
TEST_F(CloneTest, CancelChangesNothingOnThePc) {
    PcData before = PcData::Now();
    StartRadio({"--no-ack", "32"});
    Press(key::Char('c'));
    RunCloneTransfer(0);
    EXPECT_TRUE(sim.Log().empty());

    Press(key::Enter, key::Char('c'));  // Ok, then Cancel after the failure
    RunCloneTransfer(0);
    EXPECT_EQ(lastKey, KeyC);
    EXPECT_TRUE(Shows("Check Connection. Retry or Cancel ?"));
    EXPECT_TRUE(PcData::Now() == before);
    EXPECT_EQ(RadioImage[0xFF], 0x11);
    EXPECT_STREQ(currentFileName, "OTHER.U1T");
}

// ---- Write -----------------------------------------------------------------

// Only image bytes 0x00 to 0xEF go to the radio; its tuning values and last
// byte stay as they were.
TEST_F(CloneTest, WriteSendsTheEditablePart) {
    StartRadio();
    Bytes pc(RadioImage, RadioImage + kImageSize);
    Press(key::Enter, key::Enter);
    RunCloneTransfer(1);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_TRUE(Shows("Done Writing The PC Data."));
    sim.Stop();
    Lines log = sim.Log();
    ASSERT_EQ(log.size(), 32u);
    EXPECT_EQ(Lines(log.begin(), log.begin() + 2), Identification("P0450DK1"));
    for (int b = 0; b < 30; b++) {
        char line[80];
        int a = 8 * b;
        std::snprintf(line, sizeof line, "W 00 %02X 08 %02X %02X %02X %02X %02X %02X %02X %02X  write block 0x%02X", a,
                      pc[a], pc[a + 1], pc[a + 2], pc[a + 3], pc[a + 4], pc[a + 5], pc[a + 6], pc[a + 7], a);
        EXPECT_EQ(log[2 + b], line);
    }
    Bytes saved = sim.SavedMemory();
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + kWorkSize), Bytes(pc.begin(), pc.begin() + kWorkSize));
    EXPECT_EQ(Bytes(saved.begin() + kWorkSize, saved.end()), Bytes(memory.begin() + kWorkSize, memory.end()));
}

// Whether the data on the PC fits the radio: the IDs compared, the
// questions and the warning box, and whether blocks were written.
TEST_F(CloneTest, WriteChecksTheModel) {
    struct Case {
        const char* name;
        const char* radioId;
        const char* pcId;
        uint8_t mapMode;
        std::vector<KeyEvent> keys;  // after the Ok that starts the write
        const char* shown;
        int beeps;
        int blocks;
    } cases[] = {
        {"same", "P0450DK1", "P0450DK1", 0, {}, "Done Writing The PC Data.", 1, 30},
        {"band information differs", "P0450AK1", "P0450DK1", 0, {}, "Done Writing The PC Data.", 1, 30},
        {"radio type differs", "P0450DK2", "P0450DK1", 0, {}, "Model type is wrong.", 2, 0},
        {"older type, five characters match", "P7373AB ", "P73734T ", 0, {}, "Done Writing The PC Data.", 1, 30},
        {"older type radio, newer data", "P73734T ", "P0450DK1", 0, {}, "Model type is wrong.", 2, 0},
        {"other model", "P0150DK1", "P0450DK1", 0, {}, "Model type is wrong.", 2, 0},
        {"other model, question refused",
         "P0150DK1",
         "P0450DK1",
         1,
         {key::Enter},
         "Model type is wrong. Overwrite ?",
         2,
         0},
        {"other model, Ok", "P0150DK1", "P0450DK1", 1, {key::Char('o')}, "Done Writing The PC Data.", 3, 30},
        {"no model, question refused",
         "P9999DK1",
         "P0450DK1",
         0,
         {key::Enter},
         "Model type is none. Overwrite ?",
         2,
         0},
        {"no model, Ok", "P9999DK1", "P0450DK1", 0, {key::Char('o')}, "Done Writing The PC Data.", 3, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutId(memory.data(), c.radioId);
        PutId(WorkImage, c.pcId);
        memoryMapMode = c.mapMode;
        h.beeps = 0;
        StartRadio();
        Press(key::Enter);
        for (KeyEvent k : c.keys) Press(k);
        Transfer(1);
        EXPECT_TRUE(Shows(c.shown));
        EXPECT_EQ(h.beeps, c.beeps);
        sim.Stop();
        Lines log = sim.Log();
        EXPECT_EQ(Lines(log.begin(), log.begin() + 2), Identification(c.radioId));
        EXPECT_EQ(CountLines(log, "write block"), c.blocks);
        ReleaseAllScreens();
    }
}

// A write that fails after some blocks leaves them in the radio; the PC
// gets its data back.
TEST_F(CloneTest, WriteThatFailsMidwayKeepsTheAcknowledgedBlocks) {
    PcData before = PcData::Now();
    StartRadio({"--silent-after", "10"});
    Press(key::Enter);
    Transfer(1);
    EXPECT_TRUE(Shows("Check Connection. Retry or Cancel ?"));
    EXPECT_TRUE(PcData::Now() == before);
    sim.Stop();
    Lines log = sim.Log();
    // The eleventh block reached the radio, its ACK did not come back.
    EXPECT_EQ(CountLines(log, "write block"), 11);
    Bytes saved = sim.SavedMemory();
    ASSERT_EQ(saved.size(), 256u);
    Bytes pc = before.radio;
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 0x58), Bytes(pc.begin(), pc.begin() + 0x58));
    EXPECT_EQ(Bytes(saved.begin() + 0x58, saved.end()), Bytes(memory.begin() + 0x58, memory.end()));
}

// ---- Progress ----------------------------------------------------------------

// Blocks, percentage and bar: during the loop the address of the block just
// moved; the final call shows the full count.
struct TransferProgressTest : ProgramTest {};

TEST_F(TransferProgressTest, CountsBlocksPercentAndBar) {
    BuildNumberTexts();
    struct Case {
        int total, done;
        const char* blocks;
        const char* percent;
        int cells;
    } cases[] = {
        {10, 0, "  0", "  0", 0},     {255, 0, "  0", "  0", 0},    {255, 8, "  1", "  3", 1},
        {255, 248, " 31", " 97", 31}, {255, 256, " 32", "100", 32}, {239, 232, " 29", " 97", 31},
        {239, 240, " 30", "100", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        for (int col = 24; col < 56; col++) h.video[13 * kScreenCols + col].ch = 0xB0;
        ShowTransferProgress(c.total, c.done);
        EXPECT_EQ(h.Text(29, 12, 3), c.blocks);
        EXPECT_EQ(h.Text(51, 12, 3), c.percent);
        int cells = 0;
        for (int col = 24; col < 56; col++) cells += h.Char(col, 13) == 0xDB;
        EXPECT_EQ(cells, c.cells);
    }
}

}  // namespace

// ---- Backups -----------------------------------------------------------------

// Every read from the radio keeps what the radio sent, before any
// conversion, as a new file in the backups folder; a second read in the
// same second gets a suffix and leaves the first alone. A failed read keeps
// nothing.
TEST_F(CloneTest, ReadKeepsTheRadioMemoryAsABackup) {
    StartRadio();
    Press(key::Enter, key::Enter, key::Enter, key::Enter);
    RunCloneTransfer(0);
    RunCloneTransfer(0);
    const std::string dir = home.path + "/backups/";
    const std::string first = dir + "P0450DK1-19971201-140507-read.U1T";
    const std::string second = dir + "P0450DK1-19971201-140507-read-2.U1T";
    std::ifstream in1(first, std::ios::binary), in2(second, std::ios::binary);
    Bytes b1((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());
    Bytes b2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(b1, memory);
    EXPECT_EQ(b2, memory);
    sim.Stop();

    StartRadio({"--no-ack", "3"});
    Press(key::Enter, key::Char('c'));
    RunCloneTransfer(0);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}
