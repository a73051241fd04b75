/*
 * Runs the main screen's channel table, where four channel rows, each with a frequency cell, a
 * select cell and nine code cells, are edited in place in WorkImage. curChannel (0..3) and
 * curColumn (0 frequency, 1 select, 2..10 codes No.1..No.9) hold the cursor. RunChannelEditor
 * loops: it draws the status, hands the current cell to its edit routine, then moves the cursor by
 * the lastKey that routine left. Drawing goes into the main-screen slot between SaveScreen and
 * ShowScreen.
 */
#include "edit/channel_editor.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/radio_image.h"
#include "edit/codes.h"
#include "edit/key_features.h"
#include "edit/lists.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

uint8_t curChannel;
uint8_t curColumn;
// The channel and column kept when Alt leaves the editor; the next RunChannelEditor starts from
// them.
uint8_t savedCursor[2];
// The modelIndex the saved cursor belongs to. When the model differs, the cursor goes to channel
// 1, frequency column.
uint8_t editorModel;

namespace {

constexpr int kFirstRow = 7;  // row of channel 1
constexpr int kFreqCol = 5;
constexpr int kSelectCol = 18;
constexpr int kCodeCol = 25;  // code No.1; each further code 6 columns on

int Row(int channel) { return kFirstRow + channel; }
// Each code starts 6 columns after the one before, so code No.9 (code 8) is at column 25+48 = 73.
int CodeColumn(int code) { return kCodeCol + 6 * code; }

uint8_t FreqNo(int channel) { return WorkImage[kChFreqNo + 2 * channel]; }
uint8_t& CodeSelect(int channel) { return WorkImage[kChCodeSelect + 2 * channel]; }

// The frequency cell: the entry the channel uses, blank without one. An
// entry number beyond the table (foreign data) shows blank as well.
void FrequencyText(int channel, char* out) {
    uint8_t n = FreqNo(channel);
    // Entry numbers count from 1, so n = 3 shows table entry 2, and 10..0xFE show blank.
    if (ChannelHasFrequency(channel) && n <= kFreqEntries) {
        FormatFrequency(n - 1, out);
    } else {
        std::snprintf(out, kFreqTextSize, "%9s", "");
    }
}

// The select cell: one digit and a cleared cell, or two blanks.
void SelectText(int channel, char* out) {
    uint8_t s = CodeSelect(channel);
    std::strcpy(out, "  ");
    if (ChannelHasFrequency(channel) && s >= 1 && s <= 9) out[0] = static_cast<char>('0' + s);
}

void DrawChannelNumbers(int level) {
    // Writes all 16 rows from row 7. Rows past the fourth channel get blanks, which clears
    // anything left in that column.
    for (int r = 0; r < 16; r++) {
        char number[4] = "  ";
        if (r < kChannels) std::snprintf(number, sizeof number, "%2d", r + 1);
        PutText(level, 2, kFirstRow + r, number);
    }
}

void HighlightChannelNumber(int level) { FillAttrRun(level, 2, Row(curChannel), colHighlight, 2); }

// The cursor row back to the table's colour, and the channel numbers again.
void ClearCursorRow() {
    SaveScreen(kSlotMainScreen);
    // Resets 75 columns from column 2, which removes the channel number's highlight too.
    FillAttrRun(kSlotMainScreen, 2, Row(curChannel), colDisplayBack, 75);
    DrawChannelNumbers(kSlotMainScreen);
    ShowScreen(kSlotMainScreen);
}

void DrawCode(int channel, int code, uint8_t attr) {
    char text[kCodeTextSize];
    FormatCode(channel, code, text);
    SaveScreen(kSlotMainScreen);
    PutTextAttr(kSlotMainScreen, CodeColumn(code), Row(channel), attr, text);
    ShowScreen(kSlotMainScreen);
}

// A message box over the main screen, which comes back after a key.
void ErrorAndBack(void (*box)()) {
    SaveScreen(kSlotEditorMessage);
    box();
    WaitAnyKey();
    ShowScreen(kSlotEditorMessage);
}

// Shows the error box when the channel has no frequency. Callers that ignore the result go on
// regardless.
bool RequireFrequency(int channel) {
    if (ChannelHasFrequency(channel)) return true;
    ErrorAndBack(ErrSelectFrequency);
    return false;
}

void ShowInvalidData() { ErrorAndBack(ErrInvalidData); }

void EditFrequencyCell() {
    char text[kFreqTextSize];
    FrequencyText(curChannel, text);
    SaveScreen(kSlotMainScreen);
    PutTextAttr(kSlotMainScreen, kFreqCol, Row(curChannel), colHighlight, text);
    ShowScreen(kSlotMainScreen);
    // Reads exactly one key. Any key but F2 ends the cell, and RunChannelEditor's MoveCursor then
    // acts on it.
    ReadKey();
    // Frequencies are chosen from the table, never typed here.
    if (lastKey == KeyF2 && lastChar == kCharF2) ChooseFrequency(text);
    SaveScreen(kSlotMainScreen);
    PutTextAttr(kSlotMainScreen, kFreqCol, Row(curChannel), colDisplayBack, text);
    ShowScreen(kSlotMainScreen);
    if (lastKey == KeyEnter) curColumn++;
}

void ValidateSelect(int r, const char* text) {
    // Nothing is stored for a result of -1, a channel without frequency or a blank text.
    if (r == -1) return;
    if (!RequireFrequency(curChannel)) return;
    if (text[0] == ' ') return;
    // A result of 0 counts as select 0 whatever the text holds, and 0 is stored as 1 when code
    // No.1 is not empty.
    int n = r == 0 ? 0 : text[0] - '0';
    if (n == 0) {
        // Select number 0 means the first code.
        if (CodeIsEmpty(curChannel, 0)) {
            ShowInvalidData();
            return;
        }
        Beep(1);
        CodeSelect(curChannel) = 1;
        return;
    }
    if (n < 1 || n > 9) return;
    // A select number pointing at an empty code is refused. For example, typing 4 while code No.4
    // holds 0x7FFF shows the invalid-data box and keeps the old number.
    if (CodeIsEmpty(curChannel, n - 1)) {
        ShowInvalidData();
        return;
    }
    CodeSelect(curChannel) = static_cast<uint8_t>(n);
}

// These keys leave the select cell without storing the typed text; any other unhandled key reopens
// the field.
bool EndsSelectCell(int16_t key) {
    static const int16_t keys[] = {KeyEsc,
                                   KeyAlt,
                                   7,
                                   8,
                                   10,
                                   KeyUp,
                                   KeyDown,
                                   KeyLeft,
                                   KeyRight,
                                   KeyPgUp,
                                   KeyPgDn,
                                   KeyHome,
                                   KeyEnd,
                                   KeyShift,
                                   KeyShiftF(3),
                                   KeyShiftF(4),
                                   KeyShiftF(5),
                                   KeyShiftF(6),
                                   KeyShiftF(8),
                                   KeyShiftF(9),
                                   KeyShiftF(10)};
    for (int16_t k : keys) {
        if (k == key) return true;
    }
    return false;
}

void EditSelectCell() {
    int row = Row(curChannel);
    for (;;) {
        char text[4] = "  ";
        uint8_t& select = CodeSelect(curChannel);
        if (ChannelHasFrequency(curChannel)) {
            // A 0 select number is rewritten as 0xFF in the image. A value above 9 other than 0xFF
            // shows blank and is kept as it is.
            if (select == 0 || select == 0xFF) {
                select = 0xFF;
            } else if (select <= 9) {
                text[0] = static_cast<char>('0' + select);
                text[1] = 0;
            }
        }
        // listKeysPass is set only for this one EditField call.
        listKeysPass = 1;
        int r = EditField(kSelectCol, row, colDisplayBack, 1, kFieldNumber, text);
        listKeysPass = 0;

        if (lastKey == KeyEnter) {
            ValidateSelect(r, text);
            char cell[4];
            SelectText(curChannel, cell);
            SaveScreen(kSlotMainScreen);
            PutTextAttr(kSlotMainScreen, kSelectCol, row, colDisplayBack, cell);
            FillAttrRun(kSlotMainScreen, 19, row, colDisplayBack, 3);
            ShowScreen(kSlotMainScreen);
            curColumn++;
            return;
        }
        if (lastKey == KeyF2 || lastKey == KeyShiftF2) {
            if (ChannelHasFrequency(curChannel)) {
                // Stepping does not look at empty codes.
                select = static_cast<uint8_t>(StepCyclic(select, 9, 1, 1, 0xFF));
            }
            // The field reopens with the stepped number; without a frequency, F2 only reopens it.
            continue;
        }
        if (EndsSelectCell(lastKey)) {
            SaveScreen(kSlotMainScreen);
            FillAttrRun(kSlotMainScreen, kSelectCol, row, colDisplayBack, 3);
            ShowScreen(kSlotMainScreen);
            return;
        }
    }
}

void EditCodeCell() {
    // Columns 2..10 give codes 0..8.
    int k = curColumn - 2;
    int row = Row(curChannel);
    char text[kCodeTextSize + 2];
    FormatCode(curChannel, k, text);
    listKeysPass = 1;
    int r = EditField(CodeColumn(k), row, colDisplayBack, 5, kFieldCode, text);
    listKeysPass = 0;

    // This only warns: storing below needs a frequency, so the typed code is dropped.
    if (r > 0 && lastKey == KeyEnter) RequireFrequency(curChannel);
    if (lastKey == KeyEsc || lastKey == KeyAlt) {
        DrawCode(curChannel, k, colDisplayBack);
        return;
    }
    if (r == 0 && lastKey == KeyEnter) {
        // A code cannot be cleared by typing.
        Beep(1);
        FormatCode(curChannel, k, text);
    }
    if (ChannelHasFrequency(curChannel)) {
        bool chosen = false;
        if (lastKey == KeyF2 && lastChar == kCharF2) {
            ChooseCode(text);
            if (lastKey == KeyEsc || lastKey == KeyAlt) {
                // KeyHandled keeps RunChannelEditor from moving the cursor or leaving for the menu
                // after Esc or Alt in the list.
                lastKey = KeyHandled;
                return;
            }
            chosen = true;
        }
        // Only a typed or chosen text is stored: a code passed over keeps
        // its word exactly, even one the texts cannot show.
        if (r != -1 || chosen) {
            // When ParseCode refuses typed text, the cell is left as typed and the column stays.
            if (ParseCode(curChannel, k, text) != 0 && r != -1) return;
        }
        DrawCode(curChannel, k, colDisplayBack);
    }
    if (lastKey == KeyEnter) {
        DrawCode(curChannel, k, colDisplayBack);
        // Enter on code No.9 wraps to the frequency cell and becomes KeyDown, so MoveCursor goes
        // to the next channel; on channel 4 the cursor only wraps.
        if (curColumn == 10) {
            curColumn = 0;
            lastKey = KeyDown;
        } else {
            curColumn++;
        }
    } else if (lastKey == KeyUp || lastKey == KeyDown || lastKey == KeyLeft || lastKey == KeyRight) {
        DrawCode(curChannel, k, colDisplayBack);
    }
}

void MoveCursor(int16_t key) {
    switch (key) {
        // Left and Right wrap around the 11 columns: Left from column 0 gives (0+10)%11 = 10,
        // which is code No.9.
        case KeyLeft: curColumn = static_cast<uint8_t>((curColumn + 10) % 11); break;
        case KeyRight: curColumn = static_cast<uint8_t>((curColumn + 1) % 11); break;
        // Up and Down stop at the first and last channel, and DrawMainStatus unhighlights the row
        // they leave. The jumps below clear the old row here first.
        case KeyUp:
            if (curChannel > 0) curChannel--;
            break;
        case KeyDown:
            if (curChannel < 3) curChannel++;
            break;
        case KeyPgUp:
        case KeyHome:
            ClearCursorRow();
            curChannel = 0;
            break;
        case KeyPgDn:
        case KeyEnd:
            ClearCursorRow();
            curChannel = 3;
            break;
        default: break;
    }
}

bool MovesChannel(int16_t key) {
    return key == KeyUp || key == KeyDown || key == KeyPgUp || key == KeyPgDn || key == KeyHome || key == KeyEnd;
}

}  // namespace

