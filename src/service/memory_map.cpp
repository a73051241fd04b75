/*
 * Shows the packed radio image as a hex table and lets single bytes be overwritten. RunMemoryMap
 * stores the working copies and packs them into RadioImage. It draws the frame and the 16 rows,
 * then loops: it shows the cursor offset, lets EditMemoryByte handle one byte, and moves the
 * cursor by the key that ended it. EditMemoryByte keeps a pending value and writes it to
 * RadioImage only on Enter. Esc or Alt unpacks RadioImage back into the working copies. lastKey
 * and lastChar carry the key from ReadKey to the calling code.
 */
#include "service/memory_map.h"

#include <cstdio>

#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Screen slot used by every save, draw and show in this file.
constexpr int kMapLevel = 57;
constexpr int kLeft = 10;
constexpr int kTop = 1;
constexpr int kWidth = 59;
constexpr int kHeight = 22;
constexpr int kBottomDataRow = 21;  // offsets 0x00..0x0F; 0xF0..0xFF are on row 6
constexpr int kRowTextCol = 12;
constexpr int kRowTextWidth = 53;
constexpr int kFirstByteCol = 18;
constexpr int kInnerLeft = 16;
constexpr int kInnerRight = 66;
constexpr int kBytesPerRow = 16;
constexpr int kLastOffset = kImageSize - 1;
// First offset of the top screen row, 256 - 16 = 0xF0 when the image is 256 bytes.
constexpr int kTopRowStart = kImageSize - kBytesPerRow;

// Offset 0x23 sits at column 18 + 3 * 3 = 27, on row 21 - 2 = 19: low offsets are at the bottom.
int ByteCol(int offset) { return kFirstByteCol + 3 * (offset % kBytesPerRow); }
int ByteRow(int offset) { return kBottomDataRow - offset / kBytesPerRow; }

void ShowByte(int offset, uint8_t attr, uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    SaveScreen(kMapLevel);
    PutTextAttr(kMapLevel, ByteCol(offset), ByteRow(offset), attr, text);
    ShowScreen(kMapLevel);
}

void ShowCursorOffset(int offset) {
    char text[8];
    // " [FF]" is 5 characters plus the terminator, so 8 bytes leave room.
    std::snprintf(text, sizeof text, " [%02X]", offset);
    SaveScreen(kMapLevel);
    PutText(kMapLevel, kLeft + 1, kTop + 3, text);
    ShowScreen(kMapLevel);
}

// Keys that leave the byte without storing it; Enter is checked before this and stores.
bool EndsByte(int16_t key) {
    switch (key) {
        case KeyEsc:
        case KeyAlt:
        case KeyUp:
        case KeyDown:
        case KeyLeft:
        case KeyRight:
        case KeyPgUp:
        case KeyPgDn:
        case KeyHome:
        case KeyEnd: return true;
        default: return false;
    }
}

// The value of a hex digit key (letters arrive upper-cased), or -1.
int HexDigit(uint16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up is one row higher on the screen, which is 16 offsets further on.
int MoveCursor(int cursor, int16_t key) {
    switch (key) {
        case KeyEnter:
        // Enter advances like Right; the last offset stays put instead of wrapping.
        case KeyRight: return cursor < kLastOffset ? cursor + 1 : cursor;
        case KeyLeft: return cursor > 0 ? cursor - 1 : cursor;
        // 0x25 goes to 0x35; anything on the top row (0xF0 and up) stays.
        case KeyUp: return cursor < kTopRowStart ? cursor + kBytesPerRow : cursor;
        case KeyDown: return cursor >= kBytesPerRow ? cursor - kBytesPerRow : cursor;
        // Jumps to the top row in the same column: 0x25 becomes 0xF5.
        case KeyPgUp: return cursor < kTopRowStart ? kTopRowStart + cursor % kBytesPerRow : cursor;
        case KeyPgDn: return cursor % kBytesPerRow;
        case KeyHome: return 0;
        case KeyEnd: return kLastOffset;
        default: return cursor;
    }
}

}  // namespace

