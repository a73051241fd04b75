// The screen encoder: code page 437 to Unicode, PC attributes to terminal
// renditions, and frames to the fewest bytes, checked against libvterm as
// the terminal that receives them.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal_output.h"

namespace {

TEST(Cp437, SamplesMapToTheirGlyphs) {
    struct {
        uint8_t code;
        uint32_t unicode;
    } const samples[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190},
        {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x41, 'A'},    {0x7F, 0x2302}, {0x82, 0x00E9}, {0xB3, 0x2502},
        {0xBA, 0x2551}, {0xBB, 0x2557}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588},
        {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const auto& s : samples) EXPECT_EQ(Cp437ToUnicode(s.code), s.unicode) << std::hex << int(s.code);
}

TEST(Cp437, EveryCodeIsAVisibleCharacterOfItsOwn) {
    std::set<uint32_t> seen;
    for (int c = 1; c < 256; c++) {
        uint32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "control character for " << c;
        EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares its character";
        char buf[4];
        int n = Cp437ToUtf8(static_cast<uint8_t>(c), buf);
        EXPECT_EQ(n, u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
    }
    // Typed characters come back to their codes.
    for (int c = 0x20; c < 256; c++) {
        if (c == 0x7F) continue;
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c);
    }
    EXPECT_EQ(UnicodeToCp437(0x263A), 0);  // the glyphs of control codes are not typed
    EXPECT_EQ(UnicodeToCp437(0x20AC), 0);
}

TEST(Colors, PcOrderBecomesAnsiOrderAndBrownStaysBrown) {
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; pc++) EXPECT_EQ(AnsiColorOf(pc), ansi[pc]);
    EXPECT_EQ(VgaColorOf(6), 0xAA5500u);
    EXPECT_EQ(VgaColorOf(14), 0xFFFF55u);
}

struct AttrCase {
    ColorMode mode;
    int pen;
    uint8_t attr;
    const char* bytes;
};

