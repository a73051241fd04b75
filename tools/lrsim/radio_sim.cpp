/*
 * Simulates the radio's byte-level command protocol. FeedByte takes one byte at a time, and Take
 * matches it against the command table by first byte and current mode, collects the command's
 * bytes, and calls its handler once all of them are in. The handler changes the radio's mode,
 * memory or counters, writes log lines and sets at most one answer in the Reaction, which FeedByte
 * clears first. Faults set by name through SetFault alter answers at a given block or command
 * count, and silence suppresses every answer. LoadBuiltinImage builds a default memory image, and
 * InitRadio starts a radio from an image while keeping its faults.
 */
#include "radio_sim.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lrsim {

// The name and value need of each option; SetFault answers "unknown option" for any name not
// listed here.
const FaultOption kFaultOptions[] = {
    {"silent", false},   {"program-reply", true},  {"short-id", true},     {"short-id-once", true},
    {"id-code", true},   {"bad-address", true},    {"bad-command", true},  {"no-ack", true},
    {"wrong-ack", true}, {"wrong-ack-byte", true}, {"silent-after", true}, {"drop-write", true},
    {"delay", true},     {"program-delay", true},  {"entry-delay", true},  {"no-entry-ack", false},
    {"drop-ack", true},
};
const int kFaultOptionCount = static_cast<int>(sizeof kFaultOptions / sizeof kFaultOptions[0]);

// Returns nullptr when the option was accepted, otherwise a message. Options that take no value
// ignore value, which may then be null.
const char* SetFault(Faults& f, const char* name, const char* value) {
    const FaultOption* option = nullptr;
    for (const FaultOption& o : kFaultOptions)
        if (std::strcmp(o.name, name) == 0) option = &o;
    if (option == nullptr) return "unknown option";
    if (option->takesValue && value == nullptr) return "missing value";
    const char* error = nullptr;
    // Decimal or 0x hexadecimal, or hexadecimal for a byte; within its range.
    auto number = [&](long low, long high, int base = 0) {
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(value, &end, base);
        // Empty text, trailing characters, overflow and out-of-range values all set the error; for
        // example, "12a" fails because end stops at 'a'.
        if (errno != 0 || end == value || *end != '\0' || v < low || v > high) error = "bad number";
        return static_cast<int>(v);
    };
    constexpr long kMaxCount = 1000000;
    constexpr long kMaxDelay = 600000;
    const std::string n = name;
    if (n == "silent") {
        f.silent = true;
    } else if (n == "program-reply") {
        f.programReply = number(0, 255, 16);
    } else if (n == "short-id" || n == "short-id-once") {
        f.shortId = number(0, 7);
        if (n == "short-id-once") f.shortIdOnce = true;
    } else if (n == "id-code") {
        f.idCodeSet = true;
        // "ff" in either case fills all five bytes with 0xFF instead of text; any other value must
        // be exactly five characters, copied without a terminator.
        if (std::strcmp(value, "ff") == 0 || std::strcmp(value, "FF") == 0)
            std::memset(f.idCode, 0xFF, 5);
        else if (std::strlen(value) != 5)
            error = "the model code has 5 characters";
        else
            std::memcpy(f.idCode, value, 5);
    } else if (n == "bad-address") {
        f.badAddressBlock = number(1, kMaxCount);
    } else if (n == "bad-command") {
        f.badCommandBlock = number(1, kMaxCount);
    } else if (n == "no-ack") {
        f.noAckBlock = number(1, kMaxCount);
    } else if (n == "wrong-ack") {
        f.wrongAckBlock = number(1, kMaxCount);
    } else if (n == "wrong-ack-byte") {
        f.wrongAckByte = static_cast<uint8_t>(number(0, 255, 16));
    } else if (n == "silent-after") {
        f.silentAfterBlock = number(1, kMaxCount);
    } else if (n == "drop-write") {
        f.dropWriteBlock = number(1, kMaxCount);
    } else if (n == "delay") {
        f.answerDelayMs = number(0, kMaxDelay);
    } else if (n == "program-delay") {
        f.programDelayMs = number(0, kMaxDelay);
    } else if (n == "entry-delay") {
        f.entryDelayMs = number(0, kMaxDelay);
    } else if (n == "no-entry-ack") {
        f.noEntryAck = true;
    } else if (n == "drop-ack") {
        f.dropAckCommand = number(1, kMaxCount);
    }
    return error;
}

