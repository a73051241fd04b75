// The screen encoder: code page 437 to Unicode, PC attributes to terminal
// renditions, and frames to the fewest bytes, checked against libvterm as
// the terminal that receives them.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cmath>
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
        {0x00, 0x0020}, {0x01, 0x263A}, {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1E, 0x25B2},
        {0x1F, 0x25BC}, {0x41, 'A'},    {0x7F, 0x2302}, {0x82, 0x00E9}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557},
        {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    // std::hex puts the failing code into the message.
    for (const auto& s : samples) EXPECT_EQ(Cp437ToUnicode(s.code), s.unicode) << std::hex << int(s.code);
}

// Code 0 is left out of the distinctness check because, as the samples require, it shows as U+0020
// like the space.
TEST(Cp437, EveryCodeIsAVisibleCharacterOfItsOwn) {
    std::set<uint32_t> seen;
    for (int c = 1; c < 256; c++) {
        uint32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
        // No C0 or C1 control code point.
        EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "control character for " << c;
        EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares its character";
        char buf[4];
        int n = Cp437ToUtf8(static_cast<uint8_t>(c), buf);
        // UTF-8 length follows the code point: one byte below 0x80, two below 0x800, else three,
        // so the four-byte buffer suffices.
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
    // PC colour numbers put blue in bit 0 and red in bit 2, ANSI ones the other way round, so the
    // table swaps those bits: PC 1 becomes ANSI 4 and PC 6 becomes ANSI 3.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; pc++) EXPECT_EQ(AnsiColorOf(pc), ansi[pc]);
    // Brown has half-intensity green, 0x55, rather than the 0xAA of the other dark colours.
    EXPECT_EQ(VgaColorOf(6), 0xAA5500u);
    EXPECT_EQ(VgaColorOf(14), 0xFFFF55u);
}

// pen is the attribute the terminal currently has, or -1 when unknown.
struct AttrCase {
    ColorMode mode;
    int pen;
    uint8_t attr;
    const char* bytes;
};

// With the pen unknown the rendition starts with 0 and gives every part: 0x1F is bright white 97
// on PC blue 1, ANSI 4, hence 44. With a known pen only what differs is sent, so 0x1F to 0x1E
// gives only 93 and 0x9F to 0x1F only ends blinking with 25. Mono uses bold, reverse, underline,
// hidden (8) and blink instead of colours.
TEST(EncodeAttr, Renditions) {
    const AttrCase cases[] = {
        {ColorMode::Ansi16, -1, 0x1F, "\x1b[0;97;44m"},
        {ColorMode::Ansi16, -1, 0x06, "\x1b[0;33;40m"},  // brown: dark yellow, not bright, not green
        {ColorMode::Ansi16, -1, 0x0E, "\x1b[0;93;40m"},
        {ColorMode::Ansi16, -1, 0x4C, "\x1b[0;97;41m"},    // bright red on red: white stays readable
        {ColorMode::Ansi16, -1, 0x3F, "\x1b[0;30;46m"},    // white on xterm's light cyan: black
        {ColorMode::Ansi16, -1, 0xCE, "\x1b[0;93;41;5m"},  // bit 7 blinks, background stays dark
        {ColorMode::Ansi16, 0x1F, 0x1E, "\x1b[93m"},
        {ColorMode::Ansi16, 0x1F, 0x2F, "\x1b[30;42m"},
        {ColorMode::Ansi16, 0x7F, 0x70, ""},  // both black on grey
        {ColorMode::Xterm256, -1, 0x1F, "\x1b[0;38;5;231;48;5;19m"},
        {ColorMode::Xterm256, 0x1F, 0x7E, "\x1b[38;5;227;48;5;248m"},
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
        // Whatever was written, the pen ends up holding the new attribute.
        EXPECT_EQ(pen.attr, c.attr);
    }
}

// A recognised VCP58E_COLORS value wins over everything, a non-empty NO_COLOR otherwise gives
// Mono, and an answered palette query lifts a plain xterm from Ansi16 to Xterm256. Asking the
// palette is expected only in rows where nothing forces the mode and, without an answer, the mode
// would be Ansi16.
TEST(ChooseColorMode, FromTheEnvironmentTheAnswerAndTheSetting) {
    // A null pointer is an unset variable; an empty string is set, yet NO_COLOR empty counts as
    // unset.
    const char* const kUnset = nullptr;
    const struct {
        const char* colorterm;
        const char* term;
        const char* noColor;
        const char* forced;
        bool answered;
        ColorMode mode;
        bool askPalette;
    } cases[] = {
        {"truecolor", "xterm-256color", kUnset, kUnset, false, ColorMode::Truecolor, false},
        {"24bit", "xterm", kUnset, kUnset, false, ColorMode::Truecolor, false},
        {kUnset, "xterm-direct", kUnset, kUnset, false, ColorMode::Truecolor, false},
        {kUnset, "xterm-256color", kUnset, kUnset, false, ColorMode::Xterm256, false},
        {kUnset, "tmux-256color", kUnset, kUnset, false, ColorMode::Xterm256, false},
        {kUnset, "xterm", kUnset, kUnset, false, ColorMode::Ansi16, true},
        {kUnset, "xterm", kUnset, kUnset, true, ColorMode::Xterm256, true},  // it answered the palette query
        {kUnset, "screen", kUnset, kUnset, true, ColorMode::Xterm256, true},
        {"yes", "linux", kUnset, kUnset, false, ColorMode::Ansi16, true},
        {"truecolor", "xterm", "1", kUnset, false, ColorMode::Mono, false},
        {kUnset, "xterm", "", kUnset, false, ColorMode::Ansi16, true},  // NO_COLOR empty counts as unset
        {kUnset, "vt100", kUnset, kUnset, true, ColorMode::Mono, false},
        {kUnset, "dumb", kUnset, kUnset, false, ColorMode::Mono, false},
        {kUnset, "xterm-mono", kUnset, kUnset, false, ColorMode::Mono, false},
        {kUnset, kUnset, kUnset, kUnset, false, ColorMode::Mono, false},
        // The setting wins over everything else; an unknown value is no setting.
        {"truecolor", "xterm-256color", kUnset, "16", false, ColorMode::Ansi16, false},
        {kUnset, "xterm", kUnset, "256", false, ColorMode::Xterm256, false},
        {kUnset, "vt100", "1", "24bit", false, ColorMode::Truecolor, false},
        {kUnset, "xterm", kUnset, "truecolor", false, ColorMode::Truecolor, false},
        {"truecolor", "xterm", kUnset, "mono", true, ColorMode::Mono, false},
        {kUnset, "xterm-256color", kUnset, "lots", false, ColorMode::Xterm256, false},
    };
    for (const auto& c : cases) {
        ColorEnv env;
        env.colorterm = c.colorterm;
        env.term = c.term;
        env.noColor = c.noColor;
        env.forced = c.forced;
        env.paletteAnswered = c.answered;
        // Names the row in any failure.
        SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " COLORTERM=" + (c.colorterm ? c.colorterm : "-") +
                     " VCP58E_COLORS=" + (c.forced ? c.forced : "-") + (c.answered ? " answered" : ""));
        EXPECT_EQ(ChooseColorMode(env), c.mode);
        EXPECT_EQ(PaletteQueryUseful(env), c.askPalette);
    }
}

