// Turning the bytes a terminal sends into what the PC keyboard BIOS gave:
// key events (character and scan code) and changes of the shift-flags
// byte. A pure decoder: bytes in, events out, with the little state that
// sequences cut off between two reads need.
//
// Three kinds of terminal are understood at once:
// - the kitty keyboard protocol (flags 1, 2, 8 and 16 pushed): every key
//   comes as CSI ... u or a CSI form with press, repeat and release
//   events; Shift, Ctrl and Alt arrive as keys 57441..57452 of their own,
//   and the modifier field of every event keeps the flags true;
// - xterm, VT220, rxvt, tmux, screen and the Linux console: their CSI and
//   SS3 forms, with modifier parameters; Alt+key (ESC prefix or the
//   modifier parameter) becomes Alt down, the key, Alt up;
// - F12 stands for a lone Alt press and release everywhere.
//
// Unknown sequences and sequences cut off for good are dropped: they never
// turn into typed characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/host.h"

enum class InputKind : uint8_t {
    Key,               // key holds the BIOS key
    Flags,             // flags holds the new shift-flags byte
    KittyReply,        // the terminal answered the kitty protocol query
    DeviceAttributes,  // the terminal answered the device attributes request
    ColorReply,        // the terminal answered the palette colour query
};

struct InputEvent {
    InputKind kind;
    KeyEvent key;
    uint8_t flags;
};

constexpr int kPendingMax = 48;

struct InputDecoder {
    uint8_t pending[kPendingMax] = {};  // an unfinished sequence
    int pendingLen = 0;
    bool skipping = false;  // inside an over-long CSI sequence, dropped to its end
    // The kitty protocol is switched on: the flags follow the modifier keys'
    // own events and no Alt events are made up.
    bool kitty = false;
    // Alt+key makes Alt down / Alt up events (off where the console reports
    // the real Alt key).
    bool altEvents = true;
    // The Linux console: its shift flags (set by the host from the console)
    // tell Shift+F1 and F2 from F11 and F12, which send the same bytes.
    bool linuxConsole = false;
    // Answers to operating system command queries are expected (ESC ] is
    // then the start of one, not Alt with ']').
    bool oscReplies = false;
    uint8_t flags = 0;           // shift flags as last reported
    uint16_t heldModifiers = 0;  // kitty modifier keys held, bit n = key 57441 + n
};

// Decodes n bytes; events are appended to out in the order they happened.
void DecodeInput(InputDecoder& d, const uint8_t* bytes, size_t n, std::vector<InputEvent>& out);

// Milliseconds to wait for further bytes before DecodeTimeout settles what
// is pending: a short time for a lone ESC (the Esc key), longer for a
// sequence cut off in the middle. -1 when nothing is pending.
int DecodePendingMs(const InputDecoder& d);

// No further byte came: a lone ESC is the Esc key; anything else pending
// is dropped.
void DecodeTimeout(InputDecoder& d, std::vector<InputEvent>& out);

// Bytes of the kitty keyboard protocol: the query followed by the primary
// device attributes request (kitty answers the first before the second),
// pushing flags 1|2|8|16, popping them.
extern const char kKittyQuery[];
// Asks for palette entry 255: a terminal that answers has 256 colours.
extern const char kColorQuery[];
extern const char kKittyPush[];
extern const char kKittyPop[];

// Key code of kitty's left Shift; the 12 modifier keys follow it.
constexpr int kKittyLeftShift = 57441;

// The events on their way to the program, in the order they happened. A
// change of the shift flags takes effect when it reaches the front; a key
// at the front waits until the program takes it. While the program leaves
// a key waiting and asks again (as it does while Ctrl is held), the flag
// changes behind the key still reach it, as the BIOS keeps the flags apart
// from its type-ahead buffer.
struct KeyQueue {
    std::deque<InputEvent> events;  // keys and flag changes only
    uint8_t flags = 0;              // the flags the program sees
    bool offered = false;           // the key in front was reported waiting
    int offeredAgain = 0;           // and asked about this often since
};

enum class QueueState : uint8_t {
    Empty,
    FlagsApplied,    // a flags change took effect: no key to report this time
    KeyWaiting,      // a key waits in front
    KeyLeftWaiting,  // the key in front was left waiting again and again:
                     // the caller may wait for input before reporting it
};

QueueState ServeQueue(KeyQueue& q);
// Takes the first key (0, 0 when there is none).
KeyEvent TakeQueuedKey(KeyQueue& q);
// Drops the keys typed ahead; the flag changes stay.
void DropQueuedKeys(KeyQueue& q);
