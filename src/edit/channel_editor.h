// The main screen: the table of the radio's 4 channels with their
// frequency, QT/DQT select number and 9 QT/DQT codes.
#pragma once

#include <cstdint>

extern uint8_t curChannel;      // 0..3
extern uint8_t curColumn;       // 0 Frequency, 1 Select No, 2..10 code No.1..No.9
extern uint8_t savedCursor[2];  // channel and column when the editor was left
extern uint8_t editorModel;     // modelIndex at the last entry of the editor

void RunChannelEditor();
void DrawMainFrame(int level);
void DrawMainStatus(int level);
