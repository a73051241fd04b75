/*
 * Three pop-up choosers for the channel editor. The first lists the set entries of the frequency
 * table plus Off and stores the chosen frequency number for curChannel. The second is a scrolling
 * three-column QT/DQT list that hands back the chosen code text. The third copies one channel's
 * frequency, select number and codes onto another. Each one saves the display beneath it into an
 * "under" slot on entry and shows that slot again on exit, and each redraw is composed in its own
 * slot before it is shown. Choices are taken from lastKey after ReadKey or EditField.
 */
#include "edit/lists.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "edit/codes.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// ---------------------------------------------------------------------------
// Frequency list

constexpr int kFreqCol = 20;
constexpr int kFreqTop = 6;
constexpr int kFreqWidth = 19;
constexpr int kFreqTextCol = 25;

// Rows 9.. hold the items, one per set entry of the frequency table, then "Off".
void DrawFrequencyList(const int* entries, int n, int selection) {
    SaveScreen(kSlotFreqList);
    // The height n + 5 fits the frame, the title row, the separator, the n entries and the Off
    // row; with 3 set entries the window is 8 rows high.
    DrawWindow(kSlotFreqList, kFreqCol, kFreqTop, kFreqWidth, n + 5, colWindow);
    PutText(kSlotFreqList, kFreqCol + 1, kFreqTop + 1, "    Frequency    ");
    DrawEdgeRowAttr(kSlotFreqList, kFreqCol, kFreqTop + 2, colWindow, kFreqWidth, frame::kDoubleSeparator);
    for (int i = 0; i < n; i++) {
        char text[kFreqTextSize];
        FormatFrequency(entries[i], text);
        PutText(kSlotFreqList, kFreqTextCol, kFreqTop + 3 + i, text);
    }
    PutText(kSlotFreqList, kFreqCol + 1, kFreqTop + 3 + n, "       Off       ");
    // A selection equal to n lands on the Off row, which sits just below the last entry.
    FillAttrRun(kSlotFreqList, kFreqTextCol, kFreqTop + 3 + selection, colHighlight, 9);
    DrawKeyHelp(kSlotFreqList, "\x18,\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main", "Space,F2:Move");
    ShowScreen(kSlotFreqList);
}

// ---------------------------------------------------------------------------
// QT/DQT list

constexpr int kCodeCol = 59;
constexpr int kCodeTop = 4;
constexpr int kCodeWidth = 19;
constexpr int kCodeHeight = 14;
constexpr int kCellsLeft = 60;
constexpr int kCellsRight = 76;
constexpr int kCellsTop = 7;
constexpr int kVisibleRows = 10;
constexpr int kCellsBottom = kCellsTop + kVisibleRows - 1;
// firstRow stops here, so at the end of the list the bottom window row shows the last list row.
constexpr int kLastFirstRow = kCodeListRows - kVisibleRows;  // 73
constexpr int kCellWidth = 5;

// The text of one cell: a tone, or a DQT code normal (column 1) or inverted (2).
void CellText(int listRow, int column, char* out) {
    if (column == 0) {
        std::memcpy(out, QtToneList[listRow], kCodeTextSize);
        return;
    }
    // The list holds only code bits. 0x8000 is set for every DQT cell, and 0x4000 is added for
    // column 2, the inverted form, before FormatCodeWord turns the word into text.
    uint16_t word = static_cast<uint16_t>(0x8000 | DqtCodeList[listRow] | (column == 2 ? 0x4000 : 0));
    FormatCodeWord(word, out);
}

// The three cells of a list row separated by single bars: columns 60..76.
void RowText(int listRow, char* out) {
    char cell[kCodeTextSize];
    // out needs 3 * kCodeTextSize bytes: three cell texts, two bars and the terminator.
    out[0] = 0;
    for (int column = 0; column < 3; column++) {
        if (column > 0) std::strcat(out, "\xB3");
        CellText(listRow, column, cell);
        std::strcat(out, cell);
    }
}

