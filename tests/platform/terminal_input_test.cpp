// The key decoder: byte sequences as terminals send them, and the BIOS keys
// and shift-flag changes they must give. Events are written compactly:
// "k<char>:<scan>" for a key, "f<flags>" for a change of the shift flags
// (both in hex), "kitty" and "da" for the terminal's answers.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/terminal_input.h"

namespace {

// Which kind of terminal a case models; MakeDecoder turns it into decoder settings.
enum class Term { Legacy, Kitty, Console };

// Renders events in the compact notation of the file header, joined by single spaces; an empty
// result means no events. A colour reply shows as palette.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string s;
    char buf[16];
    for (const InputEvent& e : events) {
        if (!s.empty()) s += ' ';
        switch (e.kind) {
            // Two hex digits each for character and scan code, e.g. Enter is k0D:1C; the 16-byte
            // buffer holds the longest form.
            case InputKind::Key: std::snprintf(buf, sizeof buf, "k%02X:%02X", e.key.ch, e.key.scan); break;
            case InputKind::Flags: std::snprintf(buf, sizeof buf, "f%02X", e.flags); break;
            case InputKind::KittyReply: std::snprintf(buf, sizeof buf, "kitty"); break;
            case InputKind::DeviceAttributes: std::snprintf(buf, sizeof buf, "da"); break;
            case InputKind::ColorReply: std::snprintf(buf, sizeof buf, "palette"); break;
        }
        s += buf;
    }
    return s;
}

InputDecoder MakeDecoder(Term term) {
    InputDecoder d;
    d.kitty = term == Term::Kitty;
    d.linuxConsole = term == Term::Console;
    // Only the Console model turns altEvents off; as the console's Alt+a case shows, an
    // Esc-prefixed key then yields its Alt scan code without the f08 and f00 around it, since the
    // host reads Alt from the console itself.
    d.altEvents = term != Term::Console;
    return d;
}

