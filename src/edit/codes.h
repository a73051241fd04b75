// Frequencies and QT/DQT codes between their stored form in WorkImage and
// the texts the user sees and types: the frequency table's BCD fields with
// their channel steps and band limits, the channels' code words, and the
// fixed vocabulary the QT/DQT list offers.
#pragma once

#include <cstdint>

// "461.26250": three MHz digits, a point, five digits, NUL.
constexpr int kFreqTextSize = 10;
// "D023N", " 94.8" or 5 blanks, NUL. ParseCode may append an 'N' to a
// 4-character text, so a code text buffer holds this many bytes too.
constexpr int kCodeTextSize = 6;

// Step modes of StoreFrequencyText.
constexpr int kStepNearest = 0;  // a typed frequency: nearest 5 kHz or 6.25 kHz grid
constexpr int kStepOwn = 1;      // a re-stepped entry: down onto the entry's own step

constexpr int kQtToneCount = 39;
constexpr int kCodeListRows = 83;

// The 39 QT tones as right-aligned 5-character texts, then blank rows up to
// the length of the DQT list.
extern const char QtToneList[kCodeListRows][kCodeTextSize];
// The 83 DQT codes, three octal digits in bits 8..11, 4..7 and 0..3 (023 is
// 0x023); the code word is 0x8000 plus 0x4000 when inverted.
extern const uint16_t DqtCodeList[kCodeListRows];

// Writes entry 0..8 of the frequency table as 9 characters and NUL into out
// (kFreqTextSize bytes); an entry of four 0xFF bytes gives 9 blanks.
void FormatFrequency(int entry, char* out);

// The same for four BCD bytes, lowest digits first, as the table keeps them.
void FormatFrequencyBytes(const uint8_t* bcd, char* out);

// Stores a typed frequency in MHz into entry 0..8 with its step code.
// Returns 0 when stored or when an empty text or 0 cleared the entry, -1
// when refused (a blank among the first 9 characters, or a frequency from
// 10 MHz up to below 1000 MHz cannot be made of it); a refused text changes
// nothing. Step mode kStepOwn rounds down onto the entry's step; an entry
// without a valid step code (0xFF, or 4..254 from foreign data) takes
// 5.00 kHz.
int StoreFrequencyText(int entry, const char* text, int stepMode);

// Pulls a typed frequency into the band of bandInfo when it lies outside
// the model's range (one beep), and rewrites text (kFreqTextSize bytes) as
// "%8.4f". A value too long for the text is cut at 9 characters; such a
// value is 1000 MHz or more, and StoreFrequencyText refuses it either way.
void ClampToBand(char* text);

// Converts a typed QT/DQT text into code k (0..8) of channel c. Returns 0
// (an empty text stores "no code"), or without changing the code -1 (no
// number and no 'D'), -2 (a DQT digit that is not 0..7) or -3 (the fifth
// character is neither 'N' nor 'I'). A 4-character DQT text gets an 'N'
// appended, so text holds kCodeTextSize bytes. A QT tone below 67.0 or above
// 250.3 beeps once and is stored as that limit.
int ParseCode(int channel, int code, char* text);

// The conversion of ParseCode without storing: the code word of a typed
// text, with the same results; *clamped tells that a QT tone was pulled
// to its limit (ParseCode beeps then). An empty text gives kNoCode.
int ParseCodeText(char* text, uint16_t* word, bool* clamped);

// Writes code k of channel c as 5 characters and NUL (kCodeTextSize bytes);
// blanks for a channel without frequency or an empty code.
void FormatCode(int channel, int code, char* out);
// The same for a bare code word, without the channel check.
void FormatCodeWord(uint16_t word, char* out);

// "5.00k", "6.25k", "10.0k", "12.5k" for step codes 0..3, 5 blanks otherwise.
const char* StepText(int step);
