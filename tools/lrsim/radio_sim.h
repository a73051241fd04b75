// The radio at the far end of the programming cable, as a pure state
// machine: bytes from the PC go in one at a time (with the time they came),
// and out come the radio's answer (bytes and a delay before them) and the
// lines of its command log. No I/O and no clock of its own, so tests can
// drive it directly; lrsim.cpp puts it on a pseudo-terminal or a serial
// device.
//
// Modes of the radio:
//   asleep       only "PROGRAM" wakes it (answered with ACK);
//   programming  STX (identification), ACK, block read 'R', block write
//                'W', "PROGRAM" again, and the test entry word "QUORVEL";
//   test         the test and tuning commands 'K' 'C' 'S' and the seven
//                value letters, block reads (the closing read), and STX,
//                which takes it back to programming mode.
//
// Commands are found in one table (kCommands in radio_sim.cpp): first byte,
// length or word, the modes it is served in, and its handler. A new command
// is a new row and a new handler.
#pragma once

#include <cstdint>

namespace lrsim {

constexpr int kMemorySize = 256;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;

// A command whose bytes stop coming for this long is dropped.
constexpr int64_t kCommandGapMs = 1000;

enum class Model : uint8_t { Lr450, Lr150 };
enum class Mode : uint8_t { Asleep, Programming, Test };
enum class Awaiting : uint8_t { Nothing, IdAck, BlockAck };

// Faults the radio can be told to show. Block and command numbers count
// from 1: blocks are the block reads and writes served since the start,
// commands the test and tuning commands ('K', 'C', 'S', value letters).
struct Faults {
    bool silent = false;       // answers nothing at all (but still logs)
    int programReply = kAck;   // byte that answers "PROGRAM"
    int shortId = -1;          // ID bytes sent for STX; -1 all 8
    bool shortIdOnce = false;  // only the first identification is cut short
    bool idCodeSet = false;    // send idCode as the model code
    uint8_t idCode[5] = {};    // e.g. "P0150", "P9999", five 0xFF
    int badAddressBlock = 0;   // this block read echoes another address
    int badCommandBlock = 0;   // this block read answers 'R' for 'W'
    int noAckBlock = 0;        // this block gets no ACK
    int wrongAckBlock = 0;     // this block gets wrongAckByte for ACK
    uint8_t wrongAckByte = kNak;
    int silentAfterBlock = 0;  // the radio answers nothing after this block
    int dropWriteBlock = 0;    // this block write is ACKed but its data is not kept
    int answerDelayMs = 0;     // before every answer
    int programDelayMs = -1;   // before the answer to "PROGRAM"; -1 answerDelayMs
    int entryDelayMs = -1;     // before the answer to "QUORVEL"; -1 answerDelayMs
    bool noEntryAck = false;   // "QUORVEL" gets no ACK
    int dropAckCommand = 0;    // this test command gets no ACK
};

// The fault options of lrsim's command line, by name without the "--";
// the in-process radio of the tests takes the same.
struct FaultOption {
    const char* name;
    bool takesValue;
};
extern const FaultOption kFaultOptions[];
extern const int kFaultOptionCount;

// Sets in f the fault the option name asks for, with its value (nullptr
// for an option that takes none). Returns nullptr, or what is wrong:
// "unknown option", "missing value", "bad number" (out of its range too),
// "the model code has 5 characters".
const char* SetFault(Faults& f, const char* name, const char* value);

struct Radio {
    uint8_t memory[kMemorySize];
    Faults faults;
    Mode mode;
    Awaiting awaiting;
    int awaitingAddress;  // block whose ACK is awaited
    // The command being received.
    uint8_t command[16];
    int commandLength;
    int commandRow;  // row of kCommands it matches, -1 none yet
    int64_t lastByteMs;
    int blocks;           // block reads and writes served
    int testCommands;     // test and tuning commands served
    int identifications;  // STX answered
    bool silenced;        // gone silent after a block (fault)
    bool txOn;
    uint8_t channel;  // last test channel ('C')
    uint16_t tone;    // last signalling tone ('S'), BCD tenths of a hertz
};

constexpr int kMaxLines = 3;
constexpr int kLineSize = 200;
constexpr int kMaxAnswer = 16;

// What one byte made the radio do.
struct Reaction {
    int lineCount;
    char lines[kMaxLines][kLineSize];  // command log lines, without newline
    bool answered;
    int delayMs;  // before the first byte of the answer
    int count;
    uint8_t bytes[kMaxAnswer];
};

// The built-in memory of the model: four frequencies in the band, the
// channels on them, the default signalling codes, sensible options and
// tuning values, and the model ID (P0450 or P0150, band character, "K1").
void LoadBuiltinImage(uint8_t* memory, Model model);
// A radio with that memory (copied), awake unless asleep is set.
void InitRadio(Radio& radio, const uint8_t* memory, bool asleep);
// The 8 ID characters as sent for STX (before a short-ID fault cuts them):
// image bytes 0xD7 down to 0xD0, with the model code of a fault in place.
void RadioId(const Radio& radio, uint8_t id[8]);
// One byte from the PC, arrived at nowMs (any monotonic milliseconds).
void FeedByte(Radio& radio, uint8_t byte, int64_t nowMs, Reaction& out);

// Tuning value letters and the memory bytes they set.
struct TuningValue {
    char letter;
    uint8_t offset;
    const char* name;
};
extern const TuningValue kTuningValues[7];

}  // namespace lrsim
