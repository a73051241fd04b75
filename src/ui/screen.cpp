/*
 * Keeps numbered off-screen copies of video memory, indexed by level, and draws into them before
 * they are copied back to the visible screen. SaveScreen allocates a slot and fills it from video
 * memory. The drawing calls go through Target and Fits, which report an empty slot or a run past
 * the slot's end on the console and skip the write. ShowScreen copies a slot back and frees it,
 * and DiscardScreen frees it unshown, so a level can be saved again only after one of them. A few
 * calls write straight onto video memory, and ConsoleWrite and SetCursor share one cursor position
 * that they hand to the host.
 */
#include "ui/screen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ui/dialogs.h"
#include "ui/keyboard.h"

namespace {

// Each entry is nullptr or a heap array of kVideoCells cells owned here; SaveScreen creates it,
// and ShowScreen, DiscardScreen or ReleaseAllScreens free it.
Cell* slots[kSlotCount];
// The console cursor shared by ConsoleWrite, SetCursor and the fault reports; as zero-initialised
// statics it starts at column 0, row 0.
int cursorCol, cursorRow;

Cell* Video() { return host().VideoMemory(); }

// The slot layer reports its own faults on the console: two beeps (not for
// a discard), the message at the cursor, a wait for any key.
void Fault(bool beep, const char* fmt, int a, int b = 0) {
    char msg[64];
    // The message is cut to 63 characters by the 64-byte buffer.
    std::snprintf(msg, sizeof msg, fmt, a, b);
    if (beep) Beep(2);
    ConsoleWrite(msg);
    WaitAnyKey();
}

// The cells of an occupied slot for drawing, or nullptr after reporting.
Cell* Target(int level) {
    if (level < 0 || level >= kSlotCount || !slots[level]) {
        SetCursor(1, 1);
        Fault(true, "Error: Unsaving %d ", level);
        return nullptr;
    }
    return slots[level];
}

// A write of count cells from (col, row) must stay inside the slot.
bool Fits(int level, int col, int row, int count) {
    // end is a linear cell index, so a run past the right edge continues at the start of the next
    // row; only a run past the slot's last cell is refused.
    int end = row * kScreenCols + col + count;
    if (col < 0 || row < 0 || end > kVideoCells) {
        SetCursor(1, 1);
        Fault(true, "Error: Overflow %d(%d) ", end, level);
        return false;
    }
    return true;
}

Cell* At(Cell* s, int col, int row) { return s + row * kScreenCols + col; }

}  // namespace

void SaveScreen(int level) {
    // An out-of-range level returns without a report, unlike the drawing calls.
    if (level < 0 || level >= kSlotCount) return;
    HideCursor();
    // An occupied slot is never overwritten; it must first be shown or discarded.
    if (slots[level]) {
        Fault(true, "Error: Can not save(%d)...", level);
        return;
    }
    slots[level] = new (std::nothrow) Cell[kVideoCells];
    if (!slots[level]) {
        Fault(true, "Error: No memory(%d)...", level);
        return;
    }
    std::memcpy(slots[level], Video(), sizeof(Cell) * kVideoCells);
}

void ShowScreen(int level) {
    if (level < 0 || level >= kSlotCount) return;
    HideCursor();
    if (!slots[level]) {
        Fault(true, "Error: Can not load(%d)...", level);
        return;
    }
    // Copying back and freeing in one step means a saved picture is shown once; to keep it, copy
    // it into another saved slot with CopyScreen first.
    std::memcpy(Video(), slots[level], sizeof(Cell) * kVideoCells);
    delete[] slots[level];
    slots[level] = nullptr;
}

void DiscardScreen(int level) {
    if (level < 0 || level >= kSlotCount) return;
    if (!slots[level]) {
        Fault(false, "Error: Can not cancel(%d)...", level);
        return;
    }
    delete[] slots[level];
    slots[level] = nullptr;
}

void CopyScreen(int dst, int src) {
    if (dst < 0 || src < 0 || dst >= kSlotCount || src >= kSlotCount) return;
    // Both slots must already be saved; every refused case returns without a report.
    if (!slots[dst] || !slots[src] || dst == src) return;
    std::memcpy(slots[dst], slots[src], sizeof(Cell) * kVideoCells);
}

void ReleaseAllScreens() {
    for (Cell*& s : slots) {
        // delete[] on an empty entry does nothing, so this can run at any time.
        delete[] s;
        s = nullptr;
    }
}

bool SlotOccupied(int level) { return level >= 0 && level < kSlotCount && slots[level]; }

const Cell* SlotCells(int level) { return SlotOccupied(level) ? slots[level] : nullptr; }

void FillChars(int level, uint8_t ch) {
    Cell* s = Target(level);
    if (!s) return;
    for (int i = 0; i < kVideoCells; i++) s[i].ch = ch;
}

