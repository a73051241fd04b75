// Arbitrary bytes into the key decoder, as a terminal (or line noise) might
// send them. The decoder must not crash, every key it makes must be a key
// the BIOS could give, the flags must stay within the BIOS's bits, Alt
// made up for Alt+key must come back up, and the result must not depend
// on how the bytes were split into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal_input.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckEvents(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputKind::Key: Check(e.key.ch != 0 || e.key.scan != 0); break;
            case InputKind::Flags:
                Check((e.flags & ~(kFlagShift | kFlagCtrl | kFlagAlt | kFlagNumLock | kFlagCapsLock)) == 0);
                break;
            case InputKind::KittyReply:
            case InputKind::DeviceAttributes: break;
            default: Check(false);
        }
    }
}

bool SameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].kind != b[i].kind || a[i].flags != b[i].flags || a[i].key.ch != b[i].key.ch ||
            a[i].key.scan != b[i].key.scan) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the terminal and where the reads are cut.
    uint8_t mode = data[0];
    data++;
    size--;
    for (int kind = 0; kind < 3; kind++) {
        InputDecoder whole;
        whole.kitty = kind == 1;
        whole.linuxConsole = kind == 2;
        whole.altEvents = kind != 2;
        InputDecoder split = whole;

        std::vector<InputEvent> a, b;
        DecodeInput(whole, data, size, a);
        Check(whole.pendingLen >= 0 && whole.pendingLen < kPendingMax);
        DecodeTimeout(whole, a);
        Check(whole.pendingLen == 0);
        Check(DecodePendingMs(whole) == -1);

        size_t step = 1 + (mode % 7);
        for (size_t at = 0; at < size; at += step) {
            size_t n = size - at < step ? size - at : step;
            DecodeInput(split, data + at, n, b);
        }
        DecodeTimeout(split, b);

        CheckEvents(a);
        Check(SameEvents(a, b));
        // Outside the kitty protocol nothing holds Alt down for good.
        if (kind == 0) Check(whole.flags == 0);
    }
    return 0;
}
