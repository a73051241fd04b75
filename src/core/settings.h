// The user's settings and the setup file "VCP58E.BK" that keeps them
// between runs: colours, display mode, communication port, data and help
// paths.
#pragma once

#include <cstdint>

constexpr int kSetupFileSize = 80;
extern const char kSetupFileName[];  // "VCP58E.BK"

extern uint8_t colorRecord[10];
extern uint8_t displayMode;  // 0 Color, 1 Black & White
extern uint8_t comPort;      // 0 COM1, 1 COM2
extern char dataPath[30];
extern char helpPath[30];

void ReadSetupFile();
void WriteSetupFile();
void SetColorDefaults();
void SetMonoColors();
void ApplyColorRecord();
void StoreColorRecord();
bool Com2Present();
