/*
 * Drives a connected radio through its test mode from a window on the PC. RunTestMode identifies
 * the radio, checks that the frequency table has a usable entry (newer-type data only) and
 * switches the radio over through EnterTestMode, then hands control to KeyLoop. KeyLoop edits the
 * frequency-table entry and QT tone fields and sends each change as commands that the radio must
 * answer with ACK. The committed values live in testEntry and testTone, while shownEntry and
 * shownTone follow the cursor, and txOn records whether the radio was last told to transmit. While
 * a transmit-on may be in effect, stop commands stay armed with the serial layer; they are
 * disarmed after an acknowledged transmit-off or when test mode ends.
 */
#include "service/test_mode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/codes.h"
#include "link/clone_transfer.h"
#include "link/serial_link.h"
#include "platform/serial_port.h"
#include "service/tuning_mode.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

uint8_t testEntry;
uint8_t testTone;
uint8_t testToneCode[2];
int16_t shownEntry;
int16_t shownTone;
uint8_t txOn;
uint8_t testField;
uint8_t entryCount;
// KeyLoop reads this after every key; when it is 1, test mode ends through EndAfterCancel and
// skips the closing read.
uint8_t tuningAbort;

// Indexed by testTone, which ApplySignallingField keeps within 0..39; SetTestToneCode turns the
// chosen hertz value into the two bytes sent with 'S'.
const double QtToneTable[40] = {0,     67.0,  69.3,  71.9,  74.4,  77.0,  79.7,  82.5,  85.4,  88.5,
                                91.5,  94.8,  97.4,  100.0, 103.5, 107.2, 110.9, 114.8, 118.8, 123.0,
                                127.3, 131.8, 136.5, 141.3, 146.2, 151.4, 156.7, 162.2, 167.9, 173.8,
                                179.9, 186.2, 192.8, 203.5, 210.7, 218.1, 225.7, 233.6, 241.8, 250.3};

