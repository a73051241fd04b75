// Test mode: the radio, identified as the one whose data is on the PC, is
// switched into its test mode and driven live on a test channel with a QT
// tone, its transmitter switched on and off.
#pragma once

#include <cstdint>

extern uint8_t testEntry;        // frequency-table entry last sent, 0-based
extern uint8_t testTone;         // QtToneTable index last entered
extern uint8_t testToneCode[2];  // the tone as sent with 'S'
extern int16_t shownEntry;       // entry shown while the cursor is on its field
extern int16_t shownTone;        // tone shown while the cursor is on its field
extern uint8_t txOn;             // 1 while the radio was last told to transmit
extern uint8_t testField;        // 2 Freq. Table No., 1 Signalling
extern uint8_t entryCount;       // 9, or 3 for older-type data
extern uint8_t tuningAbort;      // the tuning mode was cancelled after a failure

// Index 0 is "None", then the 39 QT tones in hertz.
extern const double QtToneTable[40];

void RunTestMode();
// 0 a usable entry exists, 1 no connection, 2 no usable entry.
int CheckTestFrequencies();
// Reads the tuning values, sends the entry word and the mode keys; 0 or 1.
int EnterTestMode();
void DrawTestWindow();
// The test window's TX mark, into a slot.
void DrawTxMark(int level);
// One command and the radio's ACK: 0, or 1 on a time-out or another byte.
int SendTestCommand(const uint8_t* bytes, int count);
// While the radio may be transmitting, a killed program still sends it the
// commands that stop it (first, when given, then the test channel and
// transmit off); test mode arms them and disarms them when it ends.
void ArmTransmitterStop(const uint8_t* first, int count);
// testToneCode for a tone in hertz (0 = None).
void SetTestToneCode(double tone);
