// Message boxes, the error box with its fixed texts, and the two-button
// dialogs Ok/Cancel and Retry/Cancel; the beep.
#pragma once

#include <cstdint>

void Beep(int count);
void NoticeBox(const char* line1, const char* line2);
void MessageBox(const char* line1, const char* line2);
// kind 0: text ends with "Press any key."; 1: that line is added below;
// 3: "Model name mismatch" above and "Press any key." below; 4: "There is no
// COM2 port." above and "Press any key." below.
void ErrorBox(const char* text, int kind);
void PathErrorBox(const char* path);
int ConfirmBox(int level, uint8_t attr, const char* line1, const char* line2, int sel);
int RetryBox(int level, uint8_t attr, const char* line1, const char* line2);

// Fixed error texts.
void ErrFileNotFound();
void ErrDiskFull();
void ShowDiskError(int code);
void ErrHelpFileNotFound();
void ErrInvalidData();
void ErrNoCom2();
void ErrSelectFrequency();