TEST(Colors, NearestXterm256OfEachVgaColour) {
    // One xterm-256 index per PC colour 0 to 15; EncodeAttr's 256-colour renditions use the same
    // indices, e.g. 0x1F gives 231 on 19.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; pc++) EXPECT_EQ(Xterm256Of(pc), expected[pc]) << pc;
}

// The 16-colour mode under the default palettes of the usual terminals:
// every attribute the program's screens use keeps its text readable, that
// is its two colours never both light or both dark. Lightness is CIELAB
// L* computed from the palettes' RGB values; a pair is readable when the
// two differ by 30 or more.
struct Palette {
    // The sixteen colours indexed by ANSI colour number, as AnsiForegroundOf and AnsiBackgroundOf
    // return them.
    const char* name;
    uint32_t rgb[16];
};

const Palette kPalettes[] = {
    {"xterm",
     {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00,
      0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff}},
    {"VTE Tango",
     {0x2e3436, 0xcc0000, 0x4e9a06, 0xc4a000, 0x3465a4, 0x75507b, 0x06989a, 0xd3d7cf, 0x555753, 0xef2929, 0x8ae234,
      0xfce94f, 0x729fcf, 0xad7fa8, 0x34e2e2, 0xeeeeec}},
    {"GNOME",
     {0x171421, 0xc01c28, 0x26a269, 0xa2734c, 0x12488b, 0xa347ba, 0x2aa1b3, 0xd0cfcc, 0x5e5c64, 0xf66151, 0x33d17a,
      0xe9ad0c, 0x2a7bde, 0xc061cb, 0x33c7de, 0xffffff}},
    {"Konsole",
     {0x000000, 0xb21818, 0x18b218, 0xb26818, 0x1818b2, 0xb218b2, 0x18b2b2, 0xb2b2b2, 0x686868, 0xff5454, 0x54ff54,
      0xffff54, 0x5454ff, 0xff54ff, 0x54ffff, 0xffffff}},
    {"Linux console",
     {0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa, 0x555555, 0xff5555, 0x55ff55,
      0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff}},
};

