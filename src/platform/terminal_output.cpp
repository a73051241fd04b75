#include "platform/terminal_output.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace {

// PC colour order: black, blue, green, cyan, red, magenta, brown, grey.
// ANSI order:      black, red, green, yellow, blue, magenta, cyan, white.
const int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

const uint32_t kVga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void AppendNumber(int n, std::string& out) {
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "%d", n);
    out.append(buf, static_cast<size_t>(len));
}

void AppendParam(const char* text, bool& first, std::string& out) {
    if (!first) out += ';';
    out += text;
    first = false;
}

void AppendColor(bool background, int pcColor, ColorMode mode, bool& first, std::string& out) {
    char buf[24];
    if (mode == ColorMode::Truecolor) {
        uint32_t rgb = kVga[pcColor & 15];
        std::snprintf(buf, sizeof buf, "%d;2;%u;%u;%u", background ? 48 : 38, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                      rgb & 0xFF);
    } else {
        int base = background ? 40 : (pcColor & 8 ? 90 : 30);
        std::snprintf(buf, sizeof buf, "%d", base + kAnsiOfPc[pcColor & 7]);
    }
    AppendParam(buf, first, out);
}

// The monochrome adapter: foreground 1 on black underlines, grey
// background with black foreground is reverse video, black on black is
// not shown, bit 3 is the bright form.
void AppendMono(uint8_t attr, std::string& out) {
    int fg = attr & 7, bg = (attr >> 4) & 7;
    out += "\x1b[0";
    if (attr & 8) out += ";1";
    if (bg == 7 && fg == 0) out += ";7";
    else if (fg == 0 && bg == 0) out += ";8";
    else if (fg == 1 && bg == 0) out += ";4";
    if (attr & 0x80) out += ";5";
    out += 'm';
}

void MoveTo(int col, int row, const Frame& next, TermPen& pen, std::string& out) {
    if (pen.row == row && pen.col == col) return;
    if (pen.row == row && pen.col >= 0 && col > pen.col) {
        int gap = col - pen.col;
        // A short gap of unchanged plain cells in the pen's attribute costs
        // less written again than skipped over.
        if (gap <= 3) {
            bool plain = true;
            for (int c = pen.col; c < col; c++) {
                const Cell& cell = next.cells[row * kScreenCols + c];
                if (cell.attr != pen.attr || cell.ch < 0x20 || cell.ch >= 0x7F) plain = false;
            }
            if (plain) {
                for (int c = pen.col; c < col; c++) out += static_cast<char>(next.cells[row * kScreenCols + c].ch);
                pen.col = col;
                return;
            }
        }
        out += "\x1b[";
        if (gap > 1) AppendNumber(gap, out);
        out += 'C';
        pen.col = col;
        return;
    }
    out += "\x1b[";
    if (row != 0 || col != 0) {
        AppendNumber(row + 1, out);
        if (col != 0) {
            out += ';';
            AppendNumber(col + 1, out);
        }
    }
    out += 'H';
    pen.col = col;
    pen.row = row;
}

