// The subcommands run as the real vcp58e against lrsim on pseudo-terminals:
// the verified write, refusals, backups, the fleet and every exit code.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/cli_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The radio's memory with one code of channel 1 changed: a data file to write.
Bytes ChangedPlan() {
    Bytes b = TestMemory();
    b[kChCodes] = 0x23;  // ch 1 QT/DQT No.1: D023N
    b[kChCodes + 1] = 0x80;
    b[kChCodeSelect] = 3;
    return b;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

struct CliCommandTest : CliTest {
    Bytes memory = TestMemory();
    void StartRadio(std::vector<std::string> options = {}) {
        // The commands' waits are the link's own; the radio's line time
        // would only make the tests slower.
        options.insert(options.begin(), {"--no-pacing", "--image", sim.ImageFile(memory.data())});
        sim.Start(options);
    }
};

// read, then write of a changed plan, then verify: the radio ends holding
// the plan in the written range and its own tuning bytes; backups of the
// read and of the memory before the write hold what the radio had.
TEST_F(CliCommandTest, ReadWriteVerifyRoundTrip) {
    StartRadio();
    CliRun r = Run({"read", Path("a.u1t")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(SlurpBytes(Path("a.u1t")), memory);

    Bytes plan = ChangedPlan();
    plan[kTuneRfHigh] = 0x01;  // tuning bytes are never written
    WriteBytes(Path("plan.u1t"), plan);
    r = Run({"write", "--json", Path("plan.u1t")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\"verified\":true"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is no terminal
    r = Run({"verify", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    sim.Stop();

    Bytes radio = sim.SavedMemory();
    ASSERT_EQ(radio.size(), 256u);
    EXPECT_TRUE(std::equal(radio.begin(), radio.begin() + kWorkSize, plan.begin()));
    EXPECT_TRUE(std::equal(radio.begin() + kWorkSize, radio.end(), memory.begin() + kWorkSize));
    std::vector<std::string> log = sim.Log();
    EXPECT_EQ(Count(log, "write block"), 30);
    EXPECT_EQ(Count(log, "02  identification"), 3);  // one each: read, write, verify

    std::vector<std::string> backups = Backups();
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(Count(backups, "P0450DK1-"), 3);
    EXPECT_EQ(Count(backups, "-before-write.U1T"), 1);
    EXPECT_EQ(Count(backups, "-read"), 2);
    for (const std::string& b : backups) {
        Bytes bytes = SlurpBytes(home.path + "/backups/" + b);
        if (b.find("before-write") != std::string::npos) {
            EXPECT_EQ(bytes, memory);
        }
    }
    r = Run({"backups"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(Lines(r.out).size(), 3u);
}

// A radio of another model: refused with exit 4 before any block moved;
// --force writes it.
TEST_F(CliCommandTest, WrongModelIsRefusedUnlessForced) {
    sim.Start({"--no-pacing", "--model", "150"});
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliRun r = Run({"write", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitModel);
    EXPECT_NE(r.err.find("P0150"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(Count(sim.Log(), "block"), 0);
    EXPECT_TRUE(Backups().empty());

    r = Run({"write", "--force", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(Count(sim.Log(), "write block"), 30);
}

// The radio ACKs a block but keeps its old data: the read-back finds it
// and names the field.
TEST_F(CliCommandTest, ReadBackMismatchNamesTheField) {
    // 32 block reads for the backup, then the writes: block 0x50 is the
    // 11th write.
    StartRadio({"--drop-write", std::to_string(32 + 0x50 / 8 + 1)});
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliRun r = Run({"write", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitMismatch) << r.err;
    EXPECT_NE(r.out.find("ch 1 QT/DQT No.1 D023N -> 94.8"), std::string::npos) << r.out;
    EXPECT_EQ(Count(Lines(r.out), "->"), 1) << r.out;
    EXPECT_NE(r.err.find("before-write"), std::string::npos) << r.err;
}

// Each exit code, with its cause in words.
TEST_F(CliCommandTest, EveryExitCode) {
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    WriteBytes(Path("short.u1t"), Bytes(100, 0));
    struct Case {
        std::vector<std::string> simOptions;  // empty: no radio started
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{}, {"export", Path("plan.u1t")}, kExitOk, ""},
        {{}, {"read"}, kExitUsage, "missing"},
        {{}, {"write", "--bogus", Path("plan.u1t")}, kExitUsage, "unknown option"},
        {{}, {"write", Path("none.u1t")}, kExitFile, "no data file"},
        {{}, {"show", Path("short.u1t")}, kExitFile, "holds 100 bytes"},
        {{}, {"read", "--port", Path("nothing"), Path("x.u1t")}, kExitLink, "vcp58e ports"},
        {{"--silent"}, {"read", Path("x.u1t")}, kExitLink, "programming mode"},
        {{"--no-ack", "5"}, {"read", Path("x.u1t")}, kExitLink, "block 5 of 32"},
        {{"--id-code", "P9999"}, {"read", Path("x.u1t")}, kExitModel, "no model"},
        {{"--id-code", "P0150"}, {"write", Path("plan.u1t")}, kExitModel, "--force"},
        {{"--model", "450"}, {"verify", Path("plan.u1t")}, kExitMismatch, "differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        if (!c.simOptions.empty()) StartRadio(c.simOptions);
        CliRun r = Run(c.args);
        sim.Stop();
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Two radios on two ports side by side, each written and verified, each
// logged.
TEST_F(CliCommandTest, FleetSideBySide) {
    LrsimProcess second;
    StartRadio();
    second.Start({"--no-pacing", "--model", "450"});
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliRun r = Run({"fleet", "--port", sim.link, "--port", second.link, "--log", Path("log.csv"), Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("2 radios: 2 ok, 0 failed"), std::string::npos) << r.out;
    sim.Stop();
    second.Stop();
    Bytes plan = ChangedPlan();
    for (const LrsimProcess* s : {&sim, &second}) {
        Bytes radio = s->SavedMemory();
        ASSERT_EQ(radio.size(), 256u);
        EXPECT_TRUE(std::equal(radio.begin(), radio.begin() + kWorkSize, plan.begin()));
    }
    std::vector<std::string> log = Lines(Slurp(Path("log.csv")));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "time,port,radio_id,result,checksum");
    EXPECT_EQ(Count(log, "," + sim.link + ",P0450DK1,ok,"), 1);
    EXPECT_EQ(Count(log, "," + second.link + ",P0450"), 1);
    EXPECT_EQ(Count(log, ",ok,"), 2);
    // The time says its zone: 2026-12-13T01:37:00+00:00.
    EXPECT_TRUE(std::regex_search(log[1], std::regex("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d,")))
        << log[1];
}

// One port, radio after radio: the simulator is swapped between prompts;
// the radio of another model fails alone and the batch goes on.
TEST_F(CliCommandTest, FleetOneRadioAfterAnother) {
    StartRadio();
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliProcess p(sim.dir, {"fleet", "--log", Path("log.csv"), Path("plan.u1t")});
    ASSERT_TRUE(p.WaitForErr("Connect radio 1, press Enter (q to stop)"));
    p.Type("\n");
    ASSERT_TRUE(p.WaitForErr("Connect radio 2"));
    sim.Stop();
    sim.Start({"--no-pacing", "--model", "150"});
    p.Type("\n");
    ASSERT_TRUE(p.WaitForErr("Connect radio 3"));
    sim.Stop();
    StartRadio();
    p.Type("\n");
    ASSERT_TRUE(p.WaitForErr("Connect radio 4"));
    p.Type("q\n");
    CliRun r = p.Finish();
    EXPECT_EQ(r.code, kExitModel);
    EXPECT_NE(r.out.find("3 radios: 2 ok, 1 failed"), std::string::npos) << r.out;
    std::vector<std::string> log = Lines(Slurp(Path("log.csv")));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[1].find(",P0450DK1,ok,"), std::string::npos);
    EXPECT_NE(log[2].find(",P0150AK1,wrong-model,"), std::string::npos);
    EXPECT_NE(log[3].find(",P0450DK1,ok,"), std::string::npos);
    // What was read back is the plan with the radio's own tail.
    std::string checksum = log[1].substr(log[1].rfind(',') + 1);
    EXPECT_EQ(checksum.size(), 8u);
    EXPECT_EQ(log[3].substr(log[3].rfind(',') + 1), checksum);
}

// diff against the radio and between files: one line a difference,
// exit 5 when they differ.
TEST_F(CliCommandTest, DiffAgainstTheRadio) {
    StartRadio();
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliRun r = Run({"diff", "radio", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitMismatch) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"ch 1 select No 1 -> 3", "ch 1 QT/DQT No.1 94.8 -> D023N"}));
    r = Run({"diff", Path("plan.u1t"), Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, "");
}

// export then import gives the file back; bad text writes nothing.
TEST_F(CliCommandTest, ExportImportShow) {
    WriteBytes(Path("plan.u1t"), ChangedPlan());
    CliRun r = Run({"export", Path("plan.u1t")});
    ASSERT_EQ(r.code, kExitOk);
    std::ofstream(Path("plan.txt")) << r.out;
    r = Run({"import", Path("plan.txt"), "-o", Path("back.u1t")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(SlurpBytes(Path("back.u1t")), ChangedPlan());

    std::ofstream(Path("bad.txt")) << "# a plan\nch 1 select No = 2\nch 2 QT/DQT No.3 = 300.0\n";
    r = Run({"import", Path("bad.txt"), "-o", Path("bad.u1t")});
    EXPECT_EQ(r.code, kExitFile);
    EXPECT_NE(r.err.find("line 3, field ch 2 QT/DQT No.3: '300.0'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("bad.u1t")));

    r = Run({"show", Path("plan.u1t")});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_NE(r.out.find("   1 461.26250     3      D023N 107.2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File Name        : plan.u1t"), std::string::npos);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

}  // namespace
