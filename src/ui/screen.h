// Screen slots: numbered full-screen buffers in which every window is
// composed before it is shown in one copy, the drawing operations on them,
// the two direct writes onto the visible screen, and the cursor.
#pragma once

#include <cstdint>

#include "core/settings.h"  // the colour roles
#include "platform/host.h"

constexpr int kSlotCount = 121;  // levels 0..120


// Frame characters (code page 437).
namespace frame {
constexpr char kDoubleTop[] = "\xC9\xCD\xBB";
constexpr char kDoubleSide[] = "\xBA \xBA";
constexpr char kDoubleBottom[] = "\xC8\xCD\xBC";
constexpr char kDoubleSeparator[] = "\xC7\xC4\xB6";  // single line inside a double frame
}  // namespace frame

// Slot management.
void SaveScreen(int level);
void ShowScreen(int level);
void DiscardScreen(int level);
void CopyScreen(int dst, int src);
void ReleaseAllScreens();
bool SlotOccupied(int level);
// The cells of an occupied slot (nullptr when empty), for tests and the
// few screens that read back what they drew.
const Cell* SlotCells(int level);

// Drawing into a slot.
void FillChars(int level, uint8_t ch);
void FillAttrs(int level, uint8_t attr);
void PutHotLetter(int level, int col, int row, uint8_t attr, char ch);
const char* PutText(int level, int col, int row, const char* text);
const char* PutTextAttr(int level, int col, int row, uint8_t attr, const char* text);
const char* PutTextField(int level, int col, int row, int width, const char* text);
void FillAttrRun(int level, int col, int row, uint8_t attr, int count);
void DrawEdgeRow(int level, int col, int row, int width, const char* three);
void DrawEdgeRowAttr(int level, int col, int row, uint8_t attr, int width, const char* three);
void DrawScreenFrame(int level, int top, int bottom);
void DrawShadow(int level, int col, int row, int width, int height);
void ScrollUpLine(int level, int left, int top, int right, int bottom, const char* text);
void ScrollDownLine(int level, int left, int top, int right, int bottom, const char* text);

// A standard double-line window: frame rows, interior cleared in attr, shadow.
void DrawWindow(int level, int col, int row, int width, int height, uint8_t attr);

// Direct writes onto the visible screen.
void PutTextDirect(int col, int row, const char* text);
void FillCharsDirect(int col, int row, uint8_t ch, int count);

// Console output at the cursor, as the DOS console writes it (characters
// only, the cursor moves on).
void ConsoleWrite(const char* text);

// out holds width + 1 bytes.
void CenterText(const char* text, char* out, int width);

// Cursor and adapter.
void SetCursor(int col, int row);
void HideCursor();
void ShowBlockCursor();
void SaveCursorShape();
void RestoreCursorShape();
void DetectMonochrome();