void PutCell(const Cell& cell, ColorMode mode, TermPen& pen, std::string& out) {
    EncodeAttr(cell.attr, mode, pen, out);
    char buf[4];
    int n = Cp437ToUtf8(cell.ch, buf);
    out.append(buf, static_cast<size_t>(n));
    // After the last column the terminal waits to wrap; where its cursor
    // then stands is not worth guessing.
    pen.col = pen.col + 1 >= kScreenCols ? -1 : pen.col + 1;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool TermHasColors(const char* term) {
    if (term == nullptr || *term == '\0') return false;
    static const char* const plain[] = {"dumb", "vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "ansi-m", "linux-m"};
    for (const char* p : plain) {
        if (std::strcmp(term, p) == 0) return false;
    }
    size_t len = std::strlen(term);
    if (len >= 2 && std::strcmp(term + len - 2, "-m") == 0) return false;
    if (len >= 5 && std::strcmp(term + len - 5, "-mono") == 0) return false;
    return true;
}

ColorMode ChooseColorMode(const char* colorterm, const char* term, const char* noColor) {
    if ((noColor != nullptr && *noColor != '\0') || !TermHasColors(term)) return ColorMode::Mono;
    if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColorMode::Truecolor;
    }
    return ColorMode::Ansi16;
}

int AnsiColorOf(int pcColor) { return kAnsiOfPc[pcColor & 7]; }

uint32_t VgaColorOf(int pcColor) { return kVga[pcColor & 15]; }

void EncodeAttr(uint8_t attr, ColorMode mode, TermPen& pen, std::string& out) {
    if (pen.attr == attr) return;
    if (mode == ColorMode::Mono) {
        AppendMono(attr, out);
        pen.attr = attr;
        return;
    }
    // Bits 4..6 are the background; bit 7 blinks (the program switches the
    // adapter to blinking at start-up).
    int fg = attr & 15, bg = (attr >> 4) & 7;
    bool blink = attr & 0x80;
    bool first = true;
    out += "\x1b[";
    if (pen.attr < 0) {
        AppendParam("0", first, out);
        AppendColor(false, fg, mode, first, out);
        AppendColor(true, bg, mode, first, out);
        if (blink) AppendParam("5", first, out);
    } else {
        int oldFg = pen.attr & 15, oldBg = (pen.attr >> 4) & 7;
        bool oldBlink = pen.attr & 0x80;
        if (fg != oldFg) AppendColor(false, fg, mode, first, out);
        if (bg != oldBg) AppendColor(true, bg, mode, first, out);
        if (blink != oldBlink) AppendParam(blink ? "5" : "25", first, out);
    }
    out += 'm';
    pen.attr = attr;
}

void EncodeCursorShape(CursorShape shape, std::string& out) {
    // The PC's cursor blinks in both shapes.
    switch (shape) {
        case CursorShape::Hidden: out += "\x1b[?25l"; break;
        case CursorShape::Block: out += "\x1b[1 q\x1b[?25h"; break;
        case CursorShape::Normal: out += "\x1b[3 q\x1b[?25h"; break;
    }
}

void EncodeFrame(const Frame* old, const Frame& next, ColorMode mode, TermPen& pen, std::string& out) {
    bool full = old == nullptr;
    bool shapeChanged = full || old->cursorShape != next.cursorShape;
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        pen.attr = -1;
        pen.col = 0;
        pen.row = 0;
    }
    // A cursor that goes away goes before the drawing, so it is not seen
    // hopping over the cells.
    if (shapeChanged && next.cursorShape == CursorShape::Hidden) EncodeCursorShape(CursorShape::Hidden, out);
    for (int row = 0; row < kScreenRows; row++) {
        for (int col = 0; col < kScreenCols; col++) {
            const Cell& cell = next.cells[row * kScreenCols + col];
            if (!full) {
                const Cell& was = old->cells[row * kScreenCols + col];
                if (was.ch == cell.ch && was.attr == cell.attr) continue;
            }
            MoveTo(col, row, next, pen, out);
            PutCell(cell, mode, pen, out);
        }
    }
    if (next.cursorShape != CursorShape::Hidden) {
        int col = Clamp(next.cursorCol, 0, kScreenCols - 1);
        int row = Clamp(next.cursorRow, 0, kScreenRows - 1);
        MoveTo(col, row, next, pen, out);
        if (shapeChanged) EncodeCursorShape(next.cursorShape, out);
    }
}

void EncodeSmallNotice(int cols, int rows, std::string& out) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "\x1b[0m\x1b[?25l\x1b[H\x1b[2J"
                  "VCP-58E needs a terminal of 80 x 25 or more; this one is %d x %d. Please enlarge it.",
                  cols, rows);
    out += buf;
}

void EncodeEnterScreen(std::string& out) { out += "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J"; }

void EncodeLeaveScreen(bool popKittyFlags, std::string& out) {
    out += "\x1b[0m\x1b[0 q\x1b[?25h";
    // The kitty flags belong to the screen they were pushed on.
    if (popKittyFlags) out += "\x1b[<u";
    out += "\x1b[?1049l";
}
