// The radio simulator in the tests' own process: the radio of
// tools/lrsim behind the serial port seam (lrsim::RadioPort), on the
// scripted host's virtual clock, so link, transfer and test-mode tests run
// the real link code without a pseudo-terminal, without sleeping and
// without depending on the machine's speed. Options are lrsim's own
// (--asleep, --image FILE, --silent, --drop-ack N, ...). RadioLinkTest runs
// the program's screens against it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/data_files.h"
#include "link/serial_link.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "radio_port.h"
#include "support/fresh_home.h"
#include "support/program_fixture.h"

struct RadioSim {
    std::string dir;
    lrsim::RadioPort port;
    bool running = false;

    // A folder of its own for memory files.
    RadioSim() {
        char pattern[] = "/tmp/vcp-radio-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "no temporary folder";
        dir = pattern;
    }

    ~RadioSim() {
        SetSerialDevice(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Puts a radio with these lrsim options (a fresh log) on COM1, behind
    // the serial services, on the clock of the scripted host in use.
    void Start(std::vector<std::string> options = {}) {
        port.clock = dynamic_cast<ScriptedHost*>(&host());
        ASSERT_NE(port.clock, nullptr) << "the in-process radio needs the scripted host";
        uint8_t memory[lrsim::kMemorySize];
        lrsim::Model model = lrsim::Model::Lr450;
        std::string image;
        bool asleep = false;
        bool pacing = true;
        lrsim::Faults f;
        for (size_t i = 0; i < options.size(); i++) {
            const std::string& o = options[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= options.size()) ADD_FAILURE() << o << " needs a value";
                return i + 1 < options.size() ? options[++i] : "";
            };
            if (o == "--no-pacing") {
                pacing = false;
            } else if (o == "--asleep") {
                asleep = true;
            } else if (o == "--model") {
                model = value() == "150" ? lrsim::Model::Lr150 : lrsim::Model::Lr450;
            } else if (o == "--image") {
                image = value();
            } else {
                // A fault option, as lrsim takes it.
                std::string name = o.rfind("--", 0) == 0 ? o.substr(2) : o, v;
                bool takesValue = false;
                for (int k = 0; k < lrsim::kFaultOptionCount; k++)
                    if (name == lrsim::kFaultOptions[k].name) takesValue = lrsim::kFaultOptions[k].takesValue;
                if (takesValue) v = value();
                if (const char* error = lrsim::SetFault(f, name.c_str(), takesValue ? v.c_str() : nullptr))
                    ADD_FAILURE() << "lrsim option " << o << ": " << error;
            }
        }
        if (!image.empty()) {
            std::ifstream in(image, std::ios::binary);
            in.read(reinterpret_cast<char*>(memory), lrsim::kMemorySize);
            EXPECT_EQ(in.gcount(), lrsim::kMemorySize) << image;
        } else {
            lrsim::LoadBuiltinImage(memory, model);
        }
        port.pacing = pacing;
        port.Start(memory, asleep, f);
        SetSerialDevice(&port);
        running = true;
    }

    // The radio goes away (its device is no longer there); its log and
    // memory stay to be looked at.
    void Stop() {
        port.present = false;
        running = false;
    }

    // The command log, one line per command.
    std::vector<std::string> Log() const { return port.log; }

    // The radio's memory (empty before it was started).
    std::vector<uint8_t> SavedMemory() const {
        return std::vector<uint8_t>(port.radio.memory, port.radio.memory + lrsim::kMemorySize);
    }

    // A memory file for --image.
    std::string ImageFile(const uint8_t* memory, const std::string& name = "radio.u1t") const {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(memory), kImageSize);
        return path;
    }
};

// Whether the radio's transmitter is on after the commands of a log: "TX on"
// keys it, "TX off", the test entry word and an identification (which
// takes the radio out of its test mode) release it.
inline bool TransmitterOn(const std::vector<std::string>& log) {
    bool on = false;
    for (const std::string& line : log) {
        if (line.find("  TX on") != std::string::npos)
            on = true;
        else if (line.find("  TX off") != std::string::npos || line.find("QUORVEL") == 0 ||
                 line.find("identification") != std::string::npos)
            on = false;
    }
    return on;
}

// ---- lrsim's log as the tests expect it ----

using LogLines = std::vector<std::string>;