void DrawCodeFrame() {
    DrawWindow(kSlotCodeList, kCodeCol, kCodeTop, kCodeWidth, kCodeHeight, colWindow);
    PutText(kSlotCodeList, kCodeCol + 1, kCodeTop + 1, "      QT/DQT     ");
    PutText(kSlotCodeList, kCodeCol, kCodeTop + 2,
            "\xC7\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xB6");
    for (int r = kCellsTop; r <= kCellsBottom; r++) {
        PutText(kSlotCodeList, kCodeCol + 6, r, "\xB3");
        PutText(kSlotCodeList, kCodeCol + 12, r, "\xB3");
    }
    PutText(kSlotCodeList, kCodeCol, kCodeTop + kCodeHeight - 1,
            "\xC8\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBC");
}

struct CodeListView {
    int column;     // 0 QT, 1 DQT normal, 2 DQT inverted
    int firstRow;   // list row shown on the top window row, 0..73
    int cursorRow;  // window row of the cursor, 0..9
};

void MarkCell(const CodeListView& v, uint8_t attr) {
    // Each cell is 5 columns wide and followed by a bar, so column c starts at 60 + 6c: 60, 66 or
    // 72.
    FillAttrRun(kSlotCodeList, kCellsLeft + 6 * v.column, kCellsTop + v.cursorRow, attr, kCellWidth);
}

// Composes the list over what the display shows. A list moved by one row
// scrolls the rectangle and writes only the row that comes into view.
void DrawCodeList(const CodeListView* previous, const CodeListView& now) {
    SaveScreen(kSlotCodeList);
    char text[3 * kCodeTextSize];
    if (!previous) {
        DrawCodeFrame();
    } else {
        // The slot holds what was last shown, so the old cursor cell is unmarked before anything
        // else changes.
        MarkCell(*previous, colWindow);
    }
    // A first drawing counts as a move by a whole page, so all ten rows are written. For example,
    // firstRow going from 20 to 21 scrolls up and writes only list row 30 at the bottom. A move of
    // 0 changes only the highlight.
    int moved = previous ? now.firstRow - previous->firstRow : kVisibleRows;
    if (moved == 1) {
        RowText(now.firstRow + kVisibleRows - 1, text);
        ScrollUpLine(kSlotCodeList, kCellsLeft, kCellsTop, kCellsRight, kCellsBottom, text);
    } else if (moved == -1) {
        RowText(now.firstRow, text);
        ScrollDownLine(kSlotCodeList, kCellsLeft, kCellsTop, kCellsRight, kCellsBottom, text);
    } else if (moved != 0) {
        for (int i = 0; i < kVisibleRows; i++) {
            RowText(now.firstRow + i, text);
            PutText(kSlotCodeList, kCellsLeft, kCellsTop + i, text);
        }
    }
    MarkCell(now, colHighlight);
    DrawKeyHelp(kSlotCodeList, "Arrows,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main", "Space,F2:Move");
    ShowScreen(kSlotCodeList);
}

// ---------------------------------------------------------------------------
// Channel copy

constexpr int kCopyCol = 40;
constexpr int kCopyTop = 8;
constexpr int kCopyWidth = 25;
constexpr int kCopyRow = 11;
constexpr int kSourceCol = 45;
constexpr int kDestCol = 59;

void DrawCopyWindow(int source, int dest) {
    SaveScreen(kSlotChannelCopy);
    // The window is composed over the saved under-screen, so after the channel rows are redrawn
    // there, the updated table shows around the window.
    CopyScreen(kSlotChannelCopy, kSlotChannelCopyUnder);
    DrawWindow(kSlotChannelCopy, kCopyCol, kCopyTop, kCopyWidth, 5, colWindow);
    PutText(kSlotChannelCopy, kCopyCol + 1, kCopyTop + 1, "     Channel Copy      ");
    DrawEdgeRowAttr(kSlotChannelCopy, kCopyCol, kCopyTop + 2, colWindow, kCopyWidth, frame::kDoubleSeparator);
    PutText(kSlotChannelCopy, kCopyCol + 1, kCopyRow, "  Ch    ----> Ch [  ]  ");
    char number[4];
    std::snprintf(number, sizeof number, "%2d", source);
    PutText(kSlotChannelCopy, kSourceCol, kCopyRow, number);
    std::snprintf(number, sizeof number, "%2d", dest);
    PutText(kSlotChannelCopy, kDestCol, kCopyRow, number);
    ShowScreen(kSlotChannelCopy);
}

void DrawCopyKeyHelp() {
    SaveScreen(kSlotChannelCopy);
    DrawKeyHelp(kSlotChannelCopy, "Space,F2:Up  Enter:Input  Alt:Abort  Esc:Main", "Space,F2:Down");
    ShowScreen(kSlotChannelCopy);
}

