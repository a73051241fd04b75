// The radio's 256-byte memory image and the two working copies the editors
// change. The image is what the radio holds and what a data file stores,
// byte for byte.
#pragma once

#include <cstdint>

constexpr int kImageSize = 256;
constexpr int kWorkSize = 0xF0;  // image bytes 0x00..0xEF
constexpr int kTuningSize = 15;  // image bytes 0xF0..0xFE
constexpr int kChannels = 4;
constexpr int kFreqEntries = 9;
constexpr int kCodesPerChannel = 9;

// Image offsets (c = channel 0..3, i = frequency entry 0..8, k = code 0..8).
constexpr int kChFreqNo = 0x00;      // + 2c
constexpr int kChCodeSelect = 0x01;  // + 2c
constexpr int kFreqStep = 0x10;      // + i
constexpr int kFreqTable = 0x20;     // + 4i, 4 BCD bytes, lowest digits first
constexpr int kChCodes = 0x50;       // + 16c + 2k for k 0..7
constexpr int kChCode9 = 0x90;       // + 2c
constexpr int kModelId = 0xD0;       // 8 characters, last character first
constexpr int kRadioType2 = 0xD0;    // 0xD1 first character, 0xD0 second
constexpr int kBandInfo = 0xD2;      // low nibble band code, high nibble entry count
constexpr int kModelCode = 0xD3;     // 5 characters reversed: "0540P" is P0450
constexpr int kMoniKey = 0xE0;
constexpr int kTotTime = 0xE1;
constexpr int kTotPreAlert = 0xE2;
constexpr int kTotRekeyTime = 0xE3;
constexpr int kTotResetTime = 0xE4;
constexpr int kSquelchLevel = 0xE5;
constexpr int kOptionBits = 0xE6;
constexpr int kTuneBattery = 0xF0;
constexpr int kTuneSqlTight = 0xF1;
constexpr int kTuneSqlOpen = 0xF2;
constexpr int kTuneRfHigh = 0xF3;
constexpr int kTuneQtDev = 0xF4;
constexpr int kTuneDqtDev = 0xF5;
constexpr int kTuneRfLow = 0xF6;

// The radio moves its image in blocks of 8 bytes at addresses 0x00, 0x08 ...
constexpr int kImageBlock = 8;
// The tuning values stand from kTuningStart on, in the image's last two
// blocks; TuningBlock holds them from there.
constexpr int kTuningStart = 0xF0;
constexpr int kTuningSecondBlock = kTuningStart + kImageBlock;  // 0xF8
constexpr int kTuneValueCount = kTuneRfLow - kTuningStart + 1;  // 0xF0..0xF6
static_assert(kTuningStart == kWorkSize, "the tuning values follow the editors' part of the image");

constexpr uint16_t kNoCode = 0xFFFF;
constexpr uint16_t kNoCodeToo = 0x7FFF;

extern uint8_t RadioImage[kImageSize];
extern uint8_t WorkImage[kWorkSize];
extern uint8_t TuningBlock[kTuningSize];
extern uint8_t modelIndex;   // 0 LR-450, 1 LR-150
extern uint8_t oldTypeData;  // 1 while the data came from an older-type image

// The model codes as they stand in the image (reversed).
extern const char kModelCodeLr450[6];  // "0540P"
extern const char kModelCodeLr150[6];  // "0510P"
extern const char kModelCodeOld[6];    // "3737P"

extern const uint16_t DefaultCodeTable[kChannels][kCodesPerChannel];

void LoadWorkImage();
void StoreWorkImage();
void ClearRadioImage();
void SetNewData(int flag);
void DefaultChannelCodes(int channel);
uint16_t ResetCodeToDefault(int channel, int code);
void SetOldTypeFrequencies();
void SetModelCode();

// Field access in WorkImage.
int CodeOffset(int channel, int code);
uint16_t GetCode(int channel, int code);
void SetCode(int channel, int code, uint16_t word);
bool ChannelHasFrequency(int channel);
bool FreqEntryIsSet(int entry);
bool CodeIsEmpty(int channel, int code);

// ConvertImageLayout modes
constexpr int LayoutUnpack = 0;
constexpr int LayoutPack = 1;
constexpr int LayoutPackKeepId = 2;

// Converts an older-type image between the layout on the radio or disk and
// the layout the editors see; sets modelIndex and oldTypeData.
void ConvertImageLayout(int mode);
// Every code slot holding exactly 0xFFFF gets its default code.
void FixEmptyCodes();
