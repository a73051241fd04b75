// The RF frequency table: the 9 frequencies, each with its channel step,
// that the channels of the main screen choose from. A service screen of the
// Program menu ("vexil").
#pragma once

#include <cstdint>

// The cursor, kept between openings. tableCol: 0 frequency and 1 step of the
// left half (entries 1..5), 2 frequency and 3 step of the right half
// (entries 6..9); tableRow 0..4 on the left, 0..3 on the right.
extern uint8_t tableCol;
extern uint8_t tableRow;
// The step code shown in the cursor entry's step cell; Space/F2 change it,
// only Enter writes it to the entry.
extern uint8_t pendingStep;

// The window, until Esc or Alt.
void EditFrequencyTable();

// Stores a frequency typed into entry 0..8. text holds kFreqTextSize bytes
// (it is rewritten in place); typedLength is what the field editor
// reported. An emptied field or 8 blanks clear the entry. Returns 0 when
// done, 1 when the text had a blank inside and was refused with a message.
int StoreTypedFrequency(char* text, int typedLength, int entry);

// Writes pendingStep into the entry's step and puts its frequency on that
// grid, rounding down.
void ApplyStep(int entry);

// Every channel whose frequency entry is empty loses its frequency and
// select number.
void ClearOrphanChannels();
