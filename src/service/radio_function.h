// The radio function window: the model ("Radio Type 1"), the "Radio Type 2"
// characters of the model ID, and the Low key, IF frequency and
// Self-Program option bits. A service screen of the Program menu ("vexil").
#pragma once

#include <cstdint>

// The selected item, kept between openings: 0 Radio Type 1, 1 Radio Type 2,
// 2 Low key, 3 IF Frequency, 4 Self-Program.
extern uint8_t functionRow;

// The window, until Esc or Alt; it stays open while Radio Type 2 holds
// neither a digit nor a capital letter (unless the exit was confirmed).
void EditRadioFunction();