// Draws every data cell of the four rows from WorkImage into the given slot, without frame or
// highlight.
void RedrawChannelRowsInto(int level) {
    for (int c = 0; c < kChannels; c++) {
        char text[kFreqTextSize];
        FrequencyText(c, text);
        PutTextAttr(level, kFreqCol, Row(c), colDisplayBack, text);
        SelectText(c, text);
        PutTextAttr(level, kSelectCol, Row(c), colDisplayBack, text);
        for (int k = 0; k < kCodesPerChannel; k++) {
            FormatCode(c, k, text);
            PutTextAttr(level, CodeColumn(k), Row(c), colDisplayBack, text);
        }
    }
}

void RedrawChannelRows() {
    SaveScreen(kSlotMainScreen);
    RedrawChannelRowsInto(kSlotMainScreen);
    ShowScreen(kSlotMainScreen);
}

void RedrawSelectCell() {
    SaveScreen(kSlotMainScreen);
    if (ChannelHasFrequency(curChannel)) {
        char text[4];
        SelectText(curChannel, text);
        PutTextAttr(kSlotMainScreen, kSelectCol, Row(curChannel), colDisplayBack, text);
    } else {
        char blanks[71];
        std::memset(blanks, ' ', 70);
        blanks[70] = 0;
        PutTextAttr(kSlotMainScreen, kFreqCol, Row(curChannel), colDisplayBack, blanks);
    }
    ShowScreen(kSlotMainScreen);
}

