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

// Lightness (CIELAB L*, 0..100) of the 16 ANSI colours in the default
// palettes of the usual terminals: xterm, VTE's Tango and GNOME palettes,
// Konsole and the Linux console.
const uint8_t kPaletteLightness[][16] = {
    {0, 43, 72, 80, 30, 49, 75, 91, 53, 53, 88, 97, 48, 60, 91, 100},
    {21, 43, 57, 67, 42, 39, 57, 85, 37, 52, 82, 91, 64, 59, 82, 94},
    {7, 42, 59, 52, 31, 47, 61, 83, 40, 61, 75, 74, 52, 56, 74, 100},
    {0, 38, 63, 51, 24, 43, 66, 73, 44, 60, 89, 97, 46, 66, 92, 100},
    {0, 35, 61, 46, 20, 40, 63, 70, 36, 60, 89, 97, 47, 66, 92, 100},
};
// Text stays readable where it is at least 30 lighter or darker than its
// background in every one of those palettes (one more here, as the table
// is rounded).
constexpr int kReadableLightness = 31;

// The smallest lightness difference of two ANSI colours over the palettes.
int WorstLightnessGap(int a, int b) {
    int worst = 100;
    for (const auto& palette : kPaletteLightness) {
        int gap = palette[a] - palette[b];
        if (gap < 0) gap = -gap;
        if (gap < worst) worst = gap;
    }
    return worst;
}

int ChooseAnsiForeground(int pcFg, int pcBg) {
    int natural = kAnsiOfPc[pcFg & 7] + (pcFg & 8);
    int bg = kAnsiOfPc[pcBg & 7];
    // The same colour in front and behind is meant to hide the text.
    if ((pcFg & 7) == (pcBg & 7) && !(pcFg & 8)) return natural;
    // The colour itself, its other intensity, then white or black.
    const int candidates[] = {natural, natural ^ 8, 15, 0};
    int best = natural, bestGap = -1;
    for (int c : candidates) {
        int gap = WorstLightnessGap(c, bg);
        if (gap >= kReadableLightness) return c;
        if (gap > bestGap) {
            bestGap = gap;
            best = c;
        }
    }
    return best;
}

// Terminal colours of an attribute in a mode: PC colours for truecolor,
// palette indexes otherwise.
struct TermColors {
    int fg;
    int bg;
};

TermColors ColorsOf(uint8_t attr, ColorMode mode) {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    switch (mode) {
        case ColorMode::Xterm256: return {Xterm256Of(fg), Xterm256Of(bg)};
        case ColorMode::Ansi16: return {ChooseAnsiForeground(fg, bg), kAnsiOfPc[bg]};
        default: return {fg, bg};
    }
}

