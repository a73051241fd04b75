// The one-line field editor used for every typed value.
#pragma once

#include <cstdint>

// FieldType values.
constexpr int kFieldSmallNumber = 0;  // digits, space; a point starts editing
constexpr int kFieldNumber = 1;       // digits, space, one point
constexpr int kFieldUpperAlnum = 2;   // digits, space, capital letters
constexpr int kFieldFileName = 4;     // DOS file name without extension
constexpr int kFieldPath = 5;         // drive and path
constexpr int kFieldCode = 6;         // QT tone or DQT code

int EditField(int col, int row, uint8_t attr, int width, int type, char* text);
