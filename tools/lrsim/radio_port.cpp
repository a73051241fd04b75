/*
 * Couples the simulated radio to the serial-device interface on a virtual clock. SendByte feeds
 * each byte to the radio and queues any answer bytes, each with the time it is complete at the PC.
 * Receive, DataWaiting, InitPort and DiscardInput take bytes off that queue once the clock reaches
 * them. Waits advance the clock instead of sleeping, and with no clock set the time stays at zero.
 * Start resets the radio, log, queue, held byte and refusal before use.
 */
#include "radio_port.h"

namespace lrsim {

void RadioPort::Start(const uint8_t* memory, bool asleep, const Faults& faults) {
    radio.faults = faults;
    InitRadio(radio, memory, asleep);
    log.clear();
    toPc_.clear();
    lastDueNs_ = 0;
    // held_ is -1 when no byte is held; otherwise it is the one byte InitPort kept, and Receive
    // hands it out first.
    held_ = -1;
    present = true;
    refuseUntilNs = -1;
}

int64_t RadioPort::NowNs() { return clock != nullptr ? clock->ClockNs() : 0; }

void RadioPort::Wait(int64_t ns) {
    if (clock != nullptr) clock->AdvanceNs(ns);
}

void RadioPort::Pause(int64_t ns) { Wait(ns); }

int RadioPort::InitPort(int port) {
    if (!Usable(port)) {
        open_ = false;
        return 1;
    }
    open_ = true;
    // As a UART: of what came, only the last byte stays.
    int64_t now = NowNs();
    while (!toPc_.empty() && toPc_.front().atNs <= now) {
        held_ = toPc_.front().byte;
        toPc_.pop_front();
    }
    return 0;
}

bool RadioPort::DataWaiting(int port) {
    if (!Usable(port) || !open_) return false;
    return held_ >= 0 || (!toPc_.empty() && toPc_.front().atNs <= NowNs());
}

void RadioPort::DiscardInput(int port) {
    if (!Usable(port)) return;
    held_ = -1;
    int64_t now = NowNs();
    while (!toPc_.empty() && toPc_.front().atNs <= now) toPc_.pop_front();
}

int RadioPort::SendByte(int port, uint8_t byte) {
    int64_t now = NowNs();
    if (!Usable(port) || (refuseUntilNs >= 0 && now < refuseUntilNs)) {
        // A refused or absent port still costs one attempt's time on the clock, so a caller's
        // retry loop moves virtual time forward.
        Wait(kSerialAttemptMs * 1000000LL);
        return 1;
    }
    open_ = true;
    // The byte is complete at the radio one character time after it left;
    // each answer byte is complete at the PC one character time after it
    // started on the line. The radio answers in order.
    int64_t arrived = now + 2 * ByteNs();
    Reaction reaction;
    FeedByte(radio, byte, arrived / 1000000, reaction);
    for (int l = 0; l < reaction.lineCount; l++) log.emplace_back(reaction.lines[l]);
    if (reaction.answered) {
        // The answer starts no earlier than the command's arrival, and no earlier than one byte
        // time after the last queued answer byte, so answers never overlap on the line. For
        // example, with arrival at 10 ms, the last byte due at 12 ms, byte time B and delay 5 ms,
        // the first byte is due at 12 ms + B + 5 ms.
        int64_t due = (arrived > lastDueNs_ + ByteNs() ? arrived : lastDueNs_ + ByteNs()) +
                      static_cast<int64_t>(reaction.delayMs) * 1000000;
        for (int i = 0; i < reaction.count; i++) {
            toPc_.push_back({reaction.bytes[i], due});
            lastDueNs_ = due;
            due += ByteNs();
        }
    }
    return 0;
}

int RadioPort::Receive(int port, uint8_t* buf, int count, int64_t gapNs) {
    if (count <= 0) return 0;
    if (!Usable(port)) {
        Wait(gapNs);
        return 0;
    }
    open_ = true;
    int got = 0;
    if (held_ >= 0) {
        buf[got++] = static_cast<uint8_t>(held_);
        held_ = -1;
    }
    // The deadline restarts after each byte, so Receive ends when no byte completes within gapNs
    // of the previous one, or when count bytes are in.
    int64_t deadline = NowNs() + gapNs;
    while (got < count) {
        if (toPc_.empty() || toPc_.front().atNs > deadline) {
            Wait(deadline - NowNs());
            break;
        }
        Wait(toPc_.front().atNs - NowNs());
        buf[got++] = toPc_.front().byte;
        toPc_.pop_front();
        deadline = NowNs() + gapNs;
    }
    return got;
}

void RadioPort::CloseAll() {
    open_ = false;
    held_ = -1;
}

}  // namespace lrsim
