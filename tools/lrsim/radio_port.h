// The simulated radio in the program's own process: a serial device (the
// port seam of the platform layer) whose far end is the radio of
// radio_sim.h, on the virtual clock of the scripted host. Bytes take their
// time on the line as at 9600 baud 8N2 (unless pacing is off), answers come
// after the radio's delays, and every wait moves the virtual clock instead
// of sleeping: link, transfer and test-mode code runs against it at full
// speed with the same timing as against lrsim on a line.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/scripted_host.h"
#include "platform/serial_port.h"
#include "radio_sim.h"

namespace lrsim {

struct RadioPort : SerialDevice {
    Radio radio;
    ScriptedHost* clock = nullptr;  // whose virtual time the line runs on
    int radioPort = 0;              // the radio is on COM1 (0) or COM2 (1)
    bool pacing = true;             // bytes take their line time
    bool present = true;            // the device exists (a radio is plugged in)
    // The radio takes no byte until then (its input stopped); -1 never.
    int64_t refuseUntilNs = -1;
    std::vector<std::string> log;  // the radio's command log, one line each

    // A radio with that memory, as lrsim starts one; the log starts empty.
    void Start(const uint8_t* memory, bool asleep, const Faults& faults);

    int InitPort(int port) override;
    bool DataWaiting(int port) override;
    void DiscardInput(int port) override;
    int SendByte(int port, uint8_t byte) override;
    int Receive(int port, uint8_t* buf, int count, int64_t gapNs) override;
    void SetModemLines() override {}
    void Pause(int64_t ns) override;
    int64_t NowNs() override;
    void CloseAll() override;

  private:
    struct Due {
        uint8_t byte;
        int64_t atNs;  // when it is complete at the PC
    };
    std::deque<Due> toPc_;
    int64_t lastDueNs_ = 0;
    int held_ = -1;
    bool open_ = false;

    bool Usable(int port) const { return present && port == radioPort; }
    int64_t ByteNs() const { return pacing ? kSerialByteNs : 0; }
    void Wait(int64_t ns);
};

}  // namespace lrsim
