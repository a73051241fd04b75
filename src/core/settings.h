// The user's settings and the setup file "VCP58E.BK" that keeps them
// between runs: colours, display mode, communication port, data and help
// paths.
#pragma once

#include <cstdint>

// Colour roles (PC text attributes).
extern uint8_t colDisplayBack;
extern uint8_t colInputData;
extern uint8_t colHighlight;
extern uint8_t colBorderInfo;
extern uint8_t colMenu;
extern uint8_t colError;
extern uint8_t colWarning;
extern uint8_t colWindow;
extern uint8_t colHelp;
extern uint8_t colHotLetter;
extern uint8_t colShadow;

extern uint8_t monoDisplay;  // the display adapter is monochrome

constexpr int kSetupFileSize = 80;
extern const char kSetupFileName[];  // "VCP58E.BK"

extern uint8_t colorRecord[10];
extern uint8_t displayMode;  // 0 Color, 1 Black & White
extern uint8_t comPort;      // 0 COM1, 1 COM2
extern char dataPath[30];
extern char helpPath[30];

// Takes the settings from the setup file; the disk error that met the read
// (0 none, the defaults then stay) is for the caller to report.
int ReadSetupFile();
// Writes the record; the disk error it met (0 none) is for the caller to
// report.
int WriteSetupFile();
void SetColorDefaults();
void SetMonoColors();
void ApplyColorRecord();
void StoreColorRecord();
bool Com2Present();