// Frequency, select number and the 9 codes of one channel onto another.
void CopyChannel(int from, int to) {
    // Each channel takes two bytes in these tables, so channel c is at offset 2c.
    WorkImage[kChFreqNo + 2 * to] = WorkImage[kChFreqNo + 2 * from];
    WorkImage[kChCodeSelect + 2 * to] = WorkImage[kChCodeSelect + 2 * from];
    for (int k = 0; k < kCodesPerChannel; k++) SetCode(to, k, GetCode(from, k));
}

// A typed channel number: leading blanks, then digits up to the first other
// character; none gives 0.
int ReadNumber(const char* text) {
    while (*text == ' ') text++;
    int n = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        // Digits are still consumed once n reaches 1000 but no longer added, so n stays below
        // 10000 and a long run cannot overflow.
        if (n < 1000) n = n * 10 + (*text - '0');
    }
    return n;
}

}  // namespace

int ChooseFrequency(char* text) {
    int entries[kFreqEntries];
    int n = 0;
    for (int i = 0; i < kFreqEntries; i++) {
        // entries keeps the indices of set entries in table order. n can be 0, which leaves only
        // Off in the list.
        if (FreqEntryIsSet(i)) entries[n++] = i;
    }
    const int channel = curChannel;
    SaveScreen(kSlotFreqListUnder);
    int selection = 0;  // the channel's present frequency is not preselected
    for (;;) {
        DrawFrequencyList(entries, n, selection);
        ReadKey();
        if (lastKey == KeyEsc || lastKey == KeyAlt) {
            // Esc or Alt is consumed here. The return value 1 reports that nothing was chosen, and
            // both text and the image are left unchanged.
            lastKey = KeyHandled;
            ShowScreen(kSlotFreqListUnder);
            return 1;
        }
        // There are n + 1 items, Off included, and both directions wrap. With n = 3, Up from 0
        // gives (0 + 3) % 4 = 3, the Off row.
        if (lastKey == KeyUp || lastKey == KeyShiftF2) {
            selection = (selection + n) % (n + 1);
        } else if (lastKey == KeyDown || lastKey == KeyF2) {
            selection = (selection + 1) % (n + 1);
        } else if (lastKey == KeyEnter) {
            if (selection == n) {
                // Off is stored as 0xFF, the select number goes back to 1, and text becomes
                // kFreqTextSize - 1 blanks.
                WorkImage[kChFreqNo + 2 * channel] = 0xFF;
                WorkImage[kChCodeSelect + 2 * channel] = 1;
                std::memset(text, ' ', kFreqTextSize - 1);
                text[kFreqTextSize - 1] = 0;
            } else {
                // A channel that gets its first frequency starts on code No.1.
                if (!ChannelHasFrequency(channel)) WorkImage[kChCodeSelect + 2 * channel] = 1;
                // The stored number is the entry index plus one, so table entry 0 is frequency
                // number 1.
                WorkImage[kChFreqNo + 2 * channel] = static_cast<uint8_t>(entries[selection] + 1);
                FormatFrequency(entries[selection], text);
            }
            ShowScreen(kSlotFreqListUnder);
            return 0;
        }
    }
}