// Each sRGB channel is linearised, weighted into relative luminance Y, and Y turned into L* by the
// cube-root formula above the 0.008856 threshold and the linear one below it; white gives 116 - 16
// = 100, black 0.
double Lightness(uint32_t rgb) {
    auto linear = [](uint32_t c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double y = 0.2126 * linear(rgb >> 16) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

TEST(Colors, SixteenColourPairsStayReadableInTheUsualPalettes) {
    // The program's colours (the colour scheme's defaults), the hot letter
    // and the selection drawn on each, the shadow, the blinking notice, and
    // the plain grey on black of the shell's screen and the exit.
    const uint8_t scheme[] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4C, 0x4E, 0x7F};
    // The shadow, the shell's screen, the hot letter on black, the
    // monochrome scheme, the field being edited on the main screen and in
    // a window.
    std::set<uint8_t> used = {0x01, 0x07, 0x0E, 0x0F, 0x70, 0x15, 0x75};
    for (uint8_t a : scheme) {
        used.insert(a);
        // The hot letter: yellow, or green (blue on green) where the text
        // is yellow already.
        int hot = (a & 0x0F) != 0x0E ? 0x0E : (a >> 4) == 2 ? 1 : 2;
        used.insert(static_cast<uint8_t>((a & 0xF0) | hot));
        // Bit 7: the blinking form of each scheme colour is checked as well.
        used.insert(static_cast<uint8_t>(a | 0x80));  // blinking
    }
    for (uint8_t attr : used) {
        // Checked in the colours the 16-colour mode actually sends, after any change made for
        // readability.
        int fg = AnsiForegroundOf(attr), bg = AnsiBackgroundOf(attr);
        for (const Palette& p : kPalettes) {
            double gap = std::fabs(Lightness(p.rgb[fg]) - Lightness(p.rgb[bg]));
            EXPECT_GE(gap, 30.0) << "attribute " << std::hex << int(attr) << " (ANSI " << std::dec << fg << " on " << bg
                                 << ") in " << p.name;
        }
    }
    // Where its own colour is readable an attribute keeps it.
    EXPECT_EQ(AnsiForegroundOf(0x1F), 15);
    EXPECT_EQ(AnsiForegroundOf(0x4E), 11);
    EXPECT_EQ(AnsiForegroundOf(0x0E), 11);
    // Black on black stays hidden.
    EXPECT_EQ(AnsiForegroundOf(0x00), 0);
}

// libvterm as the terminal at the other end.
struct VTerminal {
    VTerm* vt;
    VTermScreen* screen;
    // A screen of the program's fixed size, fed UTF-8 as the encoder writes it.
    VTerminal() {
        vt = vterm_new(kScreenRows, kScreenCols);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        // A hard reset, so every cell starts blank with default colours.
        vterm_screen_reset(screen, 1);
    }
    ~VTerminal() { vterm_free(vt); }
    void Feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
    VTermScreenCell At(int col, int row) {
        VTermScreenCell c;
        // VTermPos takes the row first, At the column first.
        vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
        return c;
    }
};

// Compares every shown cell with the frame: the character through Cp437ToUnicode, single width,
// blink from bit 7, and colours as the mode sends them, the 16-colour foreground through
// AnsiForegroundOf since it may differ from the frame's own. Reporting stops after five wrong
// cells so one fault does not flood the output.
void ExpectShows(VTerminal& t, const Frame& f, ColorMode mode) {
    int wrong = 0;
    for (int row = 0; row < kScreenRows && wrong < 5; row++) {
        for (int col = 0; col < kScreenCols && wrong < 5; col++) {
            const Cell& cell = f.cells[row * kScreenCols + col];
            VTermScreenCell v = t.At(col, row);
            // Cells never written hold no character, which counts as a space.
            uint32_t shown = v.chars[0] == 0 ? ' ' : v.chars[0];
            bool ok = shown == Cp437ToUnicode(cell.ch) && v.width == 1 && bool(v.attrs.blink) == bool(cell.attr & 0x80);
            // Only three bits of background, as bit 7 is blink.
            int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
            if (mode == ColorMode::Ansi16) {
                ok = ok && VTERM_COLOR_IS_INDEXED(&v.fg) && VTERM_COLOR_IS_INDEXED(&v.bg) &&
                     v.fg.indexed.idx == AnsiForegroundOf(cell.attr) && v.bg.indexed.idx == AnsiColorOf(bg);
            } else if (mode == ColorMode::Xterm256) {
                ok = ok && VTERM_COLOR_IS_INDEXED(&v.fg) && VTERM_COLOR_IS_INDEXED(&v.bg) &&
                     v.fg.indexed.idx == Xterm256Of(fg) && v.bg.indexed.idx == Xterm256Of(bg);
            } else {
                uint32_t vf = VgaColorOf(fg), vb = VgaColorOf(bg);
                ok = ok && VTERM_COLOR_IS_RGB(&v.fg) && v.fg.rgb.red == (vf >> 16) &&
                     v.fg.rgb.green == ((vf >> 8) & 0xFF) && v.fg.rgb.blue == (vf & 0xFF) &&
                     v.bg.rgb.red == (vb >> 16) && v.bg.rgb.blue == (vb & 0xFF);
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
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Xterm256, ColorMode::Truecolor}) {
        // The fixed seed gives the same frames on every run. Each mode paints a random full frame,
        // then 30 frames each encoded as the difference from the one before with the same pen, so
        // the pen must track what the terminal really received.
        std::mt19937 rng(58);
        static Frame a, b;
        for (Cell& c : a.cells) c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        a.cursorShape = CursorShape::Hidden;
        VTerminal t;
        TermPen pen;
        std::string out;
        // No previous frame, so everything is written.
        EncodeFrame(nullptr, a, mode, pen, out);
        t.Feed(out);
        ExpectShows(t, a, mode);
        for (int round = 0; round < 30; round++) {
            b = a;
            // One to forty random cells change.
            int changes = 1 + static_cast<int>(rng() % 40);
            for (int i = 0; i < changes; i++) {
                Cell& c = b.cells[rng() % kScreenCells];
                if (rng() % 2)
                    c.ch = static_cast<uint8_t>(rng());
                else
                    c.attr = static_cast<uint8_t>(rng());
            }
            // Runs of changes with small gaps between them, as a text makes.
            int row = static_cast<int>(rng() % kScreenRows);
            // Steps of one to four columns leave gaps of zero to three unchanged cells between
            // changes.
            for (int col = 10; col < 40; col += 1 + static_cast<int>(rng() % 4))
                b.cells[row * kScreenCols + col].ch = 'x';
            // One of the shape values 0 to 2, at a random place.
            b.cursorShape = static_cast<CursorShape>(rng() % 3);
            b.cursorCol = static_cast<int>(rng() % kScreenCols);
            b.cursorRow = static_cast<int>(rng() % kScreenRows);
            out.clear();
            EncodeFrame(&a, b, mode, pen, out);
            t.Feed(out);
            ExpectShows(t, b, mode);
            // The place is only checked while the cursor is shown.
            if (b.cursorShape != CursorShape::Hidden) {
                VTermPos pos;
                vterm_state_get_cursorpos(vterm_obtain_state(t.vt), &pos);
                EXPECT_EQ(pos.col, b.cursorCol);
                EXPECT_EQ(pos.row, b.cursorRow);
            }
            // The new frame becomes the base of the next difference.
            a = b;
        }
    }
}

// Blank cells of code 0 in 0x1F, the first and last rows in 0x2F, a clock text on row 23 from
// column 30, and the cursor hidden.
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
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Xterm256, ColorMode::Truecolor}) {
        Frame a = MainScreenLike();
        TermPen pen;
        std::string out;
        EncodeFrame(nullptr, a, mode, pen, out);
        out.clear();
        EncodeFrame(&a, a, mode, pen, out);
        // Nothing differs, so not even a cursor move is sent.
        EXPECT_EQ(out, "");  // nothing changed, nothing written

        // The clock's colon blinks: one cell.
        Frame b = a;
        // Column 45 holds the clock text's character at index 15, the colon.
        b.cells[23 * kScreenCols + 45].ch = ' ';
        EncodeFrame(&a, b, mode, pen, out);
        EXPECT_LT(out.size(), 32u);
        // rfind at position 0 tests that the output begins with the move; 1-based row 24, column
        // 46 is cell 23,45.
        EXPECT_EQ(out.rfind("\x1b[24;46H", 0), 0u) << out;
        EXPECT_EQ(out.back(), ' ');
        // The next second: the same cell back, the pen already right.
        out.clear();
        // The pen still holds 0x1F from the previous call, so only the move and the character are
        // sent.
        EncodeFrame(&b, a, mode, pen, out);
        EXPECT_EQ(out, "\x1b[24;46H:");
    }
}