void FillAttrs(int level, uint8_t attr) {
    Cell* s = Target(level);
    if (!s) return;
    for (int i = 0; i < kVideoCells; i++) s[i].attr = attr;
}

void PutHotLetter(int level, int col, int row, uint8_t attr, char ch) {
    Cell* s = Target(level);
    if (!s || !Fits(level, col, row, 1)) return;
    // The hot letter must stand out from the text around it.
    uint8_t f = colHotLetter;
    // If attr is 0x27 and colHotLetter's low nibble is also 7, the letter would not show, so f
    // becomes 1 because the background nibble is 2; on any other background it becomes 2.
    if ((colHotLetter & 0x0F) == (attr & 0x0F)) f = (attr >> 4) == 2 ? 1 : 2;
    Cell* c = At(s, col, row);
    c->ch = static_cast<uint8_t>(ch);
    c->attr = static_cast<uint8_t>((attr & 0xF0) + f);
}

static size_t LineLength(const char* text) {
    size_t n = 0;
    while (text[n] && text[n] != '\n') n++;
    return n;
}

static const char* PutLine(int level, int col, int row, const char* text, const uint8_t* attr) {
    Cell* s = Target(level);
    size_t n = LineLength(text);
    // Computed before the checks so that even a refused line moves the caller on; successive calls
    // walk a multi-line string one line at a time.
    const char* next = text + n + 1;  // just past the NUL or newline
    if (!s || !Fits(level, col, row, static_cast<int>(n))) return next;
    Cell* c = At(s, col, row);
    for (size_t i = 0; i < n; i++) {
        c[i].ch = static_cast<uint8_t>(text[i]);
        // With a null attr the cells keep the attributes already drawn there.
        if (attr) c[i].attr = *attr;
    }
    return next;
}

const char* PutText(int level, int col, int row, const char* text) { return PutLine(level, col, row, text, nullptr); }

const char* PutTextAttr(int level, int col, int row, uint8_t attr, const char* text) {
    return PutLine(level, col, row, text, &attr);
}

// Writes one line of text into width cells with tab expansion; NUL fills
// the rest. Returns where it stopped in the text.
static const char* FieldCells(Cell* c, int width, const char* text) {
    int i = 0;
    while (i < width) {
        char t = *text;
        if (t == '\t') {
            text++;
            // Stops fall at 9, 17, 25 and so on: from i = 0 or i = 3 the stop is 9, and from i = 9
            // it is 17. The skipped cells get NUL, and the fill ends early at width.
            int stop = i >= 1 ? 8 * ((i - 1) / 8) + 9 : 9;
            while (i < stop && i < width) c[i++].ch = 0;
            continue;
        }
        // At the line's end the pointer stays put, so every remaining cell gets NUL.
        if (t == 0 || t == '\n') {
            c[i].ch = 0;
        } else {
            c[i].ch = static_cast<uint8_t>(t);
            text++;
        }
        i++;
    }
    return text;
}

const char* PutTextField(int level, int col, int row, int width, const char* text) {
    Cell* s = Target(level);
    if (!s || !Fits(level, col, row, width)) return text;
    text = FieldCells(At(s, col, row), width, text);
    // Skip the rest of the line (at most to column 100).
    int i = width;
    // i starts at width, so at most 100 - width more characters are skipped: with width 30, up to
    // 70.
    while (i < 100 && *text && *text != '\n') {
        text++;
        i++;
    }
    return text + 1;
}

void FillAttrRun(int level, int col, int row, uint8_t attr, int count) {
    Cell* s = Target(level);
    if (!s || !Fits(level, col, row, count)) return;
    Cell* c = At(s, col, row);
    for (int i = 0; i < count; i++) c[i].attr = attr;
}

static void EdgeRow(int level, int col, int row, const uint8_t* attr, int width, const char* three) {
    Cell* s = Target(level);
    if (!s || !Fits(level, col, row, width)) return;
    Cell* c = At(s, col, row);
    for (int i = 0; i < width; i++) {
        // With width 1 only the left character is written; with width 2 only the left and right
        // ones.
        char ch = i == 0 ? three[0] : i == width - 1 ? three[2] : three[1];
        c[i].ch = static_cast<uint8_t>(ch);
        if (attr) c[i].attr = *attr;
    }
}

void DrawEdgeRow(int level, int col, int row, int width, const char* three) {
    EdgeRow(level, col, row, nullptr, width, three);
}

void DrawEdgeRowAttr(int level, int col, int row, uint8_t attr, int width, const char* three) {
    EdgeRow(level, col, row, &attr, width, three);
}

void DrawScreenFrame(int level, int top, int bottom) {
    DrawEdgeRow(level, 0, top, kScreenCols, frame::kDoubleTop);
    for (int r = top + 1; r < bottom; r++) DrawEdgeRow(level, 0, r, kScreenCols, frame::kDoubleSide);
    DrawEdgeRow(level, 0, bottom, kScreenCols, frame::kDoubleBottom);
}

