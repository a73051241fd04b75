/*
 * Tests the text conversions of frequencies and QT/DQT codes on the shared WorkImage. Each case
 * writes raw bytes, calls the function and compares the bytes, the text, the return value and the
 * beeps counted by a ScriptedHost. SetUp installs the host and clears the image before every test,
 * and TearDown removes the host. The tables show the layout: a frequency is four BCD bytes, lowest
 * first (461.26250 is 50 62 12 46), with a step byte, and all-0xFF marks an empty entry.
 */
#include "edit/codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/radio_image.h"
#include "platform/scripted_host.h"

namespace {

struct CodesTest : ::testing::Test {
    // Counts beeps; the clamping and parsing functions beep on a corrected value.
    ScriptedHost h;
    void SetUp() override {
        SetHost(&h);
        ClearRadioImage();
    }
    void TearDown() override { SetHost(nullptr); }

    // Entry n takes four bytes at kFreqTable + 4n and one step byte at kFreqStep + n.
    static void PutFreq(int entry, const uint8_t (&bytes)[4], uint8_t step) {
        std::memcpy(WorkImage + kFreqTable + 4 * entry, bytes, 4);
        WorkImage[kFreqStep + entry] = step;
    }
    // Buffers are the sizes the formatting functions write into.
    static std::string Freq(int entry) {
        char out[kFreqTextSize];
        FormatFrequency(entry, out);
        return out;
    }
    static std::string Code(int channel, int code) {
        char out[kCodeTextSize];
        FormatCode(channel, code, out);
        return out;
    }
};

// result is 0 when the text was stored or cleared and -1 when it was refused; after and stepAfter
// are the bytes expected afterwards.
struct StoreCase {
    const char* text;
    int mode;
    uint8_t before[4];
    uint8_t stepBefore;
    int result;
    uint8_t after[4];
    uint8_t stepAfter;
};

// Worked tie: for 461.01125, the 6.25k grid gives 461.0125 and the 5k grid 461.010, both 1.25 kHz
// away, so 5k wins with step 0. For own step 12.5k, 461.26875 rounds down to 461.2625.
TEST_F(CodesTest, StoreFrequencyText) {
    // Unless the case needs another, the entry held 442.00000 MHz at 10.0k.
    const StoreCase cases[] = {
        // Nearest grid: 6.25 kHz only when it is strictly nearer.
        {"461.26250", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x50, 0x62, 0x12, 0x46}, 1},
        {"461.2625", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x50, 0x62, 0x12, 0x46}, 1},
        {"146.0100", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x00, 0x10, 0x60, 0x14}, 0},
        {"461.25", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x00, 0x50, 0x12, 0x46}, 0},
        {"461.01125", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x00, 0x10, 0x10, 0x46}, 0},  // tie
        {"461.0025", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x00, 0x05, 0x10, 0x46}, 0},   // 2500 up
        {"99.99", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0x00, 0x90, 0x99, 0x09}, 0},      // leading 0
        // Own step: rounded down; no step or a foreign step code takes 5.00k.
        {"461.26875", kStepOwn, {0x75, 0x68, 0x12, 0x46}, 3, 0, {0x50, 0x62, 0x12, 0x46}, 3},
        {"461.26875", kStepOwn, {0x75, 0x68, 0x12, 0x46}, 2, 0, {0x00, 0x60, 0x12, 0x46}, 2},
        {"461.26875", kStepOwn, {0x75, 0x68, 0x12, 0x46}, 0xFF, 0, {0x00, 0x65, 0x12, 0x46}, 0},
        {"461.26875", kStepOwn, {0x75, 0x68, 0x12, 0x46}, 7, 0, {0x00, 0x65, 0x12, 0x46}, 0},
        // Empty text and 0 clear the entry.
        {"", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
        {"0", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, 0, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
        // Refused texts leave the entry alone.
        {"461.2 625", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {" 50.0000", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"1000", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"999.99999", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"9.99", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"009.99999", kStepOwn, {0x99, 0x99, 0x99, 0x00}, 0, -1, {0x99, 0x99, 0x99, 0x00}, 0},
        {"-461.25", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"1e300", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
        {"nan", kStepNearest, {0x00, 0x00, 0x20, 0x44}, 2, -1, {0x00, 0x00, 0x20, 0x44}, 2},
    };
    // Entry 4 sits at kFreqTable + 16 and step byte kFreqStep + 4; entries 3 and 5 stay cleared
    // from SetUp.
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.text);
        PutFreq(4, c.before, c.stepBefore);
        EXPECT_EQ(StoreFrequencyText(4, c.text, c.mode), c.result);
        EXPECT_EQ(0, std::memcmp(WorkImage + kFreqTable + 16, c.after, 4));
        EXPECT_EQ(WorkImage[kFreqStep + 4], c.stepAfter);
        // Neighbouring entries are never touched.
        EXPECT_FALSE(FreqEntryIsSet(3));
        EXPECT_FALSE(FreqEntryIsSet(5));
    }
}

