// Read from radio and Write to radio: the radio is woken and identified,
// then its memory moves in acknowledged blocks of 8 bytes while a progress
// window counts them.
#pragma once

#include <cstdint>

// IdentifyRadio results.
constexpr int kIdAccepted = 0;
constexpr int kIdNoConnection = 1;
constexpr int kIdWrongType = 2;  // read: a model code this program does not read
constexpr int kIdMismatch = 3;   // test mode: the radio is not the one of the data
constexpr int kIdStopped = 6;    // a warning ended it; nothing more to show

extern uint8_t radioId[8];  // the identification the radio sent
extern uint8_t imageId[8];  // the model ID of the data, in the radio's order

// direction 0 reads the radio, 1 writes it; lastKey is KeyEsc after success.
void RunCloneTransfer(int direction);
// mode 0 read, 1 write, 5 test mode.
int IdentifyRadio(int mode);
// One block read exchange into RadioImage at address; 0 or 1 (no connection).
int ReadRadioBlock(int address);
int ReadRadioBlocks();
int WriteRadioBlocks();
void ShowTransferProgress(int total, int done);
// kind 0 "Model type is wrong.", 1 "Model type is none."
void ModelWarningBox(int kind);