void ChooseCode(char* text) {
    SaveScreen(kSlotCodeListUnder);
    CodeListView view = {0, 0, 0};  // the present code is not preselected
    CodeListView before = view;
    bool drawn = false;
    for (;;) {
        // The first pass draws the whole frame. Later passes hand over the view from before the
        // key, so DrawCodeList can scroll by a single row.
        DrawCodeList(drawn ? &before : nullptr, view);
        drawn = true;
        before = view;
        ReadKey();
        switch (lastKey) {
            case KeyUp:
            case KeyShiftF2:
                // The cursor moves inside the window first and the list scrolls only at the top
                // edge. At list row 0 nothing moves, because there is no wrap.
                if (view.cursorRow > 0) {
                    view.cursorRow--;
                } else if (view.firstRow > 0) {
                    view.firstRow--;
                }
                break;
            case KeyDown:
            case KeyF2:
                // The same holds downward: at the bottom edge the list scrolls, and at
                // kLastFirstRow the key does nothing.
                if (view.cursorRow < kVisibleRows - 1) {
                    view.cursorRow++;
                } else if (view.firstRow < kLastFirstRow) {
                    view.firstRow++;
                }
                break;
            // Left and Right wrap through the three columns; Left from QT goes to DQT inverted.
            case KeyLeft: view.column = (view.column + 2) % 3; break;
            case KeyRight: view.column = (view.column + 1) % 3; break;
            case KeyPgDn:
            case KeyF(7):  // a page down
                // The page is clamped to the list end, so firstRow 70 becomes 73, not 80. The
                // cursor goes to the top row.
                view.firstRow =
                    view.firstRow + kVisibleRows > kLastFirstRow ? kLastFirstRow : view.firstRow + kVisibleRows;
                view.cursorRow = 0;
                break;
            case KeyPgUp:
            case KeyF(8):  // a page up
                view.firstRow = view.firstRow < kVisibleRows ? 0 : view.firstRow - kVisibleRows;
                view.cursorRow = 0;
                break;
            case KeyHome:
                view.firstRow = 0;
                view.cursorRow = 0;
                break;
            case KeyEnd:
                view.firstRow = kLastFirstRow;
                view.cursorRow = kVisibleRows - 1;
                break;
            case KeyEnter: {
                char cell[kCodeTextSize];
                // The chosen list row is the top row shown plus the cursor's window row.
                CellText(view.firstRow + view.cursorRow, view.column, cell);
                // The cell text is copied together with its terminator. Esc or Alt returns without
                // touching text.
                std::memcpy(text, cell, kCodeTextSize);
                ShowScreen(kSlotCodeListUnder);
                return;
            }
            case KeyEsc:
            case KeyAlt: ShowScreen(kSlotCodeListUnder); return;
            default: break;
        }
    }
}

void ChannelCopy() {
    const int source = curChannel;
    // dest is a channel number starting at 1, while source is an index starting at 0. dest
    // therefore starts on the source channel itself, and copying a channel onto itself is skipped
    // further down.
    int dest = source + 1;
    SaveScreen(kSlotChannelCopyUnder);
    DrawCopyWindow(source + 1, dest);
    for (;;) {
        DrawCopyKeyHelp();
        char field[4];
        std::snprintf(field, sizeof field, "%2d", dest);
        listKeysPass = 1;
        // typed is -1 when the field was left without typed input; otherwise field holds the typed
        // text.
        int typed = EditField(kDestCol, kCopyRow, colWindow, 2, kFieldSmallNumber, field);
        listKeysPass = 0;

        bool refused = false;
        if (typed != -1) {
            int n = ReadNumber(field);
            // A number outside 1..kChannels beeps, and the previous destination stays in force.
            if (n < 1 || n > kChannels) {
                Beep(1);
                refused = true;
            } else {
                dest = n;
            }
        }
        if (lastKey == KeyF2) {
            // F2 wraps from kChannels to 1. Shift+F2 wraps from 1 to kChannels: with dest 1 it
            // gives (kChannels - 1) % kChannels + 1 = kChannels.
            dest = dest % kChannels + 1;
        } else if (lastKey == KeyShiftF2) {
            dest = (dest + kChannels - 2) % kChannels + 1;
        }
        // The field shows the destination in force again.
        SaveScreen(kSlotChannelCopy);
        std::snprintf(field, sizeof field, "%2d", dest);
        PutTextAttr(kSlotChannelCopy, kDestCol, kCopyRow, colWindow, field);
        ShowScreen(kSlotChannelCopy);

        if (lastKey == KeyEsc || lastKey == KeyAlt) {
            // Esc or Alt after typing only end the typing; a confirmed
            // exit closes every window.
            if (typed == -1 || exitRequested) {
                ShowScreen(kSlotChannelCopyUnder);
                return;
            }
        } else if (lastKey == KeyEnter) {
            // A refused number copies nothing: the user did not ask for the
            // destination that stayed in force.
            if (refused) continue;
            // Enter on the untouched starting destination, the source itself, neither copies nor
            // redraws.
            if (typed == -1 && dest == source + 1) continue;
            if (dest != source + 1) CopyChannel(source, dest - 1);
            // The copied rows are drawn into the saved under-screen, and the window is then
            // recomposed over it so the change shows behind the window.
            RedrawChannelRowsInto(kSlotChannelCopyUnder);
            DrawCopyWindow(source + 1, dest);
        }
    }
}
