/*
 * Holds the radio's 256-byte image and the two working parts the editors change, and gives the
 * field access they use. LoadWorkImage splits RadioImage into WorkImage (bytes 0x00..0xEF) and
 * TuningBlock (0xF0..0xFE), and StoreWorkImage joins them back; neither copies byte 0xFF, so that
 * byte keeps whatever RadioImage held. Codes are 16-bit words stored low byte first, and resetting
 * any code to its default also sets the channel's select number to 1. ConvertImageLayout moves the
 * older radio type's frequencies within RadioImage and sets modelIndex and oldTypeData.
 */
#include "core/radio_image.h"

#include <cstring>

uint8_t RadioImage[kImageSize];
uint8_t WorkImage[kWorkSize];
uint8_t TuningBlock[kTuningSize];
// Left as it was when ConvertImageLayout meets a model code that is none of the three known ones.
uint8_t modelIndex;
uint8_t oldTypeData;

const char kModelCodeLr450[6] = "0540P";
const char kModelCodeLr150[6] = "0510P";
const char kModelCodeOld[6] = "3737P";

const uint16_t DefaultCodeTable[kChannels][kCodesPerChannel] = {
    {0x0948, 0x1072, 0x1188, 0x1318, 0x1462, 0x1622, 0x8132, 0x8311, 0x8423},
    {0x0885, 0x1109, 0x1230, 0x1365, 0x1514, 0x1679, 0x8155, 0x8346, 0x8664},
    {0x1035, 0x1148, 0x1273, 0x1413, 0x1567, 0x1738, 0x8134, 0x8315, 0x8431},
    {0x0797, 0x0825, 0x0854, 0x0915, 0x1799, 0x1928, 0x8243, 0x8351, 0x8723},
};

void LoadWorkImage() {
    std::memcpy(WorkImage, RadioImage, kWorkSize);
    std::memcpy(TuningBlock, RadioImage + kWorkSize, kTuningSize);
}

void StoreWorkImage() {
    std::memcpy(RadioImage, WorkImage, kWorkSize);
    std::memcpy(RadioImage + kWorkSize, TuningBlock, kTuningSize);
}

// With every byte 0xFF, every channel's entry number is 0xFF, so no channel has a frequency and
// every code reads as kNoCode.
void ClearRadioImage() {
    std::memset(RadioImage, 0xFF, kImageSize);
    LoadWorkImage();
}

// With flag 0, the 8 bytes from 0xD0 also set both Radio Type 2 characters to 0, band info to 0x32
// and the LR-450 model code. Any other flag leaves 0xD0..0xD7 and modelIndex alone.
void SetNewData(int flag) {
    WorkImage[kMoniKey] = 3;
    WorkImage[kTotTime] = 2;
    WorkImage[kTotPreAlert] = 11;
    WorkImage[kTotRekeyTime] = 0;
    WorkImage[kTotResetTime] = 0;
    WorkImage[kSquelchLevel] = 5;
    if (flag == 0) {
        // ID "P0450" + band info '2' + two empty characters, stored reversed.
        static const uint8_t id[8] = {0x00, 0x00, 0x32, '0', '5', '4', '0', 'P'};
        std::memcpy(WorkImage + kModelId, id, sizeof id);
        modelIndex = 0;
    }
    for (int c = 0; c < kChannels; c++) DefaultChannelCodes(c);
}

// Codes 0..7 lie in a 16-byte row per channel and code 8 in a separate slot: channel 2 code 3 is
// 0x50+32+6 = 0x76, and channel 2 code 8 is 0x90+4 = 0x94. Neither argument is checked.
int CodeOffset(int channel, int code) { return code < 8 ? kChCodes + 16 * channel + 2 * code : kChCode9 + 2 * channel; }

// Low byte first: the bytes 0x48, 0x09 give 0x0948.
uint16_t GetCode(int channel, int code) {
    int o = CodeOffset(channel, code);
    return static_cast<uint16_t>(WorkImage[o] | WorkImage[o + 1] << 8);
}

void SetCode(int channel, int code, uint16_t word) {
    int o = CodeOffset(channel, code);
    WorkImage[o] = static_cast<uint8_t>(word);
    WorkImage[o + 1] = static_cast<uint8_t>(word >> 8);
}

void DefaultChannelCodes(int channel) {
    for (int k = 0; k < kCodesPerChannel; k++) SetCode(channel, k, DefaultCodeTable[channel][k]);
    WorkImage[kChCodeSelect + 2 * channel] = 1;
}