const TuningValue kTuningValues[7] = {
    {'P', 0xF3, "RF High Power"},         {'p', 0xF6, "RF Low Power"},         {'B', 0xF0, "Battery"},
    {'M', 0xF1, "Squelch Level (Tight)"}, {'m', 0xF2, "Squelch Level (Open)"}, {'Q', 0xF4, "QT Deviation"},
    {'D', 0xF5, "DQT Deviation"},
};

namespace {

// ---- Log and answer ----------------------------------------------------

void Line(Reaction& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Once kMaxLines lines are written, further lines are dropped silently; vsnprintf truncates each
// line to kLineSize.
void Line(Reaction& out, const char* fmt, ...) {
    if (out.lineCount >= kMaxLines) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(out.lines[out.lineCount++], kLineSize, fmt, ap);
    va_end(ap);
}

// Adds to the last log line.
void Note(Reaction& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Does nothing before the first line; it appends only into the room left in that line's kLineSize
// buffer.
void Note(Reaction& out, const char* fmt, ...) {
    if (out.lineCount == 0) return;
    char* line = out.lines[out.lineCount - 1];
    size_t used = strlen(line);
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line + used, kLineSize - used, fmt, ap);
    va_end(ap);
}

// Each call overwrites the reaction's answer, so the last call made in one reaction wins. When
// silenced, it only logs, and answered stays false.
void Answer(Radio& r, Reaction& out, int delayMs, const uint8_t* bytes, int count) {
    if (r.faults.silent || r.silenced) {
        Note(out, " (silent: no answer)");
        return;
    }
    if (count > kMaxAnswer) count = kMaxAnswer;
    out.answered = true;
    out.delayMs = delayMs;
    out.count = count;
    memcpy(out.bytes, bytes, static_cast<size_t>(count));
}

void AnswerByte(Radio& r, Reaction& out, int delayMs, uint8_t byte) { Answer(r, out, delayMs, &byte, 1); }

// ---- The command table -------------------------------------------------

constexpr uint8_t kInAsleep = 1;
constexpr uint8_t kInProgramming = 2;
constexpr uint8_t kInTest = 4;

// An unlisted mode gives 0, so FindCommand matches no row for it.
uint8_t ModeBit(Mode m) {
    switch (m) {
        case Mode::Asleep: return kInAsleep;
        case Mode::Programming: return kInProgramming;
        case Mode::Test: return kInTest;
    }
    return 0;
}

using Handler = void (*)(Radio& r, const uint8_t* cmd, Awaiting was, Reaction& out);

struct Command {
    uint8_t first;     // first byte
    const char* word;  // a word command is these exact bytes
    int length;        // bytes in all
    uint8_t modes;     // modes it is served in
    int headerLength;  // when > 0, the header is checked once this many bytes are in
    Handler handle;
};

// Shows a command (or the part of it received) as the log writes it: a
// word as the word, a letter command with its letter, the rest in hex.
void ShowCommand(const Command* c, const uint8_t* cmd, int len, char* text, size_t size) {
    size_t used = 0;
    text[0] = '\0';
    if (c != nullptr && c->word != nullptr && len > 0) {
        snprintf(text, size, "%.*s", len, reinterpret_cast<const char*>(cmd));
        return;
    }
    for (int i = 0; i < len && used + 4 < size; i++) {
        const char* gap = i == 0 ? "" : " ";
        int n = i == 0 && isalpha(cmd[0]) ? snprintf(text + used, size - used, "%c", cmd[0])
                                          : snprintf(text + used, size - used, "%s%02X", gap, cmd[i]);
        used += static_cast<size_t>(n);
    }
}

// The ID as text for the log, bytes outside printable ASCII as \xNN.
void ShowId(const uint8_t* id, int count, char* text, size_t size) {
    size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used + 5 < size; i++) {
        int n = id[i] >= 0x20 && id[i] < 0x7F && id[i] != '\\' ? snprintf(text + used, size - used, "%c", id[i])
                                                               : snprintf(text + used, size - used, "\\x%02X", id[i]);
        used += static_cast<size_t>(n);
    }
}

// A negative specific delay means unset and falls back to the general one: DelayOr(-1, 20) gives
// 20, while DelayOr(0, 20) gives 0.
int DelayOr(int specific, int general) { return specific >= 0 ? specific : general; }

// ---- Programming mode --------------------------------------------------

void HandleStx(Radio& r, const uint8_t*, Awaiting, Reaction& out) {
    bool leftTest = r.mode == Mode::Test;
    r.mode = Mode::Programming;
    r.txOn = false;
    uint8_t id[8];
    RadioId(r, id);
    int count = r.faults.shortId >= 0 && r.faults.shortId < 8 ? r.faults.shortId : 8;
    if (r.faults.shortIdOnce && r.identifications > 0) count = 8;
    r.identifications++;
    char text[40];
    ShowId(id, 8, text, sizeof text);
    Line(out, "02  identification %s", text);
    if (leftTest) Note(out, " (test mode left)");
    if (count < 8) Note(out, " (fault: only %d bytes)", count);
    if (count > 0) Answer(r, out, r.faults.answerDelayMs, id, count);
    r.awaiting = Awaiting::IdAck;
}

// A block read or write is served; a fault may silence the radio after it.
void BlockDone(Radio& r, Reaction& out) {
    if (r.faults.silentAfterBlock > 0 && r.blocks == r.faults.silentAfterBlock && !r.silenced) {
        r.silenced = true;
        Note(out, " (fault: silent from now on)");
    }
}

// The ACK that ends a block: ACK, none, or another byte, as the faults say.
void AckBlock(Radio& r, Reaction& out) {
    if (r.blocks == r.faults.noAckBlock) {
        Note(out, " (fault: no ACK)");
    } else if (r.blocks == r.faults.wrongAckBlock) {
        Note(out, " (fault: answered %02X for ACK)", r.faults.wrongAckByte);
        AnswerByte(r, out, r.faults.answerDelayMs, r.faults.wrongAckByte);
    } else {
        AnswerByte(r, out, r.faults.answerDelayMs, kAck);
    }
    BlockDone(r, out);
}

// was is the state before this command, because Take clears awaiting first. An ACK therefore
// closes the awaited step only once, and a repeated ACK is answered as a plain one.
void HandleAck(Radio& r, const uint8_t*, Awaiting was, Reaction& out) {
    switch (was) {
        case Awaiting::IdAck:
            Line(out, "06  ACK of identification");
            // The radio answers the PC's ACK of its ID with one byte.
            AnswerByte(r, out, r.faults.answerDelayMs, kAck);
            break;
        case Awaiting::BlockAck:
            Line(out, "06  ACK of block 0x%02X", r.awaitingAddress);
            AckBlock(r, out);
            break;
        case Awaiting::Nothing:
            Line(out, "06  ACK");
            AnswerByte(r, out, r.faults.answerDelayMs, kAck);
            break;
    }
}

// The mode becomes Programming only when the reply is ACK; with a faulty reply, an asleep radio
// stays asleep. The reply is still sent, using the program delay when one is set.
void HandleProgram(Radio& r, const uint8_t*, Awaiting, Reaction& out) {
    uint8_t reply = static_cast<uint8_t>(r.faults.programReply);
    Line(out, "PROGRAM  programming mode%s", r.mode == Mode::Asleep ? "" : " (already)");
    if (reply != kAck)
        Note(out, " (fault: answered %02X)", reply);
    else
        r.mode = Mode::Programming;
    AnswerByte(r, out, DelayOr(r.faults.programDelayMs, r.faults.answerDelayMs), reply);
}

// The table serves this word only in programming mode; it switches to test mode whether or not the
// ACK is sent.
void HandleEntryWord(Radio& r, const uint8_t*, Awaiting, Reaction& out) {
    r.mode = Mode::Test;
    r.txOn = false;
    Line(out, "QUORVEL  test mode");
    if (r.faults.noEntryAck)
        Note(out, " (fault: no ACK)");
    else
        AnswerByte(r, out, DelayOr(r.faults.entryDelayMs, r.faults.answerDelayMs), kAck);
}

// Bytes 1 and 2 hold the address, high byte first, and byte 3 must be 8. For example, address
// 0x00F8 passes only when kMemorySize is at least 0x100.
bool BlockHeaderOk(const uint8_t* cmd) {
    int address = cmd[1] << 8 | cmd[2];
    return cmd[3] == 8 && address + 8 <= kMemorySize;
}

// A read has no header check in Take, because its headerLength is 0, so the check happens here; a
// bad request is logged and gets no answer. The reply is 'W', the address, 8 and the eight data
// bytes, 12 in all.
void HandleRead(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    char text[64];
    ShowCommand(nullptr, cmd, 4, text, sizeof text);
    if (!BlockHeaderOk(cmd)) {
        Line(out, "%s  bad block request, ignored", text);
        return;
    }
    int address = cmd[1] << 8 | cmd[2];
    r.blocks++;
    Line(out, "%s  read block 0x%02X", text, address);
    uint8_t answer[12] = {'W', cmd[1], cmd[2], 8};
    if (r.blocks == r.faults.badCommandBlock) {
        answer[0] = 'R';
        Note(out, " (fault: header 'R')");
    }
    if (r.blocks == r.faults.badAddressBlock) {
        // This reports the next block's address and wraps at the end of memory; for example, block
        // 0x10 is reported as 0x18.
        int other = (address + 8) % kMemorySize;
        answer[1] = static_cast<uint8_t>(other >> 8);
        answer[2] = static_cast<uint8_t>(other);
        Note(out, " (fault: header address 0x%02X)", other);
    }
    memcpy(answer + 4, r.memory + address, 8);
    Answer(r, out, r.faults.answerDelayMs, answer, 12);
    r.awaiting = Awaiting::BlockAck;
    r.awaitingAddress = address;
}

// Take has already checked this header at four bytes through headerLength, so the address range is
// valid before the copy.
void HandleWrite(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    char text[64];
    ShowCommand(nullptr, cmd, 12, text, sizeof text);
    int address = cmd[1] << 8 | cmd[2];
    r.blocks++;
    Line(out, "%s  write block 0x%02X", text, address);
    if (r.blocks == r.faults.dropWriteBlock)
        Note(out, " (fault: data dropped)");
    else
        memcpy(r.memory + address, cmd + 4, 8);
    AckBlock(r, out);
}

// ---- Test mode ---------------------------------------------------------

// Every test and tuning command is answered with ACK, unless a fault drops it.
void AckTestCommand(Radio& r, Reaction& out) {
    r.testCommands++;
    if (r.testCommands == r.faults.dropAckCommand)
        Note(out, " (fault: ACK dropped)");
    else
        AnswerByte(r, out, r.faults.answerDelayMs, kAck);
}

void HandleKey(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    uint8_t key = cmd[1], action = cmd[2];
    char text[32];
    ShowCommand(nullptr, cmd, 3, text, sizeof text);
    // Only key 0x11 changes state, turning TX on with action 1 and off with action 2; every other
    // key is only logged.
    if (key == 0x11 && action == 1) {
        r.txOn = true;
        Line(out, "%s  TX on, channel %d, tone 0x%04X", text, r.channel, r.tone);
    } else if (key == 0x11 && action == 2) {
        r.txOn = false;
        Line(out, "%s  TX off", text);
    } else if (action == 1 || action == 2) {
        Line(out, "%s  key 0x%02X %s", text, key, action == 1 ? "on" : "off");
    } else {
        Line(out, "%s  key 0x%02X action 0x%02X", text, key, action);
    }
    AckTestCommand(r, out);
}

void HandleChannel(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    r.channel = cmd[1];
    Line(out, "C %02X  channel %d", cmd[1], cmd[1]);
    AckTestCommand(r, out);
}

void HandleSignalling(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    r.tone = static_cast<uint16_t>(cmd[1] << 8 | cmd[2]);
    Line(out, "S %02X %02X  tone 0x%04X", cmd[1], cmd[2], r.tone);
    AckTestCommand(r, out);
}

// The value is written into memory at the letter's tuning offset, so a later block read returns
// it. In test mode, 'P' and 'Q' reach this handler rather than the word commands.
void HandleValue(Radio& r, const uint8_t* cmd, Awaiting, Reaction& out) {
    for (const TuningValue& v : kTuningValues) {
        if (v.letter != static_cast<char>(cmd[0])) continue;
        uint8_t before = r.memory[v.offset];
        r.memory[v.offset] = cmd[1];
        Line(out, "%c %02X  %s 0x%02X -> 0x%02X", v.letter, cmd[1], v.name, before, cmd[1]);
        break;
    }
    AckTestCommand(r, out);
}

constexpr uint8_t kAwake = kInProgramming | kInTest;

// FindCommand takes the first row whose first byte and mode match. The 'P' and 'Q' rows for words
// and for tuning values serve disjoint modes, so they never compete.
const Command kCommands[] = {
    {kStx, nullptr, 1, kAwake, 0, HandleStx},
    {kAck, nullptr, 1, kAwake, 0, HandleAck},
    {'P', "PROGRAM", 7, kInAsleep | kInProgramming, 0, HandleProgram},
    {'Q', "QUORVEL", 7, kInProgramming, 0, HandleEntryWord},
    {'R', nullptr, 4, kAwake, 0, HandleRead},
    {'W', nullptr, 12, kAwake, 4, HandleWrite},
    {'K', nullptr, 3, kInTest, 0, HandleKey},
    {'C', nullptr, 2, kInTest, 0, HandleChannel},
    {'S', nullptr, 3, kInTest, 0, HandleSignalling},
    {'P', nullptr, 2, kInTest, 0, HandleValue},
    {'p', nullptr, 2, kInTest, 0, HandleValue},
    {'B', nullptr, 2, kInTest, 0, HandleValue},
    {'M', nullptr, 2, kInTest, 0, HandleValue},
    {'m', nullptr, 2, kInTest, 0, HandleValue},
    {'Q', nullptr, 2, kInTest, 0, HandleValue},
    {'D', nullptr, 2, kInTest, 0, HandleValue},
};
constexpr int kCommandCount = sizeof kCommands / sizeof kCommands[0];

int FindCommand(Mode mode, uint8_t first) {
    for (int i = 0; i < kCommandCount; i++)
        if (kCommands[i].first == first && (kCommands[i].modes & ModeBit(mode)) != 0) return i;
    return -1;
}

const Command* CurrentCommand(const Radio& r) { return r.commandRow >= 0 ? &kCommands[r.commandRow] : nullptr; }

void DropCommand(Radio& r, Reaction& out, const char* why) {
    char text[64];
    ShowCommand(CurrentCommand(r), r.command, r.commandLength, text, sizeof text);
    Line(out, "%s  %s", text, why);
    r.commandLength = 0;
    r.commandRow = -1;
}

// When a word command meets a wrong byte, the partial command is dropped and the byte is taken
// again. commandLength is then 0, so the recursion goes only one level deep. For example, "PROX"
// drops "PRO" and looks up 'X' as a new command.
void Take(Radio& r, uint8_t byte, Reaction& out) {
    if (r.commandLength == 0) {
        r.commandRow = FindCommand(r.mode, byte);
        if (r.commandRow < 0) {
            Line(out, "%02X  %s", byte, r.mode == Mode::Asleep ? "ignored (asleep)" : "unknown, ignored");
            return;
        }
    } else {
        const Command& c = kCommands[r.commandRow];
        if (c.word != nullptr && byte != static_cast<uint8_t>(c.word[r.commandLength])) {
            DropCommand(r, out, "not a command, ignored");
            Take(r, byte, out);  // the byte may begin a command of its own
            return;
        }
    }
    const Command& c = kCommands[r.commandRow];
    r.command[r.commandLength++] = byte;
    if (c.headerLength > 0 && r.commandLength == c.headerLength && !BlockHeaderOk(r.command)) {
        DropCommand(r, out, "bad block header, ignored");
        return;
    }
    if (r.commandLength < c.length) return;
    // A whole command: whatever was awaited before is over.
    Awaiting was = r.awaiting;
    r.awaiting = Awaiting::Nothing;
    r.commandLength = 0;
    r.commandRow = -1;
    c.handle(r, r.command, was, out);
}

// ---- The built-in memory -----------------------------------------------

const uint16_t kDefaultCodes[4][9] = {
    {0x0948, 0x1072, 0x1188, 0x1318, 0x1462, 0x1622, 0x8132, 0x8311, 0x8423},
    {0x0885, 0x1109, 0x1230, 0x1365, 0x1514, 0x1679, 0x8155, 0x8346, 0x8664},
    {0x1035, 0x1148, 0x1273, 0x1413, 0x1567, 0x1738, 0x8134, 0x8315, 0x8431},
    {0x0797, 0x0825, 0x0854, 0x0915, 0x1799, 0x1928, 0x8243, 0x8351, 0x8723},
};

// Frequencies in BCD, lowest digits first, and their channel steps.
const uint8_t kFrequencies450[4][4] = {{0x50, 0x62, 0x12, 0x46},   // 461.26250
                                       {0x00, 0x50, 0x25, 0x46},   // 462.55000
                                       {0x00, 0x00, 0x45, 0x46},   // 464.50000
                                       {0x00, 0x25, 0x79, 0x46}};  // 467.92500
const uint8_t kSteps450[4] = {1, 3, 3, 3};
const uint8_t kFrequencies150[4][4] = {{0x00, 0x20, 0x18, 0x15},   // 151.82000
                                       {0x00, 0x80, 0x18, 0x15},   // 151.88000
                                       {0x00, 0x40, 0x19, 0x15},   // 151.94000
                                       {0x00, 0x70, 0x45, 0x15}};  // 154.57000
const uint8_t kSteps150[4] = {0, 0, 0, 0};

}  // namespace