TEST(EncodeAttr, Renditions) {
    const AttrCase cases[] = {
        {ColorMode::Ansi16, -1, 0x1F, "\x1b[0;97;44m"},
        {ColorMode::Ansi16, -1, 0x06, "\x1b[0;33;40m"},  // brown: dark yellow, not bright, not green
        {ColorMode::Ansi16, -1, 0x0E, "\x1b[0;93;40m"},
        {ColorMode::Ansi16, -1, 0x4C, "\x1b[0;91;41m"},
        {ColorMode::Ansi16, -1, 0x3F, "\x1b[0;97;46m"},
        {ColorMode::Ansi16, -1, 0xCE, "\x1b[0;93;41;5m"},  // bit 7 blinks, background stays dark
        {ColorMode::Ansi16, 0x1F, 0x1E, "\x1b[93m"},
        {ColorMode::Ansi16, 0x1F, 0x2F, "\x1b[42m"},
        {ColorMode::Ansi16, 0x9F, 0x1F, "\x1b[25m"},
        {ColorMode::Ansi16, 0x1F, 0x1F, ""},
        {ColorMode::Truecolor, -1, 0x1F, "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
        {ColorMode::Truecolor, -1, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        {ColorMode::Truecolor, 0x06, 0x76, "\x1b[48;2;170;170;170m"},
        {ColorMode::Mono, -1, 0x07, "\x1b[0m"},
        {ColorMode::Mono, -1, 0x0F, "\x1b[0;1m"},
        {ColorMode::Mono, -1, 0x70, "\x1b[0;7m"},
        {ColorMode::Mono, -1, 0x01, "\x1b[0;4m"},
        {ColorMode::Mono, -1, 0x00, "\x1b[0;8m"},
        {ColorMode::Mono, 0x07, 0x87, "\x1b[0;5m"},
    };
    for (const AttrCase& c : cases) {
        TermPen pen;
        pen.attr = c.pen;
        std::string out;
        EncodeAttr(c.attr, c.mode, pen, out);
        EXPECT_EQ(out, c.bytes) << "attr " << std::hex << int(c.attr) << " from " << c.pen;
        EXPECT_EQ(pen.attr, c.attr);
    }
}

TEST(ChooseColorMode, FromTheEnvironment) {
    EXPECT_EQ(ChooseColorMode("truecolor", "xterm-256color", nullptr), ColorMode::Truecolor);
    EXPECT_EQ(ChooseColorMode("24bit", "xterm", nullptr), ColorMode::Truecolor);
    EXPECT_EQ(ChooseColorMode(nullptr, "xterm-256color", nullptr), ColorMode::Ansi16);
    EXPECT_EQ(ChooseColorMode("yes", "linux", nullptr), ColorMode::Ansi16);
    EXPECT_EQ(ChooseColorMode("truecolor", "xterm", "1"), ColorMode::Mono);
    EXPECT_EQ(ChooseColorMode(nullptr, "xterm", ""), ColorMode::Ansi16);  // NO_COLOR empty counts as unset
    EXPECT_EQ(ChooseColorMode(nullptr, "vt100", nullptr), ColorMode::Mono);
    EXPECT_EQ(ChooseColorMode(nullptr, "dumb", nullptr), ColorMode::Mono);
    EXPECT_EQ(ChooseColorMode(nullptr, "xterm-mono", nullptr), ColorMode::Mono);
    EXPECT_EQ(ChooseColorMode(nullptr, nullptr, nullptr), ColorMode::Mono);
}

// libvterm as the terminal at the other end.
struct VTerminal {
    VTerm* vt;
    VTermScreen* screen;
    VTerminal() {
        vt = vterm_new(kScreenRows, kScreenCols);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~VTerminal() { vterm_free(vt); }
    void Feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
    VTermScreenCell At(int col, int row) {
        VTermScreenCell c;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
        return c;
    }
};

void ExpectShows(VTerminal& t, const Frame& f, ColorMode mode) {
    int wrong = 0;
    for (int row = 0; row < kScreenRows && wrong < 5; row++) {
        for (int col = 0; col < kScreenCols && wrong < 5; col++) {
            const Cell& cell = f.cells[row * kScreenCols + col];
            VTermScreenCell v = t.At(col, row);
            uint32_t shown = v.chars[0] == 0 ? ' ' : v.chars[0];
            bool ok = shown == Cp437ToUnicode(cell.ch) && v.width == 1 && bool(v.attrs.blink) == bool(cell.attr & 0x80);
            int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
            if (mode == ColorMode::Ansi16) {
                ok = ok && VTERM_COLOR_IS_INDEXED(&v.fg) && VTERM_COLOR_IS_INDEXED(&v.bg) &&
                     v.fg.indexed.idx == (fg & 8) + AnsiColorOf(fg) && v.bg.indexed.idx == AnsiColorOf(bg);
            } else {
                uint32_t vf = VgaColorOf(fg), vb = VgaColorOf(bg);
                ok = ok && VTERM_COLOR_IS_RGB(&v.fg) && v.fg.rgb.red == (vf >> 16) && v.fg.rgb.green == ((vf >> 8) & 0xFF) &&
                     v.fg.rgb.blue == (vf & 0xFF) && v.bg.rgb.red == (vb >> 16) && v.bg.rgb.blue == (vb & 0xFF);
            }
            if (!ok) {
                wrong++;
                ADD_FAILURE() << "cell " << col << "," << row << " code " << int(cell.ch) << " attr " << int(cell.attr)
                              << " shows U+" << std::hex << shown;
            }
        }
    }
}

TEST(EncodeFrame, WhatTheTerminalShowsMatchesEveryFrame) {
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Truecolor}) {
        std::mt19937 rng(58);
        static Frame a, b;
        for (Cell& c : a.cells) c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        a.cursorShape = CursorShape::Hidden;
        VTerminal t;
        TermPen pen;
        std::string out;
        EncodeFrame(nullptr, a, mode, pen, out);
        t.Feed(out);
        ExpectShows(t, a, mode);
        for (int round = 0; round < 30; round++) {
            b = a;
            int changes = 1 + static_cast<int>(rng() % 40);
            for (int i = 0; i < changes; i++) {
                Cell& c = b.cells[rng() % kScreenCells];
                if (rng() % 2) c.ch = static_cast<uint8_t>(rng());
                else c.attr = static_cast<uint8_t>(rng());
            }
            // Runs of changes with small gaps between them, as a text makes.
            int row = static_cast<int>(rng() % kScreenRows);
            for (int col = 10; col < 40; col += 1 + static_cast<int>(rng() % 4)) b.cells[row * kScreenCols + col].ch = 'x';
            b.cursorShape = static_cast<CursorShape>(rng() % 3);
            b.cursorCol = static_cast<int>(rng() % kScreenCols);
            b.cursorRow = static_cast<int>(rng() % kScreenRows);
            out.clear();
            EncodeFrame(&a, b, mode, pen, out);
            t.Feed(out);
            ExpectShows(t, b, mode);
            if (b.cursorShape != CursorShape::Hidden) {
                VTermPos pos;
                vterm_state_get_cursorpos(vterm_obtain_state(t.vt), &pos);
                EXPECT_EQ(pos.col, b.cursorCol);
                EXPECT_EQ(pos.row, b.cursorRow);
            }
            a = b;
        }
    }
}

Frame MainScreenLike() {
    Frame f;
    for (Cell& c : f.cells) c = {0, 0x1F};
    for (int col = 0; col < kScreenCols; col++) {
        f.cells[col] = {' ', 0x2F};
        f.cells[24 * kScreenCols + col] = {' ', 0x2F};
    }
    const char* clock = "[ 12/01/1997 14:05 ]";
    for (int i = 0; clock[i]; i++) f.cells[23 * kScreenCols + 30 + i].ch = static_cast<uint8_t>(clock[i]);
    f.cursorShape = CursorShape::Hidden;
    f.cursorCol = f.cursorRow = 0;
    return f;
}

TEST(EncodeFrame, OnlyChangedCellsAreWritten) {
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Truecolor}) {
        Frame a = MainScreenLike();
        TermPen pen;
        std::string out;
        EncodeFrame(nullptr, a, mode, pen, out);
        out.clear();
        EncodeFrame(&a, a, mode, pen, out);
        EXPECT_EQ(out, "");  // nothing changed, nothing written

        // The clock's colon blinks: one cell.
        Frame b = a;
        b.cells[23 * kScreenCols + 45].ch = ' ';
        EncodeFrame(&a, b, mode, pen, out);
        EXPECT_LT(out.size(), 32u);
        EXPECT_EQ(out.rfind("\x1b[24;46H", 0), 0u) << out;
        EXPECT_EQ(out.back(), ' ');
        // The next second: the same cell back, the pen already right.
        out.clear();
        EncodeFrame(&b, a, mode, pen, out);
        EXPECT_EQ(out, "\x1b[24;46H:");
    }
}

