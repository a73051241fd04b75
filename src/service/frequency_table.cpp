#include "service/frequency_table.h"

#include <cstdio>
#include <cstring>

#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "edit/codes.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

uint8_t tableCol;
uint8_t tableRow;
uint8_t pendingStep;

namespace {

constexpr int kMessageUnder = 14;  // the screen under the "Invalid Data" box
constexpr int kLeft = 7;
constexpr int kTop = 7;
constexpr int kWidth = 68;
constexpr int kHeight = 9;
constexpr int kFirstRow = 10;  // row of entries 1 and 6
constexpr int kLeftRows = 5;   // entries 1..5
constexpr int kRightRows = 4;  // entries 6..9
constexpr int kColumns = 4;
constexpr int kFreqWidth = 9;
constexpr int kStepCellWidth = 7;  // "[12.5k]"
constexpr uint8_t kEmpty = 0xFF;

// Columns of the two halves of a screen row.
constexpr int kFreqCol[2] = {13, 46};
constexpr int kStepCol[2] = {33, 66};

bool OnStep() { return tableCol % 2 == 1; }
int Half() { return tableCol / 2; }
int RowsIn(int col) { return col < 2 ? kLeftRows : kRightRows; }
int EntryAt(int col, int row) { return col / 2 * kLeftRows + row; }
int CursorEntry() { return EntryAt(tableCol, tableRow); }
int EntryRow(int entry) { return kFirstRow + entry % kLeftRows; }
int EntryHalf(int entry) { return entry / kLeftRows; }

uint8_t* FreqBytes(int entry) { return WorkImage + kFreqTable + 4 * entry; }
uint8_t& FreqStep(int entry) { return WorkImage[kFreqStep + entry]; }

void ClearEntry(int entry) {
    std::memset(FreqBytes(entry), kEmpty, 4);
    FreqStep(entry) = kEmpty;
}

// The high nibble of bandInfo counts the entries in use; the band code in
// the low nibble stays.
void CountEntries() {
    int count = 0;
    for (int i = 0; i < kFreqEntries; i++) count += FreqEntryIsSet(i) ? 1 : 0;
    WorkImage[kBandInfo] = static_cast<uint8_t>(count << 4 | (WorkImage[kBandInfo] & 0x0F));
}

void DrawTable() {
    SaveScreen(kSlotFreqTable);
    DrawWindow(kSlotFreqTable, kLeft, kTop, kWidth, kHeight, colWindow);
    PutText(kSlotFreqTable, kLeft + 24, kTop + 1, "RF Frequency Table");
    DrawEdgeRowAttr(kSlotFreqTable, kLeft, kTop + 2, colWindow, kWidth, frame::kDoubleSeparator);
    for (int r = 0; r < kLeftRows; r++) {
        char line[80];
        std::snprintf(line, sizeof line, " %2d [         ]MHz STEP [     ]   %2d [         ]MHz STEP [     ]  ", r + 1,
                      r + 1 + kLeftRows);
        PutText(kSlotFreqTable, kLeft + 1, kFirstRow + r, line);
    }
    // The last row has only the left half: there is no entry 10.
    PutText(kSlotFreqTable, 41, kFirstRow + kLeftRows - 1, "                               ");

    const int cursor = CursorEntry();
    for (int i = 0; i < kFreqEntries; i++) {
        char text[kFreqTextSize];
        FormatFrequency(i, text);
        PutText(kSlotFreqTable, kFreqCol[EntryHalf(i)], EntryRow(i), text);
        PutText(kSlotFreqTable, kStepCol[EntryHalf(i)], EntryRow(i), StepText(i == cursor ? pendingStep : FreqStep(i)));
    }

    if (!OnStep()) {
        DrawKeyHelp(kSlotFreqTable, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
    } else {
        FillAttrRun(kSlotFreqTable, kStepCol[Half()] - 1, kFirstRow + tableRow, colHighlight, kStepCellWidth);
        if (FreqEntryIsSet(cursor)) {
            DrawKeyHelp(kSlotFreqTable, "Arrows:Move  Space,F2:Up  Enter:Select  Alt:Abort  Esc:Main", "Space,F2:Down");
        } else {
            DrawKeyHelp(kSlotFreqTable, "Arrows:Move  Alt:Abort  Esc:Main", "");
        }
    }
    ShowScreen(kSlotFreqTable);
}

void MoveTo(int col, int row) {
    tableCol = static_cast<uint8_t>(col);
    tableRow = static_cast<uint8_t>(row);
}

// Up and Down run through the columns in the order left frequency, left
// step, right frequency, right step and round again.
void MoveVertically(int16_t key) {
    if (key == KeyDown) {
        if (tableRow + 1 < RowsIn(tableCol)) {
            MoveTo(tableCol, tableRow + 1);
        } else {
            MoveTo((tableCol + 1) % kColumns, 0);
        }
    } else if (tableRow > 0) {
        MoveTo(tableCol, tableRow - 1);
    } else {
        const int col = (tableCol + kColumns - 1) % kColumns;
        MoveTo(col, RowsIn(col) - 1);
    }
}

// Left and Right follow the screen rows: four cells a row, the last row
// only the two of entry 5, and round again.
void MoveAlongRows(int16_t key) {
    constexpr int kCells = kRightRows * kColumns + 2;
    int index = tableRow * kColumns + tableCol;
    index = (index + (key == KeyRight ? 1 : kCells - 1)) % kCells;
    MoveTo(index % kColumns, index / kColumns);
}

// Enter goes from an entry's frequency to its step, and from its step to
// the frequency of the next entry (after entry 9, entry 1).
void Advance() {
    if (!OnStep()) {
        MoveTo(tableCol + 1, tableRow);
        return;
    }
    const int next = (CursorEntry() + 1) % kFreqEntries;
    MoveTo(EntryHalf(next) * 2, next % kLeftRows);
}

void StepPending(int16_t key) {
    if (!OnStep() || !FreqEntryIsSet(CursorEntry())) {
        Beep(1);
        return;
    }
    pendingStep = static_cast<uint8_t>((pendingStep + (key == KeyF2 ? 1 : 3)) & 3);
}

}  // namespace

void ClearOrphanChannels() {
    for (int c = 0; c < kChannels; c++) {
        uint8_t& freqNo = WorkImage[kChFreqNo + 2 * c];
        if (freqNo < 1 || freqNo > kFreqEntries) continue;
        const uint8_t* f = FreqBytes(freqNo - 1);
        if (f[0] == kEmpty || f[1] == kEmpty) {
            freqNo = kEmpty;
            WorkImage[kChCodeSelect + 2 * c] = kEmpty;
        }
    }
}

int StoreTypedFrequency(char* text, int typedLength, int entry) {
    if (typedLength == 0 || std::strcmp(text, "        ") == 0) {
        ClearEntry(entry);
        ClearOrphanChannels();
    } else {
        for (int n = 0; n < 8 && text[n] != '\0'; n++) {
            if (text[n] != ' ') continue;
            SaveScreen(kMessageUnder);
            ErrInvalidData();
            WaitAnyKey();
            ShowScreen(kMessageUnder);
            return 1;
        }
        ClampToBand(text);
        // Below 100 MHz the grid conversion finds a blank in the value and
        // refuses it; such an entry is cleared.
        if (StoreFrequencyText(entry, text, kStepNearest) == -1) {
            ClearEntry(entry);
            ClearOrphanChannels();
        }
    }
    CountEntries();
    return 0;
}

void ApplyStep(int entry) {
    FreqStep(entry) = pendingStep;
    char text[kFreqTextSize];
    FormatFrequency(entry, text);
    if (StoreFrequencyText(entry, text, kStepOwn) == -1) {
        // Only foreign data gets here; the channels must not keep pointing
        // at the entry that is gone, and the count follows.
        ClearEntry(entry);
        ClearOrphanChannels();
        CountEntries();
    }
}

void EditFrequencyTable() {
    if (tableCol >= kColumns) tableCol = 0;
    if (tableRow >= RowsIn(tableCol)) tableRow = 0;
    SaveScreen(kSlotFreqTableUnder);
    pendingStep = FreqStep(CursorEntry());
    for (;;) {
        helpContext = kHelpPageProgram;
        helpItem = kHelpIndexItem;
        DrawTable();
        const int entry = CursorEntry();
        char text[kFreqTextSize];
        int typed = -1;
        if (OnStep()) {
            ReadKey();
        } else {
            FormatFrequency(entry, text);
            typed = EditField(kFreqCol[Half()], kFirstRow + tableRow, colWindow, kFreqWidth, kFieldNumber, text);
        }

        switch (lastKey) {
            case KeyF2:
            case KeyShiftF2: StepPending(lastKey); continue;
            case KeyEnter:
                if (OnStep()) {
                    ApplyStep(entry);
                } else if (typed != -1 && StoreTypedFrequency(text, typed, entry) == 1) {
                    continue;  // refused: the cursor stays on the cell
                }
                Advance();
                break;
            case KeyUp:
            case KeyDown: MoveVertically(lastKey); break;
            case KeyLeft:
            case KeyRight: MoveAlongRows(lastKey); break;
            case KeyEsc:
            case KeyAlt:
                RedrawChannelRowsInto(kSlotBase);
                ShowScreen(kSlotFreqTableUnder);
                return;
            default: continue;
        }
        // A step that was not confirmed with Enter is dropped.
        pendingStep = FreqStep(CursorEntry());
    }
}
