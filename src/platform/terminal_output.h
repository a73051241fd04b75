// Turning the PC's 80 x 25 text screen into terminal output: pure functions
// from cell images to bytes, so that every byte the terminal gets can be
// checked in a table of cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

// How PC attributes become terminal colours.
enum class ColorMode : uint8_t {
    Truecolor,  // the VGA palette as 24-bit colours
    Xterm256,   // the nearest colours of the xterm 256-colour palette
    Ansi16,     // the 16 ANSI colours, PC order mapped onto ANSI order, the
                // foreground chosen to stay readable in the usual palettes
    Mono,       // a terminal without colours: bright, underline, reverse as
                // the monochrome adapter shows them
};

// One picture of the screen: the visible cells and the cursor.
struct Frame {
    Cell cells[kScreenCells];
    int cursorCol;
    int cursorRow;
    CursorShape cursorShape;
};

// What the encoder knows of the terminal besides its cells: the attribute
// of the graphic rendition in force (-1 unknown or the terminal's default)
// and where the terminal's cursor stands (-1 unknown, for instance after a
// write into the last column).
struct TermPen {
    int attr = -1;
    int col = -1;
    int row = -1;
};

// What the colour mode is chosen from: the environment (null pointers mean
// unset) and whether the terminal answered the palette query.
struct ColorEnv {
    const char* colorterm = nullptr;
    const char* term = nullptr;
    const char* noColor = nullptr;
    const char* forced = nullptr;  // VCP58E_COLORS: 24bit, 256, 16 or mono
    bool paletteAnswered = false;
};

// The colour mode: VCP58E_COLORS when it names a mode; else none where
// NO_COLOR is set (not empty) or the terminal has no colours; truecolor
// where COLORTERM says truecolor or 24bit (or TERM ends in -direct); 256
// colours where TERM names them or the terminal answered the palette
// query; else the 16 ANSI colours.
ColorMode ChooseColorMode(const ColorEnv& env);

// True when asking the terminal for its palette could still raise the
// mode (it would be 16 colours without an answer, and nothing forced it).
bool PaletteQueryUseful(const ColorEnv& env);

// False for the terminal types known to have no colours (dumb, vt100 and
// the like, the "-m" and "-mono" variants).
bool TermHasColors(const char* term);

// ANSI colour number (0..7) of a PC colour (0..7): brown stays yellow's dark
// form, blue and red swap places, and so on.
int AnsiColorOf(int pcColor);
// The VGA palette entry of a PC colour (0..15) as 0xRRGGBB.
uint32_t VgaColorOf(int pcColor);
// The xterm 256-colour palette entry (16..255, the fixed part) nearest to
// a PC colour's VGA colour.
int Xterm256Of(int pcColor);
// The ANSI colours (0..15, 8..15 the bright ones) an attribute gets in the
// 16-colour mode: the background is the PC colour's ANSI colour; the
// foreground is its own ANSI colour where that stays readable on the
// background in the usual default palettes (xterm, VTE, Konsole, the Linux
// console), else the nearest one that does.
int AnsiForegroundOf(uint8_t attr);
int AnsiBackgroundOf(uint8_t attr);

// Appends the graphic rendition that changes the terminal from attribute
// pen.attr to attr (the whole rendition when pen.attr is -1) and sets
// pen.attr.
void EncodeAttr(uint8_t attr, ColorMode mode, TermPen& pen, std::string& out);

// Appends the bytes that turn a terminal showing `old` into one showing
// `next`: only changed cells are written. With old null the terminal's
// contents are unknown: it is cleared and every cell written. The cursor
// is left at next's position with its shape when it is visible.
void EncodeFrame(const Frame* old, const Frame& next, ColorMode mode, TermPen& pen, std::string& out);

// The cursor's shape and visibility (DECSCUSR, DECTCEM).
void EncodeCursorShape(CursorShape shape, std::string& out);

// The notice shown while the terminal is smaller than 80 x 25, wrapped
// at word boundaries and centred in the terminal's cols x rows.
void EncodeSmallNotice(int cols, int rows, std::string& out);
// The lines of that notice for a terminal of cols x rows.
std::vector<std::string> SmallNoticeLines(int cols, int rows);

// Asks the terminal to become 80 x 25 (xterm's window operation).
extern const char kResizeRequest[];

// Taking the terminal over (alternate screen) and giving it back (main
// screen, the terminal's default rendition, cursor shape and visibility;
// the kitty keyboard flags popped when they were pushed).
void EncodeEnterScreen(std::string& out);
void EncodeLeaveScreen(bool popKittyFlags, std::string& out);