// Feeds the bytes in one read, then lets the short delay pass.
std::string Decode(const std::string& bytes, Term term) {
    InputDecoder d = MakeDecoder(term);
    std::vector<InputEvent> out;
    DecodeInput(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    // Resolves whatever is still held back at the end: a lone Esc becomes k1B:01, while cut-off
    // sequences vanish here.
    DecodeTimeout(d, out);
    return Describe(out);
}

// One table row: a name for messages and test names, the terminal model, the bytes as sent, and
// the expected Describe output.
struct Case {
    const char* name;
    Term term;
    std::string bytes;
    const char* events;
};

// Lets gtest print a failing parameter by its name instead of dumping the raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DecodeTable : public ::testing::TestWithParam<Case> {};

// Each case runs twice, all bytes in one call and then one byte per call, so the decoder must
// carry partial sequences across calls and give the same events either way.
TEST_P(DecodeTable, GivesTheBiosKeys) {
    const Case& c = GetParam();
    EXPECT_EQ(Decode(c.bytes, c.term), c.events) << c.name;
    // Byte by byte, as a slow line delivers them, gives the same.
    InputDecoder d = MakeDecoder(c.term);
    std::vector<InputEvent> out;
    for (char ch : c.bytes) {
        uint8_t b = static_cast<uint8_t>(ch);
        DecodeInput(d, &b, 1, out);
    }
    DecodeTimeout(d, out);
    EXPECT_EQ(Describe(out), c.events) << c.name << " (byte by byte)";
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes an underscore, e.g. Shift+A gives Shift_A; names within one table must stay distinct
// after this mapping.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string s;
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    for (const char* p = info.param.name; *p; p++) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

// Keeping what follows Esc in a separate string avoids a literal where a hex escape would swallow
// the letters after it, as an Esc followed directly by an a would.
std::string Esc(const char* rest) { return std::string("\x1b") + rest; }

// Keys from a terminal without the kitty protocol. Alt combinations show as f08 before the key and
// f00 after it, whether sent with a modifier parameter or an Esc prefix, and F12 yields only that
// pair. In the over-long CSI case the sequence is discarded up to its final A, so only the b after
// it becomes a key.
const Case kLegacy[] = {
    {"Esc alone", Term::Legacy, "\x1b", "k1B:01"},
    {"Esc twice", Term::Legacy, "\x1b\x1b", "k1B:01 k1B:01"},
    {"Enter", Term::Legacy, "\r", "k0D:1C"},
    {"Tab", Term::Legacy, "\t", "k09:0F"},
    {"Backspace DEL", Term::Legacy, "\x7f", "k08:0E"},
    {"Backspace BS", Term::Legacy, "\x08", "k08:0E"},
    {"Shift+Tab", Term::Legacy, Esc("[Z"), "k00:0F"},
    {"Space", Term::Legacy, " ", "k20:39"},
    {"y", Term::Legacy, "y", "k79:15"},
    {"z", Term::Legacy, "z", "k7A:2C"},
    {"comma", Term::Legacy, ",", "k2C:33"},
    {"Shift+A", Term::Legacy, "A", "k41:1E"},
    {"digit", Term::Legacy, "7", "k37:08"},
    {"Ctrl+A", Term::Legacy, "\x01", "k01:1E"},
    {"Ctrl+C", Term::Legacy, "\x03", "k03:2E"},
    {"F1 SS3", Term::Legacy, Esc("OP"), "k00:3B"},
    {"F1 VT220", Term::Legacy, Esc("[11~"), "k00:3B"},
    {"F2 SS3", Term::Legacy, Esc("OQ"), "k00:3C"},
    {"F3 SS3", Term::Legacy, Esc("OR"), "k00:3D"},
    {"F3 CSI 13~", Term::Legacy, Esc("[13~"), "k00:3D"},
    {"F3 CSI R", Term::Legacy, Esc("[R"), "k00:3D"},
    {"F5", Term::Legacy, Esc("[15~"), "k00:3F"},
    {"F10", Term::Legacy, Esc("[21~"), "k00:44"},
    {"F11", Term::Legacy, Esc("[23~"), "k00:85"},
    {"Shift+F1", Term::Legacy, Esc("[1;2P"), "k00:54"},
    {"Shift+F3 xterm", Term::Legacy, Esc("[1;2R"), "k00:56"},
    {"Shift+F3 rxvt", Term::Legacy, Esc("[25~"), "k00:56"},
    {"Shift+F5 xterm", Term::Legacy, Esc("[15;2~"), "k00:58"},
    {"Ctrl+F1", Term::Legacy, Esc("[1;5P"), "k00:5E"},
    {"Ctrl+F10", Term::Legacy, Esc("[21;5~"), "k00:67"},
    {"Ctrl+F10 rxvt", Term::Legacy, Esc("[21^"), "k00:67"},
    {"Alt+F1", Term::Legacy, Esc("[1;3P"), "f08 k00:68 f00"},
    {"Alt+F1 ESC prefix", Term::Legacy, Esc("\x1bOP"), "f08 k00:68 f00"},
    {"Alt+F10", Term::Legacy, Esc("[21;3~"), "f08 k00:71 f00"},
    {"F12 is a lone Alt", Term::Legacy, Esc("[24~"), "f08 f00"},
    {"Alt+a", Term::Legacy, Esc("a"), "f08 k00:1E f00"},
    {"Alt+x", Term::Legacy, Esc("x"), "f08 k00:2D f00"},
    {"Alt+1", Term::Legacy, Esc("1"), "f08 k00:78 f00"},
    {"Alt+Enter", Term::Legacy, Esc("\r"), "f08 k00:1C f00"},
    {"Up", Term::Legacy, Esc("[A"), "k00:48"},
    {"Down SS3", Term::Legacy, Esc("OB"), "k00:50"},
    {"Right", Term::Legacy, Esc("[C"), "k00:4D"},
    {"Left", Term::Legacy, Esc("[D"), "k00:4B"},
    {"Alt+Up", Term::Legacy, Esc("[1;3A"), "f08 k00:98 f00"},
    {"Alt+Up rxvt", Term::Legacy, Esc("\x1b[A"), "f08 k00:98 f00"},
    {"Ctrl+Left", Term::Legacy, Esc("[1;5D"), "k00:73"},
    {"Shift+Up keeps Up", Term::Legacy, Esc("[1;2A"), "k00:48"},
    {"Home CSI H", Term::Legacy, Esc("[H"), "k00:47"},
    {"Home CSI 1~", Term::Legacy, Esc("[1~"), "k00:47"},
    {"Home rxvt", Term::Legacy, Esc("[7~"), "k00:47"},
    {"Home SS3", Term::Legacy, Esc("OH"), "k00:47"},
    {"End CSI F", Term::Legacy, Esc("[F"), "k00:4F"},
    {"End CSI 4~", Term::Legacy, Esc("[4~"), "k00:4F"},
    {"End rxvt", Term::Legacy, Esc("[8~"), "k00:4F"},
    {"PgUp", Term::Legacy, Esc("[5~"), "k00:49"},
    {"PgDn", Term::Legacy, Esc("[6~"), "k00:51"},
    {"Ins", Term::Legacy, Esc("[2~"), "k00:52"},
    {"Del", Term::Legacy, Esc("[3~"), "k00:53"},
    {"Ctrl+Del", Term::Legacy, Esc("[3;5~"), "k00:93"},
    {"keypad 7 application mode", Term::Legacy, Esc("Ow"), "k37:47"},
    {"keypad point application mode", Term::Legacy, Esc("On"), "k2E:53"},
    {"keypad Enter", Term::Legacy, Esc("OM"), "k0D:1C"},
    {"keypad 5 without Num Lock", Term::Legacy, Esc("[E"), ""},
    {"modifyOtherKeys Ctrl+a", Term::Legacy, Esc("[27;5;97~"), "k01:1E"},
    {"e acute in UTF-8", Term::Legacy, "\xc3\xa9", "k82:00"},
    {"box drawing typed", Term::Legacy, "\xe2\x95\x94", "kC9:00"},
    {"character code page 437 lacks", Term::Legacy, "\xe2\x82\xac", ""},
    {"broken UTF-8", Term::Legacy, "\xc3(", "k28:0A"},
    {"stray continuation byte", Term::Legacy, "\x80q", "k71:10"},
    // Answers and reports the program did not ask for, or asked for at
    // start-up: never keys.
    {"device attributes", Term::Legacy, Esc("[?62;22c"), "da"},
    {"kitty answer", Term::Legacy, Esc("[?0u"), "kitty"},
    {"cursor position report", Term::Legacy, Esc("[24;80R"), ""},
    {"focus in", Term::Legacy, Esc("[I"), ""},
    {"secondary attributes", Term::Legacy, Esc("[>1;10;0c"), ""},
    // Unknown and cut-off sequences vanish, and what follows them counts.
    {"unknown tilde key", Term::Legacy, Esc("[99~"), ""},
    {"unknown final", Term::Legacy, Esc("[5;3;7x"), ""},
    {"cut off CSI", Term::Legacy, Esc("[1;"), ""},
    {"cut off SS3", Term::Legacy, Esc("O"), ""},
    {"cut off UTF-8", Term::Legacy, "\xe2\x95", ""},
    {"CSI broken by a new one", Term::Legacy, Esc("[1") + Esc("[A"), "k00:48"},
    {"CSI broken by a control", Term::Legacy, Esc("[1\r"), "k0D:1C"},
    {"over-long CSI", Term::Legacy, Esc("[") + std::string(60, '1') + "Ab", "k62:30"},
    {"keys after a sequence", Term::Legacy, Esc("[A") + "q", "k00:48 k71:10"},
};
// Test names come out as Legacy/DecodeTable.GivesTheBiosKeys/ followed by the mapped case name.
INSTANTIATE_TEST_SUITE_P(Legacy, DecodeTable, ::testing::ValuesIn(kLegacy), CaseName);

// Kitty protocol events: the second field is the modifier value and after a colon comes the event
// type, 2 for a repeat and 3 for a release. Modifier keys report their own presses and releases as
// flag changes; both Shifts gives f02 for left Shift, f03 once right Shift joins, f01 when left
// lets go and f00 at the end. A value of 129 carries Num Lock, flag 20. A key event without a
// modifier field clears held modifiers first, as the last case shows.
const Case kKitty[] = {
    {"Alt alone", Term::Kitty, Esc("[57443u") + Esc("[57443;3:3u"), "f08 f00"},
    {"Alt alone, bit on press", Term::Kitty, Esc("[57443;3u") + Esc("[57443;3:3u"), "f08 f00"},
    {"Shift alone", Term::Kitty, Esc("[57441u") + Esc("[57441;2:3u"), "f02 f00"},
    {"right Shift alone", Term::Kitty, Esc("[57447u") + Esc("[57447;2:3u"), "f01 f00"},
    {"Ctrl alone", Term::Kitty, Esc("[57442u") + Esc("[57442;5:3u"), "f04 f00"},
    {"both Shifts", Term::Kitty, Esc("[57441u") + Esc("[57447;2u") + Esc("[57441;2:3u") + Esc("[57447;2:3u"),
     "f02 f03 f01 f00"},
    {"Shift+A", Term::Kitty, Esc("[57441u") + Esc("[97;2;65u") + Esc("[97;2:3u") + Esc("[57441;2:3u"),
     "f02 k41:1E f00"},
    {"Shift+A without its press", Term::Kitty, Esc("[97;2;65u"), "f02 k41:1E"},
    {"Shift+Space", Term::Kitty, Esc("[57441u") + Esc("[32;2;32u"), "f02 k20:39"},
    {"Alt+F1", Term::Kitty, Esc("[57443u") + Esc("[1;3P") + Esc("[1;3:3P") + Esc("[57443;3:3u"), "f08 k00:68 f00"},
    {"Alt+a", Term::Kitty, Esc("[57443u") + Esc("[97;3u") + Esc("[97;3:3u") + Esc("[57443;3:3u"), "f08 k00:1E f00"},
    {"Ctrl+F10", Term::Kitty, Esc("[57442u") + Esc("[21;5~") + Esc("[21;5:3~") + Esc("[57442;5:3u"), "f04 k00:67 f00"},
    {"Ctrl+a", Term::Kitty, Esc("[57442u") + Esc("[97;5u"), "f04 k01:1E"},
    {"F1", Term::Kitty, Esc("[P") + Esc("[1;1:3P"), "k00:3B"},
    {"F3 as CSI R", Term::Kitty, Esc("[R") + Esc("[1;1:3R"), "k00:3D"},
    {"F3 as CSI 13~", Term::Kitty, Esc("[13~") + Esc("[13;1:3~"), "k00:3D"},
    {"F5", Term::Kitty, Esc("[15~") + Esc("[15;1:3~"), "k00:3F"},
    {"F12", Term::Kitty, Esc("[24~") + Esc("[24;1:3~"), "f08 f00"},
    {"Enter", Term::Kitty, Esc("[13u"), "k0D:1C"},
    {"Tab", Term::Kitty, Esc("[9u"), "k09:0F"},
    {"Backspace", Term::Kitty, Esc("[127u"), "k08:0E"},
    {"Esc", Term::Kitty, Esc("[27u"), "k1B:01"},
    {"Space", Term::Kitty, Esc("[32;;32u"), "k20:39"},
    {"comma", Term::Kitty, Esc("[44;;44u"), "k2C:33"},
    {"y", Term::Kitty, Esc("[121;;121u"), "k79:15"},
    {"Shift+Tab", Term::Kitty, Esc("[9;2u"), "f02 k00:0F"},
    {"keypad 7 with Num Lock", Term::Kitty, Esc("[57406;129;55u"), "f20 k37:47"},
    {"keypad 7 without Num Lock", Term::Kitty, Esc("[57406u"), "k00:47"},
    {"keypad Home", Term::Kitty, Esc("[57423u"), "k00:47"},
    {"keypad point with Num Lock", Term::Kitty, Esc("[57409;129;46u"), "f20 k2E:53"},
    {"Esc with Num Lock", Term::Kitty, Esc("[27;129u"), "f20 k1B:01"},
    {"Caps Lock key", Term::Kitty, Esc("[57358;65u") + Esc("[57358;65:3u"), "f40"},
    {"repeat is a press", Term::Kitty, Esc("[97;1:2u"), "k61:1E"},
    {"release of a key is dropped", Term::Kitty, Esc("[97;1:3u"), ""},
    {"Up with Num Lock", Term::Kitty, Esc("[1;129A"), "f20 k00:48"},
    {"media key", Term::Kitty, Esc("[57428u"), ""},
    {"AltGr does not count as Alt", Term::Kitty, Esc("[57453u") + Esc("[57453;1:3u"), ""},
    {"a key's field ends a held modifier", Term::Kitty, Esc("[57442u") + Esc("[97u"), "f04 f00 k61:1E"},
};
INSTANTIATE_TEST_SUITE_P(Kitty, DecodeTable, ::testing::ValuesIn(kKitty), CaseName);

// The Linux console's own sequences, such as Esc [ [ A for F1, decoded with linuxConsole set and
// altEvents off.
const Case kConsole[] = {
    {"F1", Term::Console, Esc("[[A"), "k00:3B"},
    {"F5", Term::Console, Esc("[[E"), "k00:3F"},
    {"Shift+F3", Term::Console, Esc("[25~"), "k00:56"},
    {"Shift+F10", Term::Console, Esc("[34~"), "k00:5D"},
    {"F11", Term::Console, Esc("[23~"), "k00:85"},
    // The console reports Alt itself; the key comes in its Alt form.
    {"Alt+a", Term::Console, Esc("a"), "k00:1E"},
    {"F12", Term::Console, Esc("[24~"), "f08 f00"},
};
INSTANTIATE_TEST_SUITE_P(Console, DecodeTable, ::testing::ValuesIn(kConsole), CaseName);

// On the console Shift comes from d.flags, which the host reads from the console, not from the
// sequence; with left Shift held the F11 and F12 sequences give scan codes 54 and 55 instead of
// F11 and the lone Alt. Both sequences are complete, so no timeout is needed.
TEST(DecodeInput, ConsoleShiftFlagsTellShiftF1FromF11) {
    InputDecoder d = MakeDecoder(Term::Console);
    d.flags = kFlagLeftShift;  // as the host read it from the console
    std::vector<InputEvent> out;
    const std::string bytes = Esc("[23~") + Esc("[24~");
    DecodeInput(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    EXPECT_EQ(Describe(out), "k00:54 k00:55");
}

// The default decoder holds back an incomplete CSI: no event yet, and DecodePendingMs asks the
// caller to wait 300 ms for the rest; once the final byte arrives the key comes out and -1 says
// nothing is pending.
TEST(DecodeInput, SequenceCutAcrossReadsWaitsForItsRest) {
    InputDecoder d;
    std::vector<InputEvent> out;
    const std::string first = Esc("[2"), second = "1;5~";
    DecodeInput(d, reinterpret_cast<const uint8_t*>(first.data()), first.size(), out);
    EXPECT_EQ(Describe(out), "");
    EXPECT_EQ(DecodePendingMs(d), 300);
    DecodeInput(d, reinterpret_cast<const uint8_t*>(second.data()), second.size(), out);
    EXPECT_EQ(Describe(out), "k00:67");
    EXPECT_EQ(DecodePendingMs(d), -1);
}

TEST(DecodeInput, LoneEscWaitsBrieflyThenIsEsc) {
    InputDecoder d;
    std::vector<InputEvent> out;
    const uint8_t esc = 0x1b, x = 'x';
    DecodeInput(d, &esc, 1, out);
    EXPECT_EQ(Describe(out), "");
    // A lone Esc is held only 50 ms, much shorter than an unfinished sequence, because the next
    // byte decides whether it is the Esc key or an Alt prefix.
    EXPECT_EQ(DecodePendingMs(d), 50);
    // The next byte within the delay makes it Alt+x ...
    InputDecoder joined = d;
    std::vector<InputEvent> altX;
    DecodeInput(joined, &x, 1, altX);
    EXPECT_EQ(Describe(altX), "f08 k00:2D f00");
    // ... after it, Esc and then x.
    DecodeTimeout(d, out);
    DecodeInput(d, &x, 1, out);
    EXPECT_EQ(Describe(out), "k1B:01 k78:2D");
}

// With oscReplies set, OSC answers to the palette query, ended by Esc backslash or BEL, are
// reported as ColorReply; an OSC answer of another number is dropped, one broken off by a new
// sequence gives way to it, and with oscReplies unset Esc ] is Alt+] with scan code 1B followed by
// plain keys.
TEST(DecodeInput, PaletteAnswersAreTakenWhileExpectedAndNeverBecomeKeys) {
    const struct {
        std::string bytes;
        bool expected;
        const char* events;
    } cases[] = {
        {Esc("]4;255;rgb:eeee/eeee/eeee") + Esc("\\") + Esc("[?62;22c"), true, "palette da"},
        {Esc("]4;255;rgb:ee/ee/ee\a") + "x", true, "palette k78:2D"},
        {Esc("]11;rgb:0000/0000/0000\a") + Esc("[?1u"), true, "kitty"},  // another answer: dropped
        {Esc("]4;255") + Esc("[A"), true, "k00:48"},                     // broken off: the key after it counts
        {Esc("]x"), false, "f08 k00:1B f00 k78:2D"},                     // not expected: Alt+] as before
    };
    for (const auto& c : cases) {
        InputDecoder d;
        d.oscReplies = c.expected;
        std::vector<InputEvent> out;
        // Byte by byte, as a slow line brings them.
        for (char b : c.bytes) DecodeInput(d, reinterpret_cast<const uint8_t*>(&b), 1, out);
        DecodeTimeout(d, out);
        // substr(1) leaves out the leading Esc so the failure message stays printable.
        EXPECT_EQ(Describe(out), c.events) << c.bytes.substr(1);
    }
}

// Seventy parameter bytes exceed what the decoder keeps; it goes on discarding and still reports a
// pending wait, and after the timeout the following 5 comes out as a plain digit key, not as more
// of the dropped sequence.
TEST(DecodeInput, OverLongSequenceIsDroppedUpToItsEndEvenAfterTimeout) {
    InputDecoder d;
    std::vector<InputEvent> out;
    std::string bytes = Esc("[") + std::string(70, ';');
    DecodeInput(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    // Only that some wait is pending is checked, not its length.
    EXPECT_GE(DecodePendingMs(d), 0);
    DecodeTimeout(d, out);
    const std::string rest = "5";
    DecodeInput(d, reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), out);
    EXPECT_EQ(Describe(out), "k35:06");
}

}  // namespace

namespace {

// Aggregate order of InputEvent: kind, then the key's character and scan code, then the flags.
InputEvent KeyOf(uint8_t ch, uint8_t scanCode) { return {InputKind::Key, {ch, scanCode}, 0}; }
InputEvent FlagsOf(uint8_t f) { return {InputKind::Flags, {0, 0}, f}; }

// ServeQueue handles one step per call: a flag change at the head is applied and reported as
// FlagsApplied, while a key at the head is reported as KeyWaiting and stays until TakeQueuedKey
// removes it, so the Alt release behind it is not applied while the key is being read.
TEST(KeyQueue, FlagChangesTakeEffectInTurnAndKeysWaitToBeTaken) {
    KeyQueue q;
    q.events = {FlagsOf(kFlagAlt), KeyOf(0, 0x68), FlagsOf(0)};  // Alt+F1
    EXPECT_EQ(ServeQueue(q), QueueState::FlagsApplied);
    EXPECT_EQ(q.flags, kFlagAlt);
    EXPECT_EQ(ServeQueue(q), QueueState::KeyWaiting);
    EXPECT_EQ(q.flags, kFlagAlt);  // Alt still down while the key is read
    KeyEvent k = TakeQueuedKey(q);
    EXPECT_EQ(k.scan, 0x68);
    EXPECT_EQ(ServeQueue(q), QueueState::FlagsApplied);
    EXPECT_EQ(q.flags, 0);
    EXPECT_EQ(ServeQueue(q), QueueState::Empty);
}

// When the program keeps looking without taking the key, the third look in a row reports
// KeyLeftWaiting, telling the caller it may block for input; a flag change arriving behind the key
// is then applied although the key stays queued, and later calls report KeyWaiting again.
TEST(KeyQueue, KeyLeftWaitingWhileCtrlIsHeldLetsTheReleaseThrough) {
    KeyQueue q;
    q.events = {FlagsOf(kFlagCtrl), KeyOf(0, 0x67)};  // Ctrl+F10, Ctrl still held
    EXPECT_EQ(ServeQueue(q), QueueState::FlagsApplied);
    EXPECT_EQ(ServeQueue(q), QueueState::KeyWaiting);
    // The program leaves the key in the buffer until Ctrl is let go.
    EXPECT_EQ(ServeQueue(q), QueueState::KeyWaiting);
    EXPECT_EQ(ServeQueue(q), QueueState::KeyLeftWaiting);  // may wait for input now
    q.events.push_back(FlagsOf(0));
    EXPECT_EQ(ServeQueue(q), QueueState::KeyWaiting);
    EXPECT_EQ(q.flags, 0);
    // Seen afresh: the program that now takes the key is not kept waiting.
    EXPECT_EQ(ServeQueue(q), QueueState::KeyWaiting);
    EXPECT_EQ(TakeQueuedKey(q).scan, 0x67);
}

// DropQueuedKeys removes both keys but keeps the two flag changes in their order; TakeQueuedKey on
// a queue without keys returns an all-zero key.
TEST(KeyQueue, FlushDropsKeysButNotFlagChanges) {
    KeyQueue q;
    q.events = {KeyOf('a', 0x1E), FlagsOf(kFlagLeftShift), KeyOf('B', 0x30), FlagsOf(0)};
    DropQueuedKeys(q);
    EXPECT_EQ(ServeQueue(q), QueueState::FlagsApplied);
    EXPECT_EQ(q.flags, kFlagLeftShift);
    EXPECT_EQ(ServeQueue(q), QueueState::FlagsApplied);
    EXPECT_EQ(ServeQueue(q), QueueState::Empty);
    KeyEvent none = TakeQueuedKey(q);
    EXPECT_EQ(none.ch, 0);
    EXPECT_EQ(none.scan, 0);
}

}  // namespace
