/*
 * Tests the radio image helpers on the shared WorkImage, TuningBlock and RadioImage buffers. They
 * cover the new-data defaults, copying between the full image and its working parts, the two-byte
 * codes per channel, the frequency table and the model code. Each test clears or fills the buffers
 * it reads first, since they are globals shared across tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/radio_image.h"
#include "ui/keyboard.h"

namespace {

TEST(RadioImageTest, NewDataOnAClearedImage) {
    modelIndex = 1;
    ClearRadioImage();
    // Flag 0 writes the model ID and sets modelIndex back to 0 from the 1 set above.
    SetNewData(0);
    EXPECT_EQ(WorkImage[kMoniKey], 3);
    EXPECT_EQ(WorkImage[kTotTime], 2);
    EXPECT_EQ(WorkImage[kTotPreAlert], 11);
    EXPECT_EQ(WorkImage[kTotRekeyTime], 0);
    EXPECT_EQ(WorkImage[kTotResetTime], 0);
    EXPECT_EQ(WorkImage[kSquelchLevel], 5);
    const uint8_t id[8] = {0x00, 0x00, 0x32, '0', '5', '4', '0', 'P'};
    EXPECT_EQ(std::memcmp(WorkImage + kModelId, id, 8), 0);
    EXPECT_EQ(modelIndex, 0);
    for (int c = 0; c < kChannels; c++) {
        EXPECT_FALSE(ChannelHasFrequency(c));
        EXPECT_EQ(WorkImage[kChCodeSelect + 2 * c], 1);
        // Every code slot of every channel holds the default table's value.
        for (int k = 0; k < kCodesPerChannel; k++) EXPECT_EQ(GetCode(c, k), DefaultCodeTable[c][k]);
    }
    EXPECT_EQ(GetCode(0, 0), 0x0948);  // 94.8
    EXPECT_EQ(GetCode(3, 8), 0x8723);  // D723N
    for (int i = 0; i < kFreqEntries; i++) EXPECT_FALSE(FreqEntryIsSet(i));
    EXPECT_EQ(WorkImage[kOptionBits], 0xFF);
    for (uint8_t t : TuningBlock) EXPECT_EQ(t, 0xFF);
}

TEST(RadioImageTest, NewDataWithAFlagKeepsTheModel) {
    ClearRadioImage();
    WorkImage[kModelCode] = 'X';
    modelIndex = 1;
    // Flag 1 leaves the model code and modelIndex as they were.
    SetNewData(1);
    EXPECT_EQ(WorkImage[kModelCode], 'X');
    EXPECT_EQ(modelIndex, 1);
}

TEST(RadioImageTest, CopiesLeaveByte0xFFInTheImageOnly) {
    for (int i = 0; i < kImageSize; i++) RadioImage[i] = static_cast<uint8_t>(i);
    // The checks trace the split. Bytes 0 to 0xEF go to WorkImage and 0xF0 to 0xFE go to
    // TuningBlock. Byte 0xFF is copied in neither direction, so the store leaves its 0xFF.
    LoadWorkImage();
    EXPECT_EQ(WorkImage[0xEF], 0xEF);
    EXPECT_EQ(TuningBlock[0], 0xF0);
    EXPECT_EQ(TuningBlock[14], 0xFE);
    std::memset(WorkImage, 0x11, kWorkSize);
    std::memset(TuningBlock, 0x22, kTuningSize);
    StoreWorkImage();
    EXPECT_EQ(RadioImage[0xEF], 0x11);
    EXPECT_EQ(RadioImage[0xFE], 0x22);
    EXPECT_EQ(RadioImage[0xFF], 0xFF);
}

TEST(RadioImageTest, CodeQueriesAndResets) {
    ClearRadioImage();
    // Codes are stored low byte first, two bytes per channel, so code 8 of channel 1 lands at
    // kChCode9 + 2 and + 3.
    SetCode(1, 8, 0x7FFF);
    SetCode(1, 3, 0xFFFF);
    SetCode(1, 2, 0x0700);
    EXPECT_EQ(WorkImage[kChCode9 + 2], 0xFF);
    EXPECT_EQ(WorkImage[kChCode9 + 3], 0x7F);
    // Both 0x7FFF and 0xFFFF read as empty, while 0x0700 does not.
    EXPECT_TRUE(CodeIsEmpty(1, 8));
    EXPECT_TRUE(CodeIsEmpty(1, 3));
    EXPECT_FALSE(CodeIsEmpty(1, 2));
    WorkImage[kChCodeSelect + 2] = 7;
    // Resetting returns the default and also puts the channel's select byte back to 1.
    EXPECT_EQ(ResetCodeToDefault(1, 3), 0x1365);
    EXPECT_EQ(GetCode(1, 3), 0x1365);
    EXPECT_EQ(WorkImage[kChCodeSelect + 2], 1);
    // A channel has a frequency when its frequency-number byte is not zero.
    WorkImage[kChFreqNo + 2] = 3;
    EXPECT_TRUE(ChannelHasFrequency(1));
    WorkImage[kChFreqNo + 2] = 0;
    EXPECT_FALSE(ChannelHasFrequency(1));
}

TEST(RadioImageTest, OlderTypeFrequenciesAndModelCode) {
    ClearRadioImage();
    SetOldTypeFrequencies();
    const uint8_t want[12] = {0x50, 0x62, 0x12, 0x46, 0x00, 0x75, 0x14, 0x46, 0x50, 0x87, 0x14, 0x46};
    EXPECT_EQ(std::memcmp(WorkImage + kFreqTable, want, 12), 0);
    EXPECT_FALSE(FreqEntryIsSet(3));
    // An entry counts as set once either of its first two bytes is not zero.
    WorkImage[kFreqTable + 4 * 3] = 0x10;  // one of the first two bytes set
    EXPECT_TRUE(FreqEntryIsSet(3));

    WorkImage[kRadioType2] = 'B';
    modelIndex = 1;
    // The model code and band byte follow modelIndex, and kRadioType2 is left unchanged.
    SetModelCode();
    EXPECT_EQ(std::memcmp(WorkImage + kModelCode, "0510P", 5), 0);
    EXPECT_EQ(WorkImage[kBandInfo], 0x30);
    EXPECT_EQ(WorkImage[kRadioType2], 'B');
    modelIndex = 0;
    SetModelCode();
    EXPECT_EQ(std::memcmp(WorkImage + kModelCode, "0540P", 5), 0);
    EXPECT_EQ(WorkImage[kBandInfo], 0x32);
}

}  // namespace
