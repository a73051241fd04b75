/*
 * Adjusts the seven tuning bytes in TuningBlock on a radio that test mode has already switched
 * into its test mode. RunTuningMode shows a menu of the seven items plus a print entry. Choosing
 * an item calls AdjustTuningItem, which sends the tuning key sequence, arms the transmitter stop
 * commands and selects the item, then sends the item's byte after every Left or Right step. Enter
 * keeps the value, Esc or Alt sends back the value from when the window opened, and a cancelled
 * Retry sets tuningAbort so that test mode ends too.
 */
#include "service/tuning_mode.h"

#include <cstdio>
#include <cstring>

#include "core/radio_image.h"
#include "service/test_mode.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

// AdjustTuningItem fills this after the item is selected; Esc and Alt restore the item's byte from
// it.
uint8_t tuneBefore[7];
uint8_t tuneLast;

namespace {

struct TuningItem {
    const char* text;
    int index;       // byte of TuningBlock
    bool inverted;   // shown as 255 minus the byte
    uint8_t letter;  // value command
    // This key code is sent with 0x01 and then 0x02 to select the item, and with 0x02 alone to end
    // it.
    uint8_t selection;
    int pairs;  // selection pairs sent
};

const TuningItem kItems[7] = {
    {"RF High Power", kTuneRfHigh - kTuningStart, false, 'P', 0x11, 1},
    {"RF Low Power", kTuneRfLow - kTuningStart, false, 'p', 0x11, 2},
    {"Battery", kTuneBattery - kTuningStart, true, 'B', 0x16, 1},
    {"Squelch Level (Tight)", kTuneSqlTight - kTuningStart, true, 'M', 0x12, 1},
    {"Squelch Level (Open)", kTuneSqlOpen - kTuningStart, true, 'm', 0x12, 2},
    {"QT Deviation", kTuneQtDev - kTuningStart, false, 'Q', 0x14, 1},
    {"DQT Deviation", kTuneDqtDev - kTuningStart, false, 'D', 0x15, 1},
};
const char kPrintItem[] = "Print Tuning Data(=F5)";
// The seven tuning items plus the print entry, which is index 7.
constexpr int kItemCount = 8;

// Returns a reference, so writes through it change TuningBlock, which is what SendTuningValue
// sends.
uint8_t& Stored(int item) { return TuningBlock[kItems[item].index]; }
// For example, a Battery byte of 200 is shown as 55.
int Shown(int item) { return kItems[item].inverted ? 255 - Stored(item) : Stored(item); }

int Key(uint8_t code, uint8_t state) {
    const uint8_t bytes[3] = {'K', code, state};
    return SendTestCommand(bytes, 3);
}

void DrawMenu(int item) {
    SaveScreen(kSlotTuningMenu);
    CopyScreen(kSlotTuningMenu, kSlotTuningMenuUnder);
    DrawWindow(kSlotTuningMenu, 9, 9, 27, 12, colWindow);
    char title[26];
    CenterText("Tuning Mode", title, 25);
    PutText(kSlotTuningMenu, 10, 10, title);
    DrawEdgeRowAttr(kSlotTuningMenu, 9, 11, colWindow, 27, frame::kDoubleSeparator);
    for (int i = 0; i < kItemCount; i++) PutText(kSlotTuningMenu, 12, 12 + i, i < 7 ? kItems[i].text : kPrintItem);
    FillAttrRun(kSlotTuningMenu, 12, 12 + item, colHighlight, 22);
    DrawWindow(kSlotTuningMenu, 38, 9, 35, 6, colError);
    PutText(kSlotTuningMenu, 51, 10, "Caution !!");
    PutText(kSlotTuningMenu, 41, 11, "The radio begin to transmit");
    PutText(kSlotTuningMenu, 41, 12, "when it enter to the transmit");
    PutText(kSlotTuningMenu, 41, 13, "items.");
    DrawKeyHelp(kSlotTuningMenu, "\x18,\x19:Move  Enter:Select  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotTuningMenu);
}

void DrawAdjustment(int item) {
    SaveScreen(kSlotTuningAdjust);
    CopyScreen(kSlotTuningAdjust, kSlotTuningAdjustUnder);
    DrawWindow(kSlotTuningAdjust, 23, 10, 35, 10, colWindow);
    char title[34];
    CenterText(kItems[item].text, title, 33);
    PutText(kSlotTuningAdjust, 24, 11, title);
    DrawEdgeRowAttr(kSlotTuningAdjust, 23, 12, colWindow, 35, frame::kDoubleSeparator);
    PutText(kSlotTuningAdjust, 25, 13, "0");
    PutText(kSlotTuningAdjust, 54, 13, "255");
    int v = Shown(item);
    char bar[32];
    std::memset(bar, 0xB0, 31);
    // The coarse bar shows one cell of 31 per 8 units, capped at 31, and the bar below shows the
    // remainder. For v = 100 that is 12 and 4 cells; for v = 255 it is 31 and 7.
    int coarse = v / 8 > 31 ? 31 : v / 8;
    std::memset(bar, 0xDB, static_cast<size_t>(coarse));
    bar[31] = 0;
    PutText(kSlotTuningAdjust, 25, 14, bar);
    std::memset(bar, 0xB0, 7);
    std::memset(bar, 0xDB, static_cast<size_t>(v % 8));
    bar[7] = 0;
    PutText(kSlotTuningAdjust, 37, 16, bar);
    char data[8];
    std::snprintf(data, sizeof data, "%3d", v);
    PutText(kSlotTuningAdjust, 35, 18, "Data : ");
    PutText(kSlotTuningAdjust, 42, 18, data);
    DrawTxMark(kSlotTuningAdjust);
    DrawKeyHelp(kSlotTuningAdjust, "->:Up  <-:Down  Enter:Input  F5:Print  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotTuningAdjust);
}

// The Retry/Cancel dialog over a failed command; true for Retry.
bool RetryAfterFailure() {
    StoreWorkImage();
    Beep(2);
    SaveScreen(kSlotTestRetryUnder);
    int r = RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?");
    ShowScreen(kSlotTestRetryUnder);
    return r == 1;
}

// Sends the item's value and offers Retry when it fails. A failed change
// puts tuneLast back (restore), so the PC keeps the value the radio has;
// Retry then sends the stored byte again, or, when the window is being
// closed with Esc or Alt (restart >= 0), the start value once more, so that
// the window still closes on the value it started with. False when the user
// cancelled.
bool SendValueWithRetry(int item, bool restore, int restart = -1) {
    // SendTuningValue returns 1 on failure, so the loop repeats only while the send keeps failing.
    while (SendTuningValue(item) == 1) {
        StoreWorkImage();
        if (restore) Stored(item) = tuneLast;
        Beep(2);
        SaveScreen(kSlotTestRetryUnder);
        int r = RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?");
        if (r != 1) {
            DiscardScreen(kSlotTuningAdjustUnder);
            ShowScreen(kSlotTestRetryUnder);
            // Set so that both the menu and test mode end after this cancel.
            tuningAbort = 1;
            return false;
        }
        ShowScreen(kSlotTestRetryUnder);
        if (restart >= 0) {
            tuneLast = Stored(item);
            Stored(item) = static_cast<uint8_t>(restart);
        }
    }
    return true;
}

}  // namespace

// Sends four key commands; the || chain stops at the first failure, so each command goes out only
// if every earlier one was acknowledged.
int SendTuningSequence() {
    if (Key(0x13, 0x01) || Key(0x17, 0x01) || Key(0x13, 0x02) || Key(0x17, 0x02)) return 1;
    return 0;
}

// RF Low Power and Squelch Level (Open) send their pair twice, so RF Low Power sends K 0x11 01, K
// 0x11 02, K 0x11 01, K 0x11 02.
int SendItemSelection(int item) {
    for (int i = 0; i < kItems[item].pairs; i++) {
        if (Key(kItems[item].selection, 0x01) || Key(kItems[item].selection, 0x02)) return 1;
    }
    return 0;
}

// Sends the item's letter followed by its stored byte: 'P' and 130 when RF High Power holds 130.
int SendTuningValue(int item) {
    const uint8_t bytes[2] = {kItems[item].letter, Stored(item)};
    return SendTestCommand(bytes, 2);
}

int SendItemEnd(int item) { return Key(kItems[item].selection, 0x02); }

// Sets tuningAbort to 1 when the user cancels a Retry; after Esc or Alt it leaves lastKey at that
// key for RunTuningMode.
void AdjustTuningItem(int item) {
    tuningAbort = 0;
    // The squelch items are tuned with the transmitter off.
    txOn = (item == 3 || item == 4) ? 0 : 1;
    while (SendTuningSequence() == 1) {
        if (!RetryAfterFailure()) {
            tuningAbort = 1;
            return;
        }
    }
    // A transmit item keys the radio: a killed program ends the item, then
    // switches the transmitter off.
    const uint8_t itemEnd[3] = {'K', kItems[item].selection, 0x02};
    // These commands stay armed after the item ends, until test mode gets an acknowledged
    // transmit-off or ends.
    ArmTransmitterStop(itemEnd, 3);
    while (SendItemSelection(item) == 1) {
        if (!RetryAfterFailure()) {
            tuningAbort = 1;
            return;
        }
    }
    for (int i = 0; i < 7; i++) tuneBefore[i] = Stored(i);
    SaveScreen(kSlotTuningAdjustUnder);
    for (;;) {
        DrawAdjustment(item);
        ReadKey();
        int16_t key = lastKey;
        if (key == KeyRight || key == KeyLeft) {
            tuneLast = Stored(item);
            bool up = key == KeyRight;
            // For an inverted item, Right with Battery stored at 200 (shown 55) gives 199 (shown
            // 56).
            int v = Shown(item);
            // At either end (shown 0 or 255) the byte stays the same but is still sent again.
            if (up ? v < 255 : v > 0) {
                // Raising the shown value lowers an inverted byte.
                Stored(item) = static_cast<uint8_t>(Stored(item) + ((up != kItems[item].inverted) ? 1 : -1));
            }
            if (!SendValueWithRetry(item, true)) return;
            continue;
        }
        if (key == KeyEnter) {
            if (!SendValueWithRetry(item, false)) return;
            // The end-of-item key's result is not checked.
            SendItemEnd(item);
            break;
        }
        if (key == KeyEsc || key == KeyAlt) {
            tuneLast = Stored(item);
            Stored(item) = tuneBefore[item];
            if (!SendValueWithRetry(item, true, tuneBefore[item])) return;
            tuningAbort = 0;
            lastKey = key;
            break;
        }
        if (key == KeyF(5)) RunPrintAction(kReportTuningData);
    }
    // Sent again with its result ignored on every exit except a cancel.
    SendTuningSequence();
    ShowScreen(kSlotTuningAdjustUnder);
}

void RunTuningMode() {
    SaveScreen(kSlotTuningMenuUnder);
    tuningAbort = 0;
    int item = 0;
    for (;;) {
        helpItem = static_cast<int16_t>(kHelpTopicFirstTuning + item);
        DrawMenu(item);
        ReadKey();
        switch (lastKey) {
            // (item + 7) % 8 steps up by one with wrap-around, so item 0 goes to 7, the print
            // entry.
            case KeyUp: item = (item + 7) % kItemCount; break;
            case KeyDown: item = (item + 1) % kItemCount; break;
            case KeyEnter:
            case KeyF(5):
                // F5 prints from any item, while Enter prints only on the print entry.
                if (lastKey == KeyEnter && item < 7) {
                    // AdjustTuningItem overwrites txOn for its TX mark, so test mode's own value
                    // is put back afterwards.
                    uint8_t keptTx = txOn;
                    AdjustTuningItem(item);
                    txOn = keptTx;
                    if (lastKey == KeyEsc || tuningAbort == 1) {
                        DiscardScreen(kSlotTuningMenuUnder);
                        return;
                    }
                } else {
                    RunPrintAction(kReportTuningData);
                    if (lastKey == KeyEsc) {
                        DiscardScreen(kSlotTuningMenuUnder);
                        return;
                    }
                }
                break;
            // Esc drops the saved screen and leaves lastKey at Esc, which makes test mode close as
            // well. Alt puts the saved screen back and returns to the test window.
            case KeyEsc: DiscardScreen(kSlotTuningMenuUnder); return;
            case KeyAlt: ShowScreen(kSlotTuningMenuUnder); return;
            default: break;
        }
    }
}
