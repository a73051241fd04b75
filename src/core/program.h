// What the whole program shares: the command-line modes, the exit request,
// the current file name, the disk error code, the speaker tone, the help
// buffer and the number texts. Start-up and the top-level loop that set
// them up are in app/program.h.
#pragma once

#include <cstdint>

extern uint8_t memoryMapMode;  // "hexvue" on the command line
extern uint8_t factoryMode;    // "vexil" on the command line
extern uint8_t exitRequested;
extern char currentFileName[15];
extern char dataFileExt[5];  // ".U1T", set at start-up
extern char helpFileName[15];
extern uint8_t diskErrorCode;  // 0 none, 1 write protect, 2 not ready, 3 other
extern uint8_t* helpBuffer;
extern uint8_t helpBufferMissing;
extern char numberTexts[129][4];
extern uint16_t toneDivisor;  // what the speaker's tone generator was given

constexpr int kHelpBufferSize = 64000;

void SetToneFrequency(int hz);
void AllocHelpBuffer();
void FreeHelpBuffer();
void BuildNumberTexts();

// A disk operation met an error of this kind (1 write protect, 2 not
// ready, 3 other); an earlier error that was not cleared stays.
void RecordDiskError(uint8_t kind);

// Cuts name at its first point within the first nine characters; name
// holds size bytes.
void CutExtension(char* name, int size);
// Cuts name at its first point within the first nine characters and
// appends dataFileExt; name holds size bytes.
void ReplaceFileExtension(char* name, int size);
