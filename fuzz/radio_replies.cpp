// Any radio at the far end of the cable: the fuzz input is what the radio
// sends back, whatever the PC asked. The first byte picks what the PC does
// (a read from the radio, a write to it, test mode, or identification and
// one block read); the rest is the radio's stream of reply bytes, one
// character time apart, where 0x7F n stands for a silence of n * 20 ms.
// Nothing may crash or hang (every wait runs on the virtual clock and
// the keys run out), and every failure leaves the PC's data as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/data_files.h"
#include "link/clone_transfer.h"
#include "link/serial_link.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "screen_runner.h"
#include "service/test_mode.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

ScriptedHost scripted;

// The radio's side of the line: the reply stream, read at its own pace.
struct ReplyDevice : SerialDevice {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    int64_t nextNs = 0;  // when the next reply byte is complete at the PC
    int sent = 0;

    void Load(const uint8_t* d, size_t n) {
        data = d;
        size = n;
        at = 0;
        nextNs = 0;
        sent = 0;
    }
    // Places the next byte in time: after a silence, or right after the last.
    bool Next(int64_t from, uint8_t& byte, int64_t& when) {
        int64_t t = nextNs > from ? nextNs : from;
        while (at < size && data[at] == 0x7F) {
            int64_t silence = at + 1 < size ? data[at + 1] * 20000000LL : 0;
            at += 2;
            t += silence;
        }
        if (at >= size) return false;
        byte = data[at];
        when = t + kSerialByteNs;
        return true;
    }

    int InitPort(int) override { return 0; }
    bool DataWaiting(int) override {
        uint8_t b;
        int64_t when;
        size_t keep = at;
        bool any = Next(nextNs, b, when) && when <= scripted.ClockNs();
        at = keep;
        return any;
    }
    void DiscardInput(int) override {
        uint8_t b;
        int64_t when;
        for (;;) {
            size_t keep = at;
            if (!Next(nextNs, b, when) || when > scripted.ClockNs()) {
                at = keep;
                return;
            }
            at++;
            nextNs = when;
        }
    }
    int SendByte(int, uint8_t) override {
        sent++;
        return 0;
    }
    int Receive(int, uint8_t* buf, int count, int64_t gapNs) override {
        int got = 0;
        int64_t deadline = scripted.ClockNs() + gapNs;
        while (got < count) {
            uint8_t b;
            int64_t when;
            size_t keep = at;
            if (!Next(scripted.ClockNs() - kSerialByteNs, b, when) || when > deadline) {
                at = keep;
                scripted.AdvanceNs(deadline - scripted.ClockNs());
                break;
            }
            at++;
            nextNs = when;
            scripted.AdvanceNs(when - scripted.ClockNs());
            buf[got++] = b;
            deadline = scripted.ClockNs() + gapNs;
        }
        return got;
    }
    void SetModemLines() override {}
    void Pause(int64_t ns) override { scripted.AdvanceNs(ns); }
    int64_t NowNs() override { return scripted.ClockNs(); }
    void CloseAll() override {}
};

ReplyDevice device;

struct PcData {
    std::vector<uint8_t> radio, work, tuning;
    static PcData Now() {
        return {std::vector<uint8_t>(RadioImage, RadioImage + kImageSize),
                std::vector<uint8_t>(WorkImage, WorkImage + kWorkSize),
                std::vector<uint8_t>(TuningBlock, TuningBlock + kTuningSize)};
    }
    bool operator==(const PcData&) const = default;
};

void Key(KeyEvent k) { scripted.Key(k.ch, k.scan); }

// The PC's data: an LR-450 whose ID is "P0450DK1", channels on entry 1.
void PcStart() {
    ClearRadioImage();
    const char id[9] = "1KD0540P";
    for (int i = 0; i < 8; i++) RadioImage[kModelId + i] = static_cast<uint8_t>(id[i]);
    for (int c = 0; c < kChannels; c++) RadioImage[kChFreqNo + 2 * c] = 1;
    const uint8_t freq[4] = {0x50, 0x62, 0x12, 0x46};
    std::memcpy(RadioImage + kFreqTable, freq, 4);
    RadioImage[0xFF] = 0x11;
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
    std::strcpy(currentFileName, "FUZZ.U1T");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static bool once = false;
    if (!once) {
        once = true;
        SetHost(&scripted);
        SetSerialDevice(&device);
        SetColorDefaults();
        BuildNumberTexts();
        InstallLinkTickHook();
    }
    scripted.idleLimit = 0;
    scripted.script.clear();
    ReleaseAllScreens();
    FlushTypeAhead();
    comPort = 0;
    longWait = 0;
    memoryMapMode = 0;
    oldTypeData = 0;
    lastKey = -1;  // no key; a finished transfer leaves KeyEsc
    PcStart();
    device.Load(data + 1, size - 1);
    PcData before = PcData::Now();
    const KeyEvent enter = {13, scan::Enter}, space = {' ', scan::Space}, esc = {27, scan::Esc};

    switch (data[0] % 4) {
        case 0:  // Read from radio: Ok, then the key for the final message
            Key(enter);
            Key(enter);
            RunScreen(scripted, [] { RunCloneTransfer(kTransferRead); });
            if (lastKey != KeyEsc) {
                if (!(PcData::Now() == before) || std::strcmp(currentFileName, "FUZZ.U1T") != 0) std::abort();
            }
            break;
        case 1:  // Write to radio: the PC's data never changes
            Key(enter);
            Key(enter);
            RunScreen(scripted, [] { RunCloneTransfer(kTransferWrite); });
            if (!(PcData::Now().work == before.work) || !(PcData::Now().tuning == before.tuning)) std::abort();
            break;
        case 2:  // Test mode: the transmitter on and off, then Esc
            Key(space);
            Key(space);
            Key(esc);
            {
                bool ended = false;
                RunScreen(scripted, [&] {
                    RunTestMode();
                    ended = true;
                });
                if (!(PcData::Now().work == before.work)) std::abort();
                // Test mode is over: nothing is left armed for a killed program.
                if (ended && SerialStopCommandsArmed()) std::abort();
                SerialDisarmStopCommands();
            }
            break;
        default: {  // Identification, then one block read
            int mode = (data[0] >> 2) % 3;
            int result = 0;
            RunScreen(scripted, [&] { result = IdentifyRadio(mode == 2 ? kIdentifyTestMode : mode); });
            int address = (data[0] >> 4) * 8;
            int r = ReadRadioBlock(address);
            // A failed block read touches at most its own 8 bytes.
            for (int i = 0; i < kImageSize; i++)
                if ((i < address || i >= address + 8) && RadioImage[i] != before.radio[static_cast<size_t>(i)])
                    std::abort();
            if (r == 1 && result < 0) std::abort();
            if (!(PcData::Now().work == before.work)) std::abort();
            break;
        }
    }
    return 0;
}