TEST_F(CodesTest, FormatFrequency) {
    // An unset entry formats as nine spaces.
    EXPECT_EQ(Freq(0), "         ");
    PutFreq(0, {0x50, 0x62, 0x12, 0x46}, 1);
    EXPECT_EQ(Freq(0), "461.26250");
    PutFreq(0, {0x00, 0x90, 0x99, 0x09}, 0);
    EXPECT_EQ(Freq(0), "099.99000");
    // Foreign data: nibbles above 9 show as the characters after '9'.
    PutFreq(0, {0xFF, 0xFF, 0x12, 0x4A}, 0);
    EXPECT_EQ(Freq(0), "4:1.2????");
    // A stored frequency reads back as the text that made it.
    ASSERT_EQ(StoreFrequencyText(8, "146.0100", kStepNearest), 0);
    EXPECT_EQ(Freq(8), "146.01000");
}

// bandInfo selects the band limits. A value outside them is replaced by a limit with one beep, and
// in-range text is rewritten to four decimals.
struct ClampCase {
    uint8_t bandInfo;
    const char* in;
    const char* out;
    int beeps;
};

TEST_F(CodesTest, ClampToBand) {
    const ClampCase cases[] = {
        {0x30, "50", "136.0000", 1},         {0x30, "160", "160.0000", 0}, {0x30, "300", "150.0000", 1},
        {0x31, "50", "150.0000", 1},         {0x31, "300", "174.0000", 1}, {0x32, "461.2625", "461.2625", 0},
        {0x32, "461.26875", "461.2688", 0},  {0x32, "100", "400.0000", 1}, {0x32, "600", "406.0000", 1},
        {0x36, "600", "512.0000", 1},        {0x37, "50", " 50.0000", 0},  {0x0F, "1234.5678", "1234.5678", 0},
        {0x07, "123456789", "123456789", 0},  // cut to the text; refused when stored
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.in);
        WorkImage[kBandInfo] = c.bandInfo;
        // Beeps are reset per case so that each count belongs to one input.
        h.beeps = 0;
        char text[kFreqTextSize];
        // ClampToBand rewrites the buffer in place, so the input is copied into a buffer of the
        // real size; longer input is cut by snprintf.
        std::snprintf(text, sizeof text, "%s", c.in);
        ClampToBand(text);
        EXPECT_STREQ(text, c.out);
        EXPECT_EQ(h.beeps, c.beeps);
    }
}

// With band 0x07 the clamp lets these through, so refusing them is left to StoreFrequencyText.
TEST_F(CodesTest, UncheckedBandValuesAreRefusedByTheGrid) {
    for (const char* typed : {"50", "123456789", "1234.5678"}) {
        SCOPED_TRACE(typed);
        WorkImage[kBandInfo] = 0x07;
        char text[kFreqTextSize];
        std::snprintf(text, sizeof text, "%s", typed);
        ClampToBand(text);
        EXPECT_EQ(StoreFrequencyText(0, text, kStepNearest), -1);
        EXPECT_FALSE(FreqEntryIsSet(0));
    }
}

// result is 0 for accepted text and -1, -2 or -3 for the refusals in the table; textAfter shows
// that ParseCode may complete the text in place.
struct ParseCase {
    const char* in;
    int result;
    uint16_t word;  // the code afterwards
    const char* textAfter;
    int beeps;
};