uint16_t ResetCodeToDefault(int channel, int code) {
    uint16_t word = DefaultCodeTable[channel][code];
    SetCode(channel, code, word);
    WorkImage[kChCodeSelect + 2 * channel] = 1;
    return word;
}

void SetOldTypeFrequencies() {
    static const uint8_t freqs[3][4] = {
        {0x50, 0x62, 0x12, 0x46},  // 461.26250
        {0x00, 0x75, 0x14, 0x46},  // 461.47500
        {0x50, 0x87, 0x14, 0x46},  // 461.48750
    };
    for (int i = 0; i < 3; i++) std::memcpy(WorkImage + kFreqTable + 4 * i, freqs[i], 4);
}

// Any modelIndex but 0 writes the LR-150 code. Band info only differs in its low nibble: 0x32 for
// index 0, 0x30 otherwise.
void SetModelCode() {
    const char* code = modelIndex == 0 ? kModelCodeLr450 : kModelCodeLr150;
    std::memcpy(WorkImage + kModelCode, code, 5);
    WorkImage[kBandInfo] = modelIndex == 0 ? 0x32 : 0x30;
}

bool ChannelHasFrequency(int channel) {
    uint8_t n = WorkImage[kChFreqNo + 2 * channel];
    return n != 0 && n != 0xFF;
}

// Only the first two bytes are tested; both 0xFF means the entry is unset.
bool FreqEntryIsSet(int entry) {
    const uint8_t* f = WorkImage + kFreqTable + 4 * entry;
    return !(f[0] == 0xFF && f[1] == 0xFF);
}

bool CodeIsEmpty(int channel, int code) {
    uint16_t w = GetCode(channel, code);
    return w == kNoCode || w == kNoCodeToo;
}

void ConvertImageLayout(int mode) {
    if (std::memcmp(RadioImage + kModelCode, kModelCodeOld, 5) != 0) {
        if (std::memcmp(RadioImage + kModelCode, kModelCodeLr450, 5) == 0) modelIndex = 0;
        if (std::memcmp(RadioImage + kModelCode, kModelCodeLr150, 5) == 0) modelIndex = 1;
        oldTypeData = 0;
        return;
    }
    // The older radio type keeps its first three frequencies at 0x1C, 0x2C
    // and 0x3C and has no steps or band information for them.
    static const int oldPlace[3] = {0x1C, 0x2C, 0x3C};
    // Entries 0..2 (0x20, 0x24, 0x28) are filled before the old places are set to 0xFF. Because
    // 0x2C and 0x3C lie inside the table, entries 3 and 7 end up unset.
    if (mode == LayoutUnpack) {
        for (int i = 0; i < 3; i++) std::memcpy(RadioImage + kFreqTable + 4 * i, RadioImage + oldPlace[i], 4);
        for (int i = 0; i < 3; i++) std::memset(RadioImage + oldPlace[i], 0xFF, 4);
        std::memset(RadioImage + kFreqStep + 3, 0xFF, 6);
        std::memset(RadioImage + kFreqStep, 0x01, 3);
        RadioImage[kRadioType2] = 0x20;
        RadioImage[kRadioType2 + 1] = 0x54;
        RadioImage[kBandInfo] = 0x34;
        WorkImage[kOptionBits] |= 0x03;
        SetOldTypeFrequencies();
    } else {
        // Entry 1 goes to 0x2C, which is the table's entry 3. The later 0xFF fill covers only
        // 0x20..0x2B, so that copy stays.
        for (int i = 0; i < 3; i++) std::memcpy(RadioImage + oldPlace[i], RadioImage + kFreqTable + 4 * i, 4);
        // LayoutPackKeepId skips this step and keeps the Radio Type 2 characters, band info and
        // first three steps.
        if (mode == LayoutPack) {
            std::memset(RadioImage + kRadioType2, 0x00, 3);
            std::memset(RadioImage + kFreqStep, 0xFF, 3);
        }
        std::memset(RadioImage + kFreqTable, 0xFF, 12);
    }
    modelIndex = 0;
    oldTypeData = 1;
}

// Each 0xFFFF code also sets its channel's select number back to 1. Codes holding 0x7FFF stay as
// they are.
void FixEmptyCodes() {
    for (int c = 0; c < kChannels; c++) {
        for (int k = 0; k < kCodesPerChannel; k++) {
            if (GetCode(c, k) == kNoCode) ResetCodeToDefault(c, k);
        }
    }
}