// Draws only the frame, headings, channel numbers and base key help; RedrawChannelRowsInto fills
// the cells.
void DrawMainFrame(int level) {
    DrawEdgeRow(level, 0, 1, 80, frame::kDoubleTop);
    PutText(level, 59, 1, "\xCB");
    DrawEdgeRow(level, 0, 2, 80, frame::kDoubleSide);
    PutText(level, 59, 2, "\xBA File:");
    DrawEdgeRow(level, 0, 3, 80, "\xCC\xCD\xB9");
    PutText(level, 59, 3, "\xCA");
    for (int r = 4; r <= 22; r++) DrawEdgeRow(level, 0, r, 80, frame::kDoubleSide);
    PutText(level, 1, 5, " Ch Frequency  QT/DQT    QT/DQT");
    PutText(level, 1, 6, " No           Select No No.1  No.2  No.3  No.4  No.5  No.6  No.7  No.8  No.9  ");
    DrawEdgeRow(level, 0, 23, 80, frame::kDoubleBottom);
    DrawChannelNumbers(level);
    DrawKeyHelp(level, "Arrows:Move  Alt:Menu", "");
}

void DrawMainStatus(int level) {
    // The twelve blanks come first, so a shorter name leaves nothing of a longer one.
    PutText(level, 66, 2, "            ");
    PutText(level, 66, 2, currentFileName);
    DrawMenuBar(level);

    bool has = ChannelHasFrequency(curChannel);
    if (curColumn == 0) {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  F2:Frequency List", has ? "F3:Ch Copy" : "");
    } else if (curColumn == 1 && has) {
        DrawKeyHelp(level, "Arrows:Move  Space,F2:Up  Alt:Menu  Enter:Input", "Space,F2:Down  F3:Ch Copy");
    } else if (has) {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  Enter:Input  F2:QT/DQT List", "F3:Ch Copy");
    } else {
        DrawKeyHelp(level, "Arrows:Move  Alt:Menu  Enter:Input", "");
    }

    // The model name followed directly by the two Radio Type 2 characters.
    char model[9] = "LR-450  ";
    // Shows byte 0xD1 as the first Radio Type 2 character and 0xD0 as the second, with a zero byte
    // shown blank. With modelIndex 1 the name reads LR-150.
    if (modelIndex == 1) model[3] = '1';
    model[6] = WorkImage[kRadioType2 + 1] ? static_cast<char>(WorkImage[kRadioType2 + 1]) : ' ';
    model[7] = WorkImage[kRadioType2] ? static_cast<char>(WorkImage[kRadioType2]) : ' ';
    PutTextAttr(level, 5, 2, colDisplayBack, model);

    // The channel number the cursor has just left loses its highlight.
    if (lastKey == KeyUp && curChannel < 3) FillAttrRun(level, 2, Row(curChannel + 1), colDisplayBack, 2);
    if (lastKey == KeyDown && curChannel > 0) FillAttrRun(level, 2, Row(curChannel - 1), colDisplayBack, 2);
}