// Unused bytes stay 0xFF. Each of the four channels gets two bytes at 0x00+2c, a step at 0x10+c, a
// frequency at 0x20+4c and nine codes. The model ID is stored at 0xD0 to 0xD7, options at 0xE0 and
// tuning values at 0xF0.
void LoadBuiltinImage(uint8_t* m, Model model) {
    memset(m, 0xFF, kMemorySize);
    bool uhf = model == Model::Lr450;
    const uint8_t(*freqs)[4] = uhf ? kFrequencies450 : kFrequencies150;
    const uint8_t* steps = uhf ? kSteps450 : kSteps150;
    const uint8_t selects[4] = {1, 1, 2, 7};
    for (int c = 0; c < 4; c++) {
        m[0x00 + 2 * c] = static_cast<uint8_t>(c + 1);
        m[0x01 + 2 * c] = selects[c];
        m[0x10 + c] = steps[c];
        memcpy(m + 0x20 + 4 * c, freqs[c], 4);
        for (int k = 0; k < 9; k++) {
            // The first eight codes go at 0x50+16c+2k and the ninth at 0x90+2c, each with its low
            // byte first; for example, channel 0's code 0x0948 is stored as 48 09 at 0x50.
            int at = k < 8 ? 0x50 + 16 * c + 2 * k : 0x90 + 2 * c;
            m[at] = static_cast<uint8_t>(kDefaultCodes[c][k]);
            m[at + 1] = static_cast<uint8_t>(kDefaultCodes[c][k] >> 8);
        }
    }
    // Model ID, last character first: "P0450" / "P0150", the band character
    // (four entries; band 430-470 MHz or 150-174 MHz) and radio type "K1".
    const char* code = uhf ? "P0450" : "P0150";
    // The characters are stored downward, so 'P' lands at 0xD7 and the last '0' at 0xD3, and
    // RadioId, reading from 0xD7 down, gets them back in order.
    for (int i = 0; i < 5; i++) m[0xD7 - i] = static_cast<uint8_t>(code[i]);
    m[0xD2] = uhf ? 0x44 : 0x41;
    m[0xD1] = 'K';
    m[0xD0] = '1';
    // Moni key Monitor Momentary, TOT 60 s with 55 s pre-alert, squelch 5,
    // Low key enabled, Self-Program disabled, IF 46.35 MHz.
    const uint8_t options[7] = {1, 2, 11, 0, 0, 5, 0x01};
    memcpy(m + 0xE0, options, 7);
    // Battery, squelch tight and open, RF high, QT and DQT deviation, RF low.
    const uint8_t tuning[7] = {0x80, 0x60, 0x40, 0xC0, 0x50, 0x58, 0x70};
    memcpy(m + 0xF0, tuning, 7);
}

