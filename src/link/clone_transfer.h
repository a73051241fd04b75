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

// Transfer directions, which are also IdentifyRadio's modes for them.
constexpr int kTransferRead = 0;
constexpr int kTransferWrite = 1;
// IdentifyRadio's mode for the test mode.
constexpr int kIdentifyTestMode = 5;

// kTransferRead reads the radio, kTransferWrite writes it; lastKey is
// KeyEsc after success.
void RunCloneTransfer(int direction);
// mode kTransferRead, kTransferWrite or kIdentifyTestMode.
int IdentifyRadio(int mode);
// One block read exchange into RadioImage at address; 0 or 1 (no connection).
int ReadRadioBlock(int address);
int ReadRadioBlocks();
int WriteRadioBlocks();
void ShowTransferProgress(int total, int done);

// The exchange of a transfer without its screens, which the screens and the
// command line share. Progress comes as (total, done) after each block, as
// ShowTransferProgress takes it; nullptr for none.
using TransferProgress = void (*)(int total, int done);
// Opens the link and takes the radio's ID into radioId, waking the radio
// with "PROGRAM" when it does not answer STX. kIdAccepted or kIdNoConnection.
int ExchangeIdentification();
// The ACK that follows an identification: ACK out, one byte back.
// kIdAccepted or kIdNoConnection.
int AcknowledgeIdentification();
// The model rules on an ID in the radio's order: a radio without a model
// ("P9999" or five 0xFF); a model code a read takes; a write goes ahead
// without a question (radioId against imageId).
bool RadioWithoutModel(const uint8_t* id);
bool RadioModelReadable(const uint8_t* id);
bool RadioFitsImage();
// The 32 blocks of the radio into RadioImage, or the 30 blocks of
// RadioImage (bytes 0x00..0xEF) into the radio. 0, or 1 with the address of
// the block that failed in *failedAddress (when not nullptr).
int ReadImageBlocks(TransferProgress progress, int* failedAddress);
int WriteImageBlocks(TransferProgress progress, int* failedAddress);
// kind 0 "Model type is wrong.", 1 "Model type is none."
void ModelWarningBox(int kind);
