// Tuning mode: the radio's seven tuning values adjusted live on a 0..255
// scale, each step sent to the radio at once. Opened from the test mode.
#pragma once

#include <cstdint>

extern uint8_t tuneBefore[7];  // the values when the adjustment window opened
extern uint8_t tuneLast;       // the item's byte before the last change

void RunTuningMode();
void AdjustTuningItem(int item);
// Each returns 1 on a connection failure.
int SendTuningSequence();
int SendItemSelection(int item);
int SendTuningValue(int item);
int SendItemEnd(int item);