void RunChannelEditor() {
    SaveScreen(kSlotMainScreen);
    // Removes the highlight at the cursor row as it stood before the saved cursor is restored.
    FillAttrRun(kSlotMainScreen, 2, Row(curChannel), colDisplayBack, 78);
    DrawChannelNumbers(kSlotMainScreen);
    curChannel = savedCursor[0];
    curColumn = savedCursor[1];
    if (modelIndex != editorModel) {
        curChannel = 0;
        curColumn = 0;
        editorModel = modelIndex;
    }
    ShowScreen(kSlotMainScreen);
    RedrawSelectCell();

    // The name shown in the status line gets dataFileExt in place of its extension.
    ReplaceFileExtension(currentFileName, sizeof currentFileName);

    RedrawChannelRows();
    SaveScreen(kSlotMainScreen);
    HighlightChannelNumber(kSlotMainScreen);
    DrawMainStatus(kSlotMainScreen);
    ShowScreen(kSlotMainScreen);
    RedrawSelectCell();

    for (;;) {
        // On the first pass this is the key in force on entry; after that it is the key that ended
        // the previous pass.
        bool moved = MovesChannel(lastKey);
        SaveScreen(kSlotMainScreen);
        DrawMainStatus(kSlotMainScreen);
        if (moved) HighlightChannelNumber(kSlotMainScreen);
        ShowScreen(kSlotMainScreen);

        // The help topic follows the column, and the code cells share the select topic.
        helpContext = kHelpPageChannel;
        if (curColumn == 0) {
            helpItem = kHelpTopicFrequency;
            EditFrequencyCell();
            RedrawSelectCell();
            RedrawChannelRows();
        } else if (curColumn == 1) {
            helpItem = kHelpTopicSelectNo;
            EditSelectCell();
        } else {
            helpItem = kHelpTopicSelectNo;
            EditCodeCell();
            RedrawSelectCell();
        }
        MoveCursor(lastKey);
        // Shift+F3 copies only from a channel that has a frequency.
        if (lastKey == KeyShiftF(3) && ChannelHasFrequency(curChannel)) {
            helpItem = kHelpTopicChannelCopy;
            ChannelCopy();
        }
        if (lastKey == KeyAlt) {
            savedCursor[0] = curChannel;
            savedCursor[1] = curColumn;
            return;
        }
        // An exit request leaves without saving the cursor, so the next run uses the cursor saved
        // at the last Alt.
        if (exitRequested) return;
    }
}

void DrawMenuBar(int level) {
    PutTextAttr(level, 0, 0, colBorderInfo,
                "  File  Edit  Program  Setup                                          F1=Help   ");
}

// The headings of the channel table on the base screen, after new data came.
void RedrawTableHeadings() {
    // Nothing is drawn when the base slot holds no screen.
    if (!SlotOccupied(kSlotBase)) return;
    DrawMainFrame(kSlotBase);
    RedrawChannelRowsInto(kSlotBase);
}