TEST_F(CodesTest, ParseCode) {
    const uint16_t old = 0x1234;
    const ParseCase cases[] = {
        {"D023", 0, 0x8023, "D023N", 0},  {"D754I", 0, 0xC754, "D754I", 0}, {"D089N", -2, old, "D089N", 0},
        {"D02", -2, old, "D02", 0},       {"D0231", -3, old, "D0231", 0},   {"X023N", -1, old, "X023N", 0},
        {"0", -1, old, "0", 0},           {"0.0", -1, old, "0.0", 0},       {"     ", -1, old, "     ", 0},
        {"NAN", -1, old, "NAN", 0},       {"", 0, kNoCode, "", 0},          {"50", 0, 0x0670, "50", 1},
        {"300", 0, 0x2503, "300", 1},     {"88.56", 0, 0x0886, "88.56", 0}, {"67", 0, 0x0670, "67", 0},
        {"250.3", 0, 0x2503, "250.3", 0}, {"99.96", 0, 0x1000, "99.96", 0},  // the tenths carry into the units
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.in);
        // The old word is written first so that refusals can be seen to leave it.
        SetCode(2, 8, old);
        h.beeps = 0;
        char text[kCodeTextSize];
        std::snprintf(text, sizeof text, "%s", c.in);
        EXPECT_EQ(ParseCode(2, 8, text), c.result);
        EXPECT_EQ(GetCode(2, 8), c.word);
        EXPECT_STREQ(text, c.textAfter);
        EXPECT_EQ(h.beeps, c.beeps);
    }
}

TEST_F(CodesTest, FormatCode) {
    // Channel 1 gets frequency No 1, so its codes are shown; a channel's byte is at kChFreqNo + 2
    // × channel.
    WorkImage[kChFreqNo + 2 * 1] = 1;
    const struct {
        uint16_t word;
        const char* text;
    } cases[] = {
        {0x0700, " 70.0"}, {0x0948, " 94.8"}, {0x2503, "250.3"},  {0x8023, "D023N"},
        {0xC754, "D754I"}, {0x7FFF, "     "}, {kNoCode, "     "}, {0x3FFF, "466.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetCode(1, 3, c.word);
        EXPECT_EQ(Code(1, 3), c.text);
    }
    // Channels without frequency show no codes, whatever they hold.
    SetCode(0, 0, 0x0948);
    EXPECT_EQ(Code(0, 0), "     ");
    // Frequency No 0 shows blank codes as well as the cleared value does.
    WorkImage[kChFreqNo] = 0;
    EXPECT_EQ(Code(0, 0), "     ");
}

TEST_F(CodesTest, StepText) {
    // Only step codes 0 to 3 have a text; all others, including negative ones, give five spaces.
    EXPECT_STREQ(StepText(0), "5.00k");
    EXPECT_STREQ(StepText(1), "6.25k");
    EXPECT_STREQ(StepText(2), "10.0k");
    EXPECT_STREQ(StepText(3), "12.5k");
    EXPECT_STREQ(StepText(4), "     ");
    EXPECT_STREQ(StepText(0xFF), "     ");
    EXPECT_STREQ(StepText(-1), "     ");
}

// Every entry the QT/DQT list offers is a text ParseCode takes and FormatCode
// gives back unchanged.
TEST_F(CodesTest, CodeListsRoundTrip) {
    // Channel 0 is given a frequency so that ParseCode accepts codes for it.
    WorkImage[kChFreqNo] = 1;
    EXPECT_STREQ(QtToneList[0], " 67.0");
    EXPECT_STREQ(QtToneList[kQtToneCount - 1], "250.3");
    for (int row = 0; row < kCodeListRows; row++) {
        SCOPED_TRACE(row);
        char text[kCodeTextSize];
        if (row < kQtToneCount) {
            // The copy takes kCodeTextSize bytes, the terminator included.
            std::memcpy(text, QtToneList[row], kCodeTextSize);
            ASSERT_EQ(ParseCode(0, 0, text), 0);
            EXPECT_EQ(Code(0, 0), QtToneList[row]);
        } else {
            EXPECT_STREQ(QtToneList[row], "     ");
        }
        for (char kind : {'N', 'I'}) {
            char dqt[8];
            // The 12-bit list value prints as three hex digits: 0x023 gives D023N.
            std::snprintf(dqt, sizeof dqt, "D%03X%c", DqtCodeList[row], kind);
            ASSERT_EQ(ParseCode(0, 0, dqt), 0) << dqt;
            EXPECT_EQ(Code(0, 0), dqt);
        }
    }
    // No entry needed clamping, so no beep sounded across all round trips.
    EXPECT_EQ(h.beeps, 0);
    EXPECT_EQ(DqtCodeList[0], 0x023);
    EXPECT_EQ(DqtCodeList[kCodeListRows - 1], 0x754);
}

}  // namespace