namespace {

// The single byte the radio answers with to accept a command; SendTestCommand and EnterTestMode
// count any other byte as a failure.
constexpr uint8_t ACK = 0x06;
// EnterTestMode sends this as one block, after which exactly one ACK must come back.
const uint8_t kEntryWord[7] = {'Q', 'U', 'O', 'R', 'V', 'E', 'L'};
// For older-type data, these stand in for FormatFrequency's text for entries 0 to 2, but only
// while the cursor is on the entry field.
const char* const kOlderFrequencies[3] = {"461.26250", "461.47500", "461.48750"};

// These are the values of testField; Left and Right toggle between them.
constexpr int kFieldSignalling = 1;
constexpr int kFieldEntry = 2;

// A test-mode command: its bytes, at most four.
struct Command {
    uint8_t bytes[4];
    // The number of leading bytes that are sent; aggregate initialisation leaves the unused ones
    // zero.
    int count;
};

// The channel is sent 1-based: testEntry 0 goes out as 'C', 1.
Command ChannelCommand() { return {{'C', static_cast<uint8_t>(testEntry + 1)}, 2}; }
// The third byte is 0x01 for transmit on and 0x02 for transmit off.
Command TransmitCommand(bool on) { return {{'K', 0x11, static_cast<uint8_t>(on ? 0x01 : 0x02)}, 3}; }
// This copies whatever SetTestToneCode last stored, so that call must come first.
Command SignallingCommand() { return {{'S', testToneCode[0], testToneCode[1]}, 3}; }

// It matches only the exact transmit-off command, so SendSequence disarms the stop commands only
// after the radio has acknowledged that command.
bool IsTransmitOff(const Command& c) {
    return c.count == 3 && c.bytes[0] == 'K' && c.bytes[1] == 0x11 && c.bytes[2] == 0x02;
}

// Sends the commands as one sequence; a failure offers Retry, which sends
// the whole sequence again. False when the user cancelled.
bool SendSequence(const Command* commands, int count) {
    for (;;) {
        // i counts acknowledged commands; the loop stops at the first failure, so the commands
        // after it are not sent.
        int i = 0;
        while (i < count && SendTestCommand(commands[i].bytes, commands[i].count) == 0) i++;
        if (i == count) {
            // The radio acknowledged that it stopped transmitting.
            if (IsTransmitOff(commands[count - 1])) SerialDisarmStopCommands();
            return true;
        }
        Beep(2);
        if (RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?") != 1) return false;
    }
}

// The channel of testEntry, then the transmitter on or off.
bool SendChannelAndTransmit(bool on) {
    // A transmit-on may key the radio even when its ACK is lost: from now
    // on a killed program sends the stop commands.
    if (on) ArmTransmitterStop(nullptr, 0);
    // The channel goes first so that the transmit switch applies to testEntry, the committed
    // entry, rather than the one shown.
    const Command sequence[2] = {ChannelCommand(), TransmitCommand(on)};
    return SendSequence(sequence, 2);
}

bool EntryUsable(int entry) { return FreqEntryIsSet(entry); }

// Steps the entry shown by one in a direction, then on over entries
// without frequency (at most entryCount times).
void StepShownEntry(int direction) {
    // Adding entryCount before the modulo keeps a step down from 0 non-negative: with 9 entries,
    // (0 - 1 + 9) % 9 = 8.
    auto next = [&](int e) { return (e + direction + entryCount) % entryCount; };
    shownEntry = static_cast<int16_t>(next(shownEntry));
    // When no entry is usable, the loop stops after entryCount more steps and leaves shownEntry on
    // an unusable entry.
    for (int i = 0; i < entryCount && !EntryUsable(shownEntry); i++)
        shownEntry = static_cast<int16_t>(next(shownEntry));
}

// out must hold at least 8 bytes; index 0 gives "None " and any other index gives its hertz with
// one decimal, so index 1 gives "67.0".
void ToneText(int tone, char* out) {
    if (tone == 0) {
        std::strcpy(out, "None ");
    } else {
        std::snprintf(out, 8, "%3.1f", QtToneTable[tone]);
    }
}

// Commits the entry field. A number above entryCount or equal to 0 is clamped with a beep, and a
// number naming an unset entry beeps and keeps testEntry. In every case the channel and
// transmit-off are sent afterwards.
bool ApplyEntryField(const char* text) {
    int d = std::atoi(text);
    bool set = true;
    if (d > entryCount) {
        Beep(2);
        d = entryCount;
    } else if (d == 0) {
        Beep(2);
        d = 1;
    } else if (!EntryUsable(d - 1)) {
        Beep(2);
        set = false;
    }
    if (set) {
        int e = d - 1;
        // From the clamped entry, the search moves forward with wrap-around to the first usable
        // entry: with 9 entries where entry 9 is unset and entry 1 is set, "12" becomes d = 9 and
        // ends on index 0.
        for (int i = 0; i < entryCount && !EntryUsable(e); i++) e = (e + 1) % entryCount;
        testEntry = static_cast<uint8_t>(e);
    }
    // The shown value snaps back to the committed one, even when the input was rejected.
    shownEntry = testEntry;
    txOn = 0;
    return SendChannelAndTransmit(false);
}

// The new tone, the channel and transmit-off go out as one sequence, so a Retry resends all three.
bool ApplySignallingField(const char* text) {
    int t = std::atoi(text);
    if (t > 39) {
        Beep(2);
        t = 39;
    }
    // Negative input becomes 0 (None) without a beep; text without digits also gives 0 through
    // atoi.
    if (t < 0) t = 0;
    testTone = static_cast<uint8_t>(t);
    shownTone = static_cast<int16_t>(t);
    // This must run before SignallingCommand, which copies testToneCode.
    SetTestToneCode(QtToneTable[t]);
    txOn = 0;
    const Command sequence[3] = {SignallingCommand(), ChannelCommand(), TransmitCommand(false)};
    return SendSequence(sequence, 3);
}

// The closing read, once more until it succeeds or the user cancels.
void ClosingRead(bool viaEsc) {
    for (;;) {
        // A successful read ends the retries at once.
        if (ReadRadioBlock(kTuningSecondBlock) == 0) break;
        Beep(2);
        SaveScreen(kSlotTestRetryUnder);
        if (RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?") != 1) {
            DiscardScreen(kSlotTestRetryUnder);
            break;
        }
        ShowScreen(kSlotTestRetryUnder);
    }
    // After Esc, lastKey is forced to Esc and the screen saved under the window is dropped; after
    // Alt, that screen is put back.
    if (viaEsc) {
        lastKey = KeyEsc;
        DiscardScreen(kSlotTestModeUnder);
    } else {
        ShowScreen(kSlotTestModeUnder);
    }
}

// Test mode ends after the user cancelled a failed command. A transmit-on
// whose ACK was lost may have keyed the radio all the same, so it is told
// once more to stop transmitting, whatever it answers.
void EndAfterCancel() {
    const Command off = TransmitCommand(false);
    // The answer is ignored, because no further retry is offered.
    SendTestCommand(off.bytes, off.count);
    txOn = 0;
    DiscardScreen(kSlotTestModeUnder);
}

// The Retry/Cancel dialog used by RunTestMode's setup steps; it returns 1 for Retry.
int RetryConnection() {
    Beep(2);
    return RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?");
}

// Each pass redraws the window, edits the focused field and then acts on the key that ended the
// edit. Up and Down change only the shown value, Enter commits it, and F2 toggles the transmitter
// on the committed entry and tone.
void KeyLoop() {
    for (;;) {
        DrawTestWindow();
        // EditField works on this buffer, and on Enter the same text is passed to the Apply
        // functions.
        char text[8];
        listKeysPass = 1;
        if (testField == kFieldSignalling) {
            helpItem = kHelpTopicTestTone;
            std::snprintf(text, sizeof text, "%2d", shownTone);
            EditField(52, 6, colWindow, 2, kFieldSmallNumber, text);
        } else {
            helpItem = kHelpTopicTestChannel;
            std::snprintf(text, sizeof text, "%d", shownEntry + 1);
            EditField(37, 5, colWindow, 1, kFieldSmallNumber, text);
        }
        listKeysPass = 0;

        bool sent = true;
        switch (lastKey) {
            case KeyUp:
            case KeyDown: {
                int direction = lastKey == KeyUp ? 1 : -1;
                if (testField == kFieldSignalling) {
                    // The tone index wraps through all 40 values, None included, so Up on 39 gives
                    // 0.
                    shownTone = static_cast<int16_t>((shownTone + direction + 40) % 40);
                } else {
                    StepShownEntry(direction);
                }
                // Stepping while transmitting first switches the radio off on the entry that is
                // still committed.
                if (txOn == 1) {
                    txOn = 0;
                    sent = SendChannelAndTransmit(false);
                }
                break;
            }
            case KeyLeft:
            case KeyRight:
                // Right, when leaving the Signalling field, drops an uncommitted tone by resetting
                // shownTone.
                if (testField == kFieldSignalling && lastKey == KeyRight) shownTone = testTone;
                testField = static_cast<uint8_t>(testField == kFieldSignalling ? kFieldEntry : kFieldSignalling);
                break;
            case KeyEnter:
                sent = testField == kFieldSignalling ? ApplySignallingField(text) : ApplyEntryField(text);
                break;
            case KeyF2:
            case KeyShiftF2:
                shownEntry = testEntry;
                shownTone = testTone;
                // txOn flips before the send, so a failed send leaves the new value; the !sent
                // path below then sends one more transmit-off.
                txOn ^= 1;
                sent = SendChannelAndTransmit(txOn == 1);
                break;
            case KeyF(10):
                shownEntry = testEntry;
                shownTone = testTone;
                // The window is redrawn without the TX mark and the transmitter is switched off
                // before tuning mode takes over.
                txOn = 0;
                DrawTestWindow();
                sent = SendChannelAndTransmit(false);
                // Tuning mode runs only after an acknowledged transmit-off; it can set tuningAbort
                // or return with lastKey at Esc, and both are handled after the switch.
                if (sent) RunTuningMode();
                break;
            case KeyF(5): RunPrintAction(kReportTuningData); break;
            case KeyEsc:
            case KeyAlt: {
                bool viaEsc = lastKey == KeyEsc;
                // The radio never stays transmitting when the window closes.
                if (txOn == 1) {
                    txOn = 0;
                    if (!SendChannelAndTransmit(false)) {
                        EndAfterCancel();
                        return;
                    }
                }
                ClosingRead(viaEsc);
                return;
            }
            default: break;
        }
        // Cancelled after a connection failure, here or in the tuning mode:
        // no closing read.
        if (!sent || tuningAbort == 1) {
            EndAfterCancel();
            return;
        }
        // lastKey can be Esc here only when a call inside the switch left it so, such as tuning
        // mode returning on Esc; this final read gets no retry.
        if (lastKey == KeyEsc) {
            ReadRadioBlock(kTuningSecondBlock);
            DiscardScreen(kSlotTestModeUnder);
            return;
        }
    }
}

}  // namespace

// The channel byte is taken from testEntry as it stands at the call. With first given, the armed
// list holds three commands; without it, two.
void ArmTransmitterStop(const uint8_t* first, int count) {
    // What leaving test mode sends: the channel, then transmit off.
    const Command channel = ChannelCommand(), off = TransmitCommand(false);
    const uint8_t* commands[3];
    int lengths[3];
    int n = 0;
    if (first != nullptr && count > 0) {
        commands[n] = first;
        lengths[n++] = count;
    }
    commands[n] = channel.bytes;
    lengths[n++] = channel.count;
    commands[n] = off.bytes;
    lengths[n++] = off.count;
    SerialArmStopCommands(comPort, commands, lengths, n);
}

int SendTestCommand(const uint8_t* bytes, int count) {
    uint8_t answer = 0;
    // The answer is read only if the send succeeded, and only ACK counts as success.
    if (SendBytes(bytes, count) != 0 || ReceiveBytes(&answer, 1) != 0 || answer != ACK) return 1;
    return 0;
}

void SetTestToneCode(double tone) {
    // Converts the tone to tenths of a hertz, rounded, and packs it as four BCD digits. For
    // example, 67.0 gives n = 670 and bytes 0x06 0x70, while 250.3 gives n = 2503 and bytes 0x25
    // 0x03. Tone 0 gives n = 0.
    int n = static_cast<int>((tone + 0.05) * 10);
    testToneCode[0] = static_cast<uint8_t>((n / 1000) * 16 + (n % 1000) / 100);
    testToneCode[1] = static_cast<uint8_t>(((n % 100) / 10) * 16 + n % 10);
    // Older-type radios take "no tone" as FF FF.
    if (n == 0 && oldTypeData == 1) testToneCode[0] = testToneCode[1] = 0xFF;
}

int CheckTestFrequencies() {
    // Reads every block covering the table (4 bytes per entry) in steps of kImageBlock; any failed
    // read returns 1.
    for (int address = kFreqTable; address < kFreqTable + 4 * kFreqEntries; address += kImageBlock) {
        if (ReadRadioBlock(address) != 0) return 1;
    }
    static const uint8_t empty[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // An entry counts only when FreqEntryIsSet accepts it and its four bytes are not all 0xFF.
    for (int i = 0; i < kFreqEntries; i++) {
        if (FreqEntryIsSet(i) && std::memcmp(RadioImage + kFreqTable + 4 * i, empty, 4) != 0) return 0;
    }
    return 2;
}

int EnterTestMode() {
    // Both tuning blocks are read first; TuningBlock then receives the kTuneValueCount bytes that
    // tuning mode edits and sends.
    if (ReadRadioBlock(kTuningStart) != 0 || ReadRadioBlock(kTuningSecondBlock) != 0) return 1;
    std::memcpy(TuningBlock, RadioImage + kTuningStart, kTuneValueCount);
    if (SendBytes(kEntryWord, sizeof kEntryWord) != 0) return 1;
    // The radio may take up to a second to switch into its test mode.
    longWait = 1;
    uint8_t answer = 0;
    int r = ReceiveBytes(&answer, 1);
    longWait = 0;
    if (r != 0 || answer != ACK) return 1;
    // Two mode-key commands, each needing its own ACK, complete the switch into test mode.
    const uint8_t modeKey1[3] = {'K', 0x16, 0x01}, modeKey2[3] = {'K', 0x16, 0x02};
    if (SendTestCommand(modeKey1, 3) != 0 || SendTestCommand(modeKey2, 3) != 0) return 1;
    return 0;
}

void DrawTestWindow() {
    SaveScreen(kSlotTestMode);
    CopyScreen(kSlotTestMode, kSlotTestModeUnder);
    DrawWindow(kSlotTestMode, 18, 2, 49, 10, colWindow);
    PutText(kSlotTestMode, 27, 3, "Test Mode Channel & Signalling");
    DrawEdgeRowAttr(kSlotTestMode, 18, 4, colWindow, 49, frame::kDoubleSeparator);
    DrawEdgeRowAttr(kSlotTestMode, 18, 9, colWindow, 49, frame::kDoubleSeparator);

    // The focused field shows its uncommitted value, while the other field shows what was last
    // committed.
    int entry = testField == kFieldEntry ? shownEntry : testEntry;
    int tone = testField == kFieldSignalling ? shownTone : testTone;
    char text[16];
    PutText(kSlotTestMode, 21, 5, "Freq. Table No.[ ]");
    std::snprintf(text, sizeof text, "%d", entry + 1);
    PutText(kSlotTestMode, 37, 5, text);
    PutText(kSlotTestMode, 25, 6, "Frequency");
    PutText(kSlotTestMode, 41, 6, "Signalling[  ]");
    std::snprintf(text, sizeof text, "%2d", tone);
    PutText(kSlotTestMode, 52, 6, text);
    PutText(kSlotTestMode, 21, 7, "RF [");
    if (oldTypeData == 1 && testField == kFieldEntry && entry < 3) {
        PutText(kSlotTestMode, 25, 7, kOlderFrequencies[entry]);
    } else {
        FormatFrequency(entry, text);
        PutText(kSlotTestMode, 25, 7, text);
    }
    PutText(kSlotTestMode, 34, 7, "]MHz");
    PutText(kSlotTestMode, 41, 7, "[");
    ToneText(tone, text);
    PutText(kSlotTestMode, 42, 7, text);
    DrawTxMark(kSlotTestMode);
    PutText(kSlotTestMode, 21, 10, "F10:Tuning Mode  F5:Print");
    DrawKeyHelp(kSlotTestMode, "<-,->:Move \x18:Up \x19:Down Enter:Input Space,F2:Tx On/Off Alt:Abort Esc:Main",
                "Space,F2:Tx On/Off");
    ShowScreen(kSlotTestMode);
}

// level is a screen slot; the mark sits at column 21, row 8, and two blanks erase an earlier mark.
void DrawTxMark(int level) {
    if (txOn == 1) {
        PutTextAttr(level, 21, 8, colBorderInfo, "TX");
    } else {
        PutTextAttr(level, 21, 8, colWindow, "  ");
    }
}

// Resets all test-mode state, then repeats identification, the frequency check and entry into test
// mode until all three succeed or the user cancels.
void RunTestMode() {
    helpContext = kHelpPageTestMode;
    helpItem = kHelpIndexItem;
    testEntry = testTone = 0;
    shownEntry = shownTone = 0;
    txOn = 0;
    tuningAbort = 0;
    testField = kFieldEntry;
    testToneCode[0] = testToneCode[1] = 0;
    entryCount = oldTypeData == 1 ? 3 : 9;

    for (;;) {
        NoticeBox("Please wait for Reading tuning data.", "");
        int r = IdentifyRadio(kIdentifyTestMode);
        if (r == kIdNoConnection) {
            StoreWorkImage();
            if (RetryConnection() == 1) continue;
            return;
        }
        if (r != kIdAccepted) {
            // For any result other than accepted or no connection, one ACK is sent and one byte is
            // read, whatever it is, before the error; kind 3 adds the model-name line.
            uint8_t b;
            SendBytes(&ACK, 1);
            ReceiveBytes(&b, 1);
            ErrorBox("Execute read from radio.", 3);
            WaitAnyKey();
            return;
        }
        helpItem = kHelpTopicTestChannel;
        // The frequency check runs only for newer-type data.
        if (oldTypeData == 0) {
            int check = CheckTestFrequencies();
            if (check == 1) {
                if (RetryConnection() == 1) continue;
                return;
            }
            if (check == 2) {
                ErrorBox("Test frequency is none.", 1);
                WaitAnyKey();
                return;
            }
        }
        if (EnterTestMode() != 0) {
            if (RetryConnection() == 1) continue;
            return;
        }
        break;
    }
    // The first entry with a frequency among the first four.
    shownEntry = 0;
    for (int i = 0; i < 4; i++) {
        if (FreqEntryIsSet(i)) {
            shownEntry = static_cast<int16_t>(i);
            break;
        }
    }
    SaveScreen(kSlotTestModeUnder);
    KeyLoop();
    // Test mode has ended with the transmitter switched off, or as far as
    // the user let it try.
    SerialDisarmStopCommands();
}
