// Start-up, the top-level loop and the exit sequence, and the few services
// the whole program shares: the disk error code, the speaker tone, the help
// buffer, the number texts and the clock in the bottom frame line.
#pragma once

#include <cstdint>

extern uint8_t memoryMapMode;  // "hexvue" on the command line
extern uint8_t factoryMode;    // "vexil" on the command line
extern uint8_t exitRequested;
extern char currentFileName[15];
extern char helpFileName[15];
extern uint8_t diskErrorCode;  // 0 none, 1 write protect, 2 not ready, 3 other
extern uint8_t* helpBuffer;
extern uint8_t helpBufferMissing;
extern char numberTexts[129][4];
extern uint8_t clockSecond;
extern uint16_t toneDivisor;  // what the speaker's tone generator was given

constexpr int kHelpBufferSize = 64000;

// Runs the whole program: start-up, the top-level loop, the exit sequence.
void RunProgram(int argc, char** argv);

// The parts of the run, for tests and for the program itself.
void StartUp(int argc, char** argv);
void ShowBanner();
void PrepareMainScreen();
void RunTopLevelLoop();
void ExitProgram();

void ExamineCommandLine(int argc, char** argv);
void SetToneFrequency(int hz);
void AllocHelpBuffer();
void FreeHelpBuffer();
void ShowClock(int mode);
void BuildNumberTexts();

// A disk operation met an error of this kind (1 write protect, 2 not
// ready, 3 other); an earlier error that was not cleared stays.
void RecordDiskError(uint8_t kind);