// Changes at columns 31, 34 and 45 of row 23: the two unchanged cells between the first two are
// rewritten, which is shorter than a move, while the ten before 45 are skipped with a
// cursor-forward by 10. The rendition is sent once, since the pen last held the bottom row's 0x2F.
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
    // From the white on green of the bottom line (black in 16 colours).
    EXPECT_EQ(out, "\x1b[24;32H\x1b[97;44m0122\x1b[10C9");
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
    // A move to 1-based 8;6, then the block shape, then the cursor shown.
    EXPECT_EQ(out, "\x1b[8;6H\x1b[1 q\x1b[?25h");

    Frame c = b;
    c.cursorShape = CursorShape::Normal;
    c.cursorCol = 6;
    out.clear();
    EncodeFrame(&b, c, ColorMode::Ansi16, pen, out);
    // One column to the right needs only CSI C; then the normal shape and the cursor shown again.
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
    // Resets the rendition and cursor shape, shows the cursor, pops the kitty keyboard mode and
    // leaves the alternate screen; the pop is written only when the argument is true.
    EXPECT_EQ(out, "\x1b[0m\x1b[0 q\x1b[?25h\x1b[<u\x1b[?1049l");
    out.clear();
    EncodeLeaveScreen(false, out);
    EXPECT_EQ(out.find("\x1b[<u"), std::string::npos);
}

}  // namespace