void DrawShadow(int level, int col, int row, int width, int height) {
    // For col 10, row 5, width 20, height 6 the shadow covers row 11, columns 11..30, and column
    // 30, rows 6..11; only attributes change.
    FillAttrRun(level, col + 1, row + height, colShadow, width);
    for (int r = row + 1; r <= row + height; r++) FillAttrRun(level, col + width, r, colShadow, 1);
}

void DrawWindow(int level, int col, int row, int width, int height, uint8_t attr) {
    DrawEdgeRowAttr(level, col, row, attr, width, frame::kDoubleTop);
    // The space in kDoubleSide clears each interior cell and gives it attr.
    for (int r = row + 1; r < row + height - 1; r++) {
        DrawEdgeRowAttr(level, col, r, attr, width, frame::kDoubleSide);
    }
    DrawEdgeRowAttr(level, col, row + height - 1, attr, width, frame::kDoubleBottom);
    DrawShadow(level, col, row, width, height);
}

// Scrolling moves whole rows of the rectangle and makes no bounds check:
// the callers stay inside the screen.
static void ScrollLine(int level, int left, int top, int right, int bottom, const char* text, bool up) {
    Cell* s = Target(level);
    if (!s) return;
    const size_t n = static_cast<size_t>(right - left + 1);
    if (up) {
        for (int r = top; r < bottom; r++) std::memmove(At(s, left, r), At(s, left, r + 1), sizeof(Cell) * n);
    } else {
        for (int r = bottom; r > top; r--) std::memmove(At(s, left, r), At(s, left, r - 1), sizeof(Cell) * n);
    }
    // Only the freed row's characters are rewritten, and it keeps its old attributes. With top 2
    // and bottom 5 scrolling up, rows 3..5 move to 2..4 and row 5 gets the text.
    FieldCells(At(s, left, up ? bottom : top), right - left + 1, text);
}

void ScrollUpLine(int level, int left, int top, int right, int bottom, const char* text) {
    ScrollLine(level, left, top, right, bottom, text, true);
}

void ScrollDownLine(int level, int left, int top, int right, int bottom, const char* text) {
    ScrollLine(level, left, top, right, bottom, text, false);
}

void PutTextDirect(int col, int row, const char* text) {
    // Only characters go straight to video memory; attributes stay, and the cursor does not move.
    Cell* c = At(Video(), col, row);
    for (int i = 0; text[i]; i++) c[i].ch = static_cast<uint8_t>(text[i]);
}

void FillCharsDirect(int col, int row, uint8_t ch, int count) {
    Cell* c = At(Video(), col, row);
    for (int i = 0; i < count; i++) c[i].ch = ch;
}

void ConsoleWrite(const char* text) {
    Cell* v = Video();
    for (; *text; text++) {
        if (*text == '\n') {
            cursorCol = 0;
            cursorRow++;
        } else {
            v[cursorRow * kScreenCols + cursorCol].ch = static_cast<uint8_t>(*text);
            if (++cursorCol == kScreenCols) {
                cursorCol = 0;
                cursorRow++;
            }
        }
        // Checked after every character, so a newline or wrap on the last row scrolls at once.
        if (cursorRow == kScreenRows) {
            // The console scrolls the whole screen up at the bottom.
            std::memmove(v, v + kScreenCols, sizeof(Cell) * (kScreenCells - kScreenCols));
            // The new bottom row is blanked in characters only and keeps its previous attributes.
            for (int i = 0; i < kScreenCols; i++) v[kScreenCells - kScreenCols + i].ch = ' ';
            cursorRow = kScreenRows - 1;
        }
    }
    host().SetCursor(cursorCol, cursorRow);
}

void CenterText(const char* text, char* out, int width) {
    // Zeroed first, so text longer than width leaves out as an empty string.
    std::memset(out, 0, static_cast<size_t>(width));
    int len = static_cast<int>(std::strlen(text));
    if (len > width) return;
    int pad = (width - len) / 2;
    std::memset(out, ' ', static_cast<size_t>(pad));
    // Copies the terminator too: width 10 and "abc" give pad 3 and "   abc", and pad + len + 1 is
    // at most width + 1.
    std::memcpy(out + pad, text, static_cast<size_t>(len) + 1);
}

void SetCursor(int col, int row) {
    // Stored so that the next ConsoleWrite continues from here.
    cursorCol = col;
    cursorRow = row;
    host().SetCursor(col, row);
}

void HideCursor() { host().SetCursorShape(CursorShape::Hidden); }

void ShowBlockCursor() { host().SetCursorShape(CursorShape::Block); }

// The host gives the terminal its own cursor back when the program ends;
// the shape in force at start-up is the normal cursor.
void SaveCursorShape() {}

void RestoreCursorShape() { host().SetCursorShape(CursorShape::Normal); }

void DetectMonochrome() { monoDisplay = host().MonoDisplay() ? 1 : 0; }
