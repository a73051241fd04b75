// The main screen: the table of the radio's 4 channels with their
// frequency, QT/DQT select number and 9 QT/DQT codes.
#pragma once

#include <cstdint>

extern uint8_t curChannel;      // 0..3
extern uint8_t curColumn;       // 0 Frequency, 1 Select No, 2..10 code No.1..No.9
extern uint8_t savedCursor[2];  // channel and column when the editor was left
extern uint8_t editorModel;     // modelIndex at the last entry of the editor

// Runs the main screen until Alt is pressed alone or the exit is confirmed.
void RunChannelEditor();
// Row 0 of the base screen: the titles of the menu bar, not yet opened.
void DrawMenuBar(int level);
// Rows 1..23 of the main screen, the channel numbers and the key help.
void DrawMainFrame(int level);
// The table headings and channel rows of the base screen, after new data.
void RedrawTableHeadings();
// File name, menu bar row, key help of the current cell and model text.
void DrawMainStatus(int level);
// The cells of all 4 channels: into slot 10 and shown, or into a slot.
void RedrawChannelRows();
void RedrawChannelRowsInto(int level);
// The select cell of curChannel, or the whole row blank without frequency.
void RedrawSelectCell();