namespace {

TEST(SmallNotice, WrapsAtWordBoundariesAndIsCentred) {
    using Lines = std::vector<std::string>;
    // Lines wrap at spaces to at most cols characters.
    EXPECT_EQ(SmallNoticeLines(55, 15),
              (Lines{"VCP-58E needs a terminal of 80 x 25 or more; this one", "is 55 x 15. Please enlarge it."}));
    EXPECT_EQ(SmallNoticeLines(27, 10),
              (Lines{"VCP-58E needs a terminal of", "80 x 25 or more; this one", "is 27 x 10. Please enlarge", "it."}));
    // A word wider than the terminal is cut; rows beyond the terminal's go.
    EXPECT_EQ(SmallNoticeLines(5, 2), (Lines{"VCP-5", "8E"}));
    // For each size every line fits the width and neither starts nor ends with a space.
    for (auto [cols, rows] : {std::pair{55, 15}, std::pair{27, 10}, std::pair{79, 24}}) {
        for (const std::string& line : SmallNoticeLines(cols, rows)) {
            EXPECT_LE(static_cast<int>(line.size()), cols);
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.back(), ' ');
        }
    }
    // Centred on the terminal: two lines of 55 x 15 from row 7, column 2.
    std::string out;
    // Centring for 55 x 15: two lines give row (15 - 2) / 2 = 6, 1-based 7; the first line has 53
    // characters, so column (55 - 53) / 2 = 1, 1-based 2; the second has 30, so column 12, 1-based
    // 13.
    EncodeSmallNotice(55, 15, out);
    EXPECT_NE(out.find("\x1b[7;2HVCP-58E needs"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[8;13His 55 x 15."), std::string::npos) << out;
}

}  // namespace