void DrawMemoryMapFrame(int level) {
    DrawWindow(level, kLeft, kTop, kWidth, kHeight, colWindow);
    PutText(level, 33, kTop + 1, "Memory Map");
    DrawEdgeRowAttr(level, kLeft, kTop + 2, colWindow, kWidth, frame::kDoubleSeparator);
    PutText(level, kFirstByteCol, kTop + 3, "_0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F");
    // The inner frame's top joins the window's right side.
    DrawEdgeRow(level, kInnerLeft, kTop + 4, kInnerRight - kInnerLeft + 1, "\xDA\xC4\xC2");
    PutText(level, kInnerRight + 1, kTop + 4, "\xC4\xB6");
    // Side bars of the inner frame on rows 6 to 21, the 16 data rows.
    for (int row = kTop + 5; row <= kBottomDataRow; row++) {
        PutText(level, kInnerLeft, row, "\xB3");
        PutText(level, kInnerRight, row, "\xB3");
    }
    // The inner frame's sides end on the window's bottom edge, row 22.
    PutText(level, kInnerLeft, kTop + kHeight - 1, "\xCF");
    PutText(level, kInnerRight, kTop + kHeight - 1, "\xCF");
    DrawKeyHelp(level, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
}

void DrawMemoryMapRows(int level) {
    // Row r holds offsets r*16 to r*16+15 on screen row 21 - r: r = 0 on row 21, r = 15 on row 6.
    for (int r = 0; r < kImageSize / kBytesPerRow; r++) {
        // The prefix " 0_ " and the bar take 5 characters, 16 bytes take 3 each: 53 =
        // kRowTextWidth, plus the terminator.
        char line[kRowTextWidth + 1];
        int n = std::snprintf(line, sizeof line, " %X_ \xB3", r);
        for (int i = 0; i < kBytesPerRow; i++) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02X",
                               RadioImage[r * kBytesPerRow + i]);
        }
        PutTextField(level, kRowTextCol, kBottomDataRow - r, kRowTextWidth, line);
    }
}

void EditMemoryByte(int offset) {
    // Typing changes only this copy; RadioImage changes only on Enter.
    uint8_t pending = RadioImage[offset];
    for (;;) {
        ShowByte(offset, colInputData, pending);
        ReadKey();
        if (lastKey == KeyEnter) {
            RadioImage[offset] = pending;
            break;
        }
        if (EndsByte(lastKey)) break;
        // Digits shift in from the right; two of them replace the value.
        const int digit = lastKey == KeyHandled ? -1 : HexDigit(lastChar);
        if (digit >= 0) pending = static_cast<uint8_t>(pending * 16 + digit);
    }
    // Redraws with the stored value in the window colour, so an unconfirmed pending value
    // disappears.
    ShowByte(offset, colWindow, RadioImage[offset]);
}

void RunMemoryMap() {
    // The map shows the image as it goes to a file or to the radio, with the
    // model ID as it stands.
    StoreWorkImage();
    ConvertImageLayout(LayoutPackKeepId);
    SaveScreen(kMapLevel);
    DrawMemoryMapFrame(kMapLevel);
    DrawMemoryMapRows(kMapLevel);
    ShowScreen(kMapLevel);
    // The cursor starts at offset 0 on every opening.
    int cursor = 0;
    for (;;) {
        ShowCursorOffset(cursor);
        helpContext = 13;
        helpItem = 1000;
        EditMemoryByte(cursor);
        if (lastKey == KeyEsc || lastKey == KeyAlt) {
            // Byte 0xFF stays in RadioImage alone; everything else reaches
            // the working copies.
            ConvertImageLayout(LayoutUnpack);
            LoadWorkImage();
            RedrawChannelRowsInto(0);
            return;
        }
        // Enter has already stored the byte here and advances one offset like Right.
        cursor = MoveCursor(cursor, lastKey);
    }
}