// Every counter and partial command is reset, while the faults survive the reset. The radio starts
// either asleep or in programming mode.
void InitRadio(Radio& r, const uint8_t* memory, bool asleep) {
    Faults faults = r.faults;
    r = Radio{};
    r.faults = faults;
    memcpy(r.memory, memory, kMemorySize);
    r.mode = asleep ? Mode::Asleep : Mode::Programming;
    r.awaiting = Awaiting::Nothing;
    r.commandRow = -1;
}

// The ID is read from 0xD7 down to 0xD0. The id-code fault replaces only the first five bytes.
void RadioId(const Radio& r, uint8_t id[8]) {
    for (int i = 0; i < 8; i++) id[i] = r.memory[0xD7 - i];
    if (r.faults.idCodeSet) memcpy(id, r.faults.idCode, 5);
}

void FeedByte(Radio& r, uint8_t byte, int64_t nowMs, Reaction& out) {
    out.lineCount = 0;
    out.answered = false;
    out.delayMs = 0;
    out.count = 0;
    // A partial command idle for longer than kCommandGapMs is dropped first, so this byte starts
    // afresh; the time comes from the port as the byte's arrival in milliseconds.
    if (r.commandLength > 0 && nowMs - r.lastByteMs > kCommandGapMs) DropCommand(r, out, "incomplete, dropped");
    r.lastByteMs = nowMs;
    Take(r, byte, out);
}

}  // namespace lrsim