TEST(EncodeFrame, ShortGapsAreWrittenOverAndLongOnesSkipped) {
    Frame a = MainScreenLike();
    TermPen pen;
    std::string out;
    EncodeFrame(nullptr, a, ColorMode::Ansi16, pen, out);
    Frame b = a;
    b.cells[23 * kScreenCols + 31].ch = '0';
    b.cells[23 * kScreenCols + 34].ch = '2';  // two unchanged cells between
    b.cells[23 * kScreenCols + 45].ch = '9';  // ten between
    out.clear();
    EncodeFrame(&a, b, ColorMode::Ansi16, pen, out);
    EXPECT_EQ(out, "\x1b[24;32H\x1b[44m0122\x1b[10C9");
}

TEST(EncodeFrame, CursorShapeAndPlace) {
    Frame a = MainScreenLike();
    TermPen pen;
    std::string out;
    EncodeFrame(nullptr, a, ColorMode::Ansi16, pen, out);
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), std::string::npos);  // not before clearing
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);

    Frame b = a;
    b.cursorShape = CursorShape::Block;
    b.cursorCol = 5;
    b.cursorRow = 7;
    out.clear();
    EncodeFrame(&a, b, ColorMode::Ansi16, pen, out);
    EXPECT_EQ(out, "\x1b[8;6H\x1b[1 q\x1b[?25h");

    Frame c = b;
    c.cursorShape = CursorShape::Normal;
    c.cursorCol = 6;
    out.clear();
    EncodeFrame(&b, c, ColorMode::Ansi16, pen, out);
    EXPECT_EQ(out, "\x1b[C\x1b[3 q\x1b[?25h");

    // Hiding goes first, before any cell is written.
    Frame d = c;
    d.cursorShape = CursorShape::Hidden;
    d.cells[0].ch = 'Z';
    out.clear();
    EncodeFrame(&c, d, ColorMode::Ansi16, pen, out);
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u) << out;
}

TEST(EncodeScreen, LeavingGivesEverythingBack) {
    std::string out;
    EncodeLeaveScreen(true, out);
    EXPECT_EQ(out, "\x1b[0m\x1b[0 q\x1b[?25h\x1b[<u\x1b[?1049l");
    out.clear();
    EncodeLeaveScreen(false, out);
    EXPECT_EQ(out.find("\x1b[<u"), std::string::npos);
}

}  // namespace
