#include "link/serial_link.h"

#include <algorithm>

#include "core/settings.h"
#include "platform/host.h"
#include "platform/serial_port.h"

uint16_t linkTicks = 0;
uint8_t longWait = 0;

namespace {

constexpr int kSendTickLimit = 4;
constexpr int kReceiveTickLimit = 4;
constexpr int kLongReceiveTickLimit = 18;

// The pause after the last byte of a run is owed rather than waited: the
// answer is read meanwhile (the port keeps what comes), and the next byte
// sent first waits out what is left of it, so the line sees the same
// spacing. One wake-up less for each exchange.
int64_t pauseOwedUntilNs = 0;

void WaitOwedPause() {
    if (pauseOwedUntilNs == 0) return;
    int64_t until = pauseOwedUntilNs;
    pauseOwedUntilNs = 0;
    // Never more than one pause (the clock may be another device's now).
    until = std::min(until, SerialNowNs() + kSerialPacingNs);
    SerialPauseUntil(until);
}

bool tickHookInstalled = false;
uint32_t tickHookSeen = 0;  // host tick count when the hook last ran

// linkTicks back to 0: from now on it counts the ticks from this moment.
void ResetLinkTicks() {
    LinkTickHook();
    linkTicks = 0;
}

bool LinkTicksAbove(int limit) {
    LinkTickHook();
    return static_cast<int16_t>(linkTicks) > limit;
}

}  // namespace

void InstallLinkTickHook() {
    tickHookSeen = host().Ticks();
    tickHookInstalled = true;
}

void RemoveLinkTickHook() { tickHookInstalled = false; }

void LinkTickHook() {
    if (!tickHookInstalled) return;
    uint32_t now = host().Ticks();
    linkTicks = static_cast<uint16_t>(linkTicks + (now - tickHookSeen));
    tickHookSeen = now;
}

int OpenLink() {
    // The PC program first made a serial BIOS call with function 0x81, which
    // no standard service knows and whose result it ignored; it has no
    // counterpart on the host.
    if (SerialInitPort(comPort) != 0) return kLinkPortTimeout;
    // One byte left over from an earlier exchange is thrown away; only one.
    if (SerialDataWaiting(comPort)) {
        uint8_t scratch;
        if (ReceiveBytes(&scratch, 1) != 0) return kLinkDrainFailed;
    }
    return kLinkReady;
}

int SendBytes(const uint8_t* bytes, int count) {
    // Each exchange starts with the PC's bytes: what is still on the line
    // (a late answer to an exchange that was given up) is not this one's
    // answer.
    if (count > 0) {
        WaitOwedPause();
        SerialDiscardInput(comPort);
    }
    ResetLinkTicks();
    int sent = 0;
    while (sent < count) {
        int status = SerialSendByte(comPort, bytes[sent]);
        // The programming cable wants DTR on and RTS off; both ports get the
        // lines after every byte, whichever port is in use.
        SerialSetModemLines();
        if (status == 0 && sent + 1 == count)
            pauseOwedUntilNs = SerialNowNs() + kSerialPacingNs;
        else
            SerialPacingPause();
        if (status != 0) {
            if (LinkTicksAbove(kSendTickLimit)) return 1;
            continue;  // the same byte again
        }
        ResetLinkTicks();
        sent++;
    }
    return 0;
}

int ReceiveBytes(uint8_t* buf, int count) {
    ResetLinkTicks();
    if (count <= 0) return 0;
    // What the program drew before it waits for the radio (the progress
    // window, the block count) is on the screen while it waits.
    host().Present();
    // The whole answer in one call. More than the tick limit without a byte
    // is a time-out: the tick count only grew once a tick had ended, so the
    // wait without a byte lasted up to one tick more than the limit, and
    // that longest wait is the one kept.
    int ticks = (longWait == 1 ? kLongReceiveTickLimit : kReceiveTickLimit) + 1;
    int64_t gapNs = static_cast<int64_t>(ticks * kTickSeconds * 1e9);
    int got = SerialReceive(comPort, buf, count, gapNs);
    ResetLinkTicks();
    return got == count ? 0 : 1;
}