void AppendColor(bool background, int color, ColorMode mode, bool& first, std::string& out) {
    char buf[24];
    if (mode == ColorMode::Truecolor) {
        uint32_t rgb = kVga[color & 15];
        std::snprintf(buf, sizeof buf, "%d;2;%u;%u;%u", background ? 48 : 38, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                      rgb & 0xFF);
    } else if (mode == ColorMode::Xterm256) {
        std::snprintf(buf, sizeof buf, "%d;5;%d", background ? 48 : 38, color);
    } else {
        int base = background ? 40 : (color & 8 ? 90 : 30);
        std::snprintf(buf, sizeof buf, "%d", base + (color & 7));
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
    if (bg == 7 && fg == 0)
        out += ";7";
    else if (fg == 0 && bg == 0)
        out += ";8";
    else if (fg == 1 && bg == 0)
        out += ";4";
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
    static const char* const plain[] = {"dumb",  "vt52",  "vt100",  "vt102",  "vt220",
                                        "vt320", "vt420", "ansi-m", "linux-m"};
    for (const char* p : plain) {
        if (std::strcmp(term, p) == 0) return false;
    }
    size_t len = std::strlen(term);
    if (len >= 2 && std::strcmp(term + len - 2, "-m") == 0) return false;
    if (len >= 5 && std::strcmp(term + len - 5, "-mono") == 0) return false;
    return true;
}

namespace {

bool Is(const char* value, const char* text) { return value != nullptr && std::strcmp(value, text) == 0; }

bool EndsWith(const char* value, const char* tail) {
    if (value == nullptr) return false;
    size_t len = std::strlen(value), n = std::strlen(tail);
    return len >= n && std::strcmp(value + len - n, tail) == 0;
}

bool ForcedMode(const char* forced, ColorMode& mode) {
    if (Is(forced, "24bit") || Is(forced, "truecolor"))
        mode = ColorMode::Truecolor;
    else if (Is(forced, "256"))
        mode = ColorMode::Xterm256;
    else if (Is(forced, "16"))
        mode = ColorMode::Ansi16;
    else if (Is(forced, "mono"))
        mode = ColorMode::Mono;
    else
        return false;
    return true;
}

}  // namespace

ColorMode ChooseColorMode(const ColorEnv& env) {
    ColorMode mode;
    if (ForcedMode(env.forced, mode)) return mode;
    if ((env.noColor != nullptr && *env.noColor != '\0') || !TermHasColors(env.term)) return ColorMode::Mono;
    if (Is(env.colorterm, "truecolor") || Is(env.colorterm, "24bit") || EndsWith(env.term, "-direct")) {
        return ColorMode::Truecolor;
    }
    if (std::strstr(env.term, "256color") != nullptr || env.paletteAnswered) return ColorMode::Xterm256;
    return ColorMode::Ansi16;
}

bool PaletteQueryUseful(const ColorEnv& env) {
    ColorMode mode;
    if (ForcedMode(env.forced, mode)) return false;
    ColorEnv asked = env;
    asked.paletteAnswered = false;
    return ChooseColorMode(asked) == ColorMode::Ansi16;
}

int AnsiColorOf(int pcColor) { return kAnsiOfPc[pcColor & 7]; }

uint32_t VgaColorOf(int pcColor) { return kVga[pcColor & 15]; }

int Xterm256Of(int pcColor) {
    // The fixed part of the palette: a 6 x 6 x 6 cube (16..231), then 24
    // greys (232..255); the first 16 entries vary from terminal to terminal.
    static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
    uint32_t rgb = kVga[pcColor & 15];
    int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
        b = static_cast<int>(rgb & 0xFF);
    int best = 16, bestDistance = 1 << 30;
    for (int i = 16; i < 256; i++) {
        int cr, cg, cb;
        if (i < 232) {
            cr = kLevels[(i - 16) / 36];
            cg = kLevels[(i - 16) / 6 % 6];
            cb = kLevels[(i - 16) % 6];
        } else {
            cr = cg = cb = 8 + 10 * (i - 232);
        }
        int d = (r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int AnsiForegroundOf(uint8_t attr) { return ChooseAnsiForeground(attr & 15, (attr >> 4) & 7); }

int AnsiBackgroundOf(uint8_t attr) { return kAnsiOfPc[(attr >> 4) & 7]; }

void EncodeAttr(uint8_t attr, ColorMode mode, TermPen& pen, std::string& out) {
    if (pen.attr == attr) return;
    if (mode == ColorMode::Mono) {
        AppendMono(attr, out);
        pen.attr = attr;
        return;
    }
    // Bits 4..6 are the background; bit 7 blinks (the program switches the
    // adapter to blinking at start-up).
    TermColors now = ColorsOf(attr, mode);
    bool blink = attr & 0x80;
    bool first = true;
    out += "\x1b[";
    if (pen.attr < 0) {
        AppendParam("0", first, out);
        AppendColor(false, now.fg, mode, first, out);
        AppendColor(true, now.bg, mode, first, out);
        if (blink) AppendParam("5", first, out);
    } else {
        TermColors was = ColorsOf(static_cast<uint8_t>(pen.attr), mode);
        bool oldBlink = pen.attr & 0x80;
        if (now.fg != was.fg) AppendColor(false, now.fg, mode, first, out);
        if (now.bg != was.bg) AppendColor(true, now.bg, mode, first, out);
        if (blink != oldBlink) AppendParam(blink ? "5" : "25", first, out);
    }
    if (first) {
        out.resize(out.size() - 2);  // nothing the terminal shows changed
    } else {
        out += 'm';
    }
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

const char kResizeRequest[] = "\x1b[8;25;80t";

std::vector<std::string> SmallNoticeLines(int cols, int rows) {
    char size[24];
    std::snprintf(size, sizeof size, "%d x %d.", cols, rows);
    // "80 x 25" and the size stay whole on one line.
    const std::string words[] = {"VCP-58E", "needs", "a",  "terminal", "of",     "80 x 25", "or", "more;",
                                 "this",    "one",   "is", size,       "Please", "enlarge", "it."};
    std::vector<std::string> lines;
    if (cols < 1 || rows < 1) return lines;
    std::string line;
    for (std::string w : words) {
        while (static_cast<int>(w.size()) > cols) {
            // A word wider than the terminal is cut where the line ends.
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(w.substr(0, static_cast<size_t>(cols)));
            w.erase(0, static_cast<size_t>(cols));
        }
        if (w.empty()) continue;
        if (line.empty()) {
            line = w;
        } else if (static_cast<int>(line.size() + 1 + w.size()) <= cols) {
            line += ' ';
            line += w;
        } else {
            lines.push_back(line);
            line = w;
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(rows));
    return lines;
}

void EncodeSmallNotice(int cols, int rows, std::string& out) {
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    std::vector<std::string> lines = SmallNoticeLines(cols, rows);
    int top = (rows - static_cast<int>(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); i++) {
        int left = (cols - static_cast<int>(lines[i].size())) / 2;
        out += "\x1b[";
        AppendNumber(top + static_cast<int>(i) + 1, out);
        out += ';';
        AppendNumber(left + 1, out);
        out += 'H';
        out += lines[i];
    }
}

void EncodeEnterScreen(std::string& out) { out += "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J"; }

void EncodeLeaveScreen(bool popKittyFlags, std::string& out) {
    out += "\x1b[0m\x1b[0 q\x1b[?25h";
    // The kitty flags belong to the screen they were pushed on.
    if (popKittyFlags) out += "\x1b[<u";
    out += "\x1b[?1049l";
}