inline LogLines Cat(LogLines a, const LogLines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// STX answered with the ID, and the PC's ACK of it.
inline LogLines Identification(const std::string& id) {
    return {"02  identification " + id, "06  ACK of identification"};
}

// A block read and the PC's ACK of it.
inline LogLines BlockReadLog(int address) {
    char request[64], ack[64];
    std::snprintf(request, sizeof request, "R 00 %02X 08  read block 0x%02X", address, address);
    std::snprintf(ack, sizeof ack, "06  ACK of block 0x%02X", address);
    return {request, ack};
}

// Test mode up to its window: identification, the frequency check (unless
// skipped for older-type data), the tuning values, the entry word and the
// mode keys.
inline LogLines TestModeStartLog(const std::string& id = "P0450DK1", bool frequencyCheck = true) {
    LogLines log = Identification(id);
    if (frequencyCheck)
        for (int a = 0x20; a <= 0x40; a += 8) log = Cat(log, BlockReadLog(a));
    log = Cat(log, Cat(BlockReadLog(0xF0), BlockReadLog(0xF8)));
    return Cat(log, {"QUORVEL  test mode", "K 16 01  key 0x16 on", "K 16 02  key 0x16 off"});
}

// The lines after the first ones of a log, which must be start.
inline LogLines LogAfter(const LogLines& log, const LogLines& start) {
    if (log.size() < start.size() || !std::equal(start.begin(), start.end(), log.begin())) {
        ADD_FAILURE() << "the log does not begin as expected";
        return log;
    }
    return LogLines(log.begin() + static_cast<long>(start.size()), log.end());
}

// A radio memory for the tests: an LR-450 ("P0450DK1") with four
// frequencies on its four channels, the default codes, options, tuning
// values and a last byte of its own.
inline std::vector<uint8_t> TestMemory() {
    std::vector<uint8_t> m(kImageSize, 0xFF);
    static const uint8_t freqs[4][4] = {
        {0x50, 0x62, 0x12, 0x46}, {0x00, 0x50, 0x25, 0x46}, {0x00, 0x00, 0x45, 0x46}, {0x00, 0x25, 0x79, 0x46}};
    for (int c = 0; c < kChannels; c++) {
        m[kChFreqNo + 2 * c] = static_cast<uint8_t>(c + 1);
        m[kChCodeSelect + 2 * c] = 1;
        m[kFreqStep + c] = 3;
        for (int b = 0; b < 4; b++) m[kFreqTable + 4 * c + b] = freqs[c][b];
        for (int k = 0; k < kCodesPerChannel; k++) {
            int at = k < 8 ? kChCodes + 16 * c + 2 * k : kChCode9 + 2 * c;
            m[at] = static_cast<uint8_t>(DefaultCodeTable[c][k]);
            m[at + 1] = static_cast<uint8_t>(DefaultCodeTable[c][k] >> 8);
        }
    }
    const char id[9] = "1KD0540P";  // "P0450DK1", last character first
    for (int i = 0; i < 8; i++) m[kModelId + i] = static_cast<uint8_t>(id[i]);
    const uint8_t options[7] = {1, 2, 11, 0, 0, 5, 0x01};
    for (int i = 0; i < 7; i++) m[kMoniKey + i] = options[i];
    const uint8_t tuning[7] = {0x80, 0x60, 0x40, 0xC0, 0x50, 0x58, 0x70};
    for (int i = 0; i < 7; i++) m[kTuneBattery + i] = tuning[i];
    m[0xFF] = 0x5A;
    return m;
}

// The data on the PC as if loaded from a file holding memory.
inline void LoadPcData(const std::vector<uint8_t>& memory) {
    std::copy(memory.begin(), memory.end(), RadioImage);
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
}

// Screens run against the radio in process, on the virtual clock. A key the script does not have
// ends the run at once (ScriptEnd), so a test sees the screen that waits.
struct RadioLinkTest : ProgramTest {
    FreshHome home;  // a read keeps its backup here, never in the user's home
    RadioSim sim;

    void SetUp() override {
        ProgramTest::SetUp();
        h.realTime = false;
        h.idleLimit = 0;
        comPort = 0;
        longWait = 0;
        memoryMapMode = 0;
        SerialCloseAll();
        InstallLinkTickHook();
        BuildNumberTexts();
    }

    void TearDown() override {
        sim.Stop();
        SerialCloseAll();
        RemoveLinkTickHook();
        ProgramTest::TearDown();
    }

    // Runs a screen until it ends or waits for a key the script does not
    // have, stops the radio, and gives what it logged.
    template <typename F>
    LogLines RunForLog(F screen) {
        try {
            screen();
        } catch (ScriptEnd&) {}
        sim.Stop();
        return sim.Log();
    }

    // Whether a row of the screen shows the text.
    bool Shows(const std::string& text) const {
        for (int row = 0; row < kScreenRows; row++)
            if (h.Row(row).find(text) != std::string::npos) return true;
        return false;
    }
};
