// The Key Assignment and Optional Feature windows of the Edit menu, and the
// step rule shared with the channel editor.
#pragma once

#include <cstdint>

extern uint8_t featureRow;  // 0..4, kept between openings

// A value equal to emptyMarker first becomes replacement; then Space/F2
// (lastKey 2) steps up with wrap from maximum to minimum, Shift+Space/F2
// (lastKey -12) steps down with wrap; any other key leaves it.
int StepCyclic(int value, int maximum, int minimum, int replacement, int emptyMarker);

void EditKeyAssignment();
void EditOptionalFeatures();
