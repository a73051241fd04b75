#include "edit/codes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/radio_image.h"
#include "ui/dialogs.h"

const char QtToneList[kCodeListRows][kCodeTextSize] = {
    " 67.0",
    " 69.3",
    " 71.9",
    " 74.4",
    " 77.0",
    " 79.7",
    " 82.5",
    " 85.4",
    " 88.5",
    " 91.5",
    " 94.8",
    " 97.4",
    "100.0",
    "103.5",
    "107.2",
    "110.9",
    "114.8",
    "118.8",
    "123.0",
    "127.3",
    "131.8",
    "136.5",
    "141.3",
    "146.2",
    "151.4",
    "156.7",
    "162.2",
    "167.9",
    "173.8",
    "179.9",
    "186.2",
    "192.8",
    "203.5",
    "210.7",
    "218.1",
    "225.7",
    "233.6",
    "241.8",
    "250.3",
    // Blank rows, so the tone column is as long as the DQT columns.
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
};

const uint16_t DqtCodeList[kCodeListRows] = {
    0x023, 0x025, 0x026, 0x031, 0x032, 0x043, 0x047, 0x051, 0x054, 0x065, 0x071, 0x072, 0x073, 0x074,
    0x114, 0x115, 0x116, 0x125, 0x131, 0x132, 0x134, 0x143, 0x152, 0x155, 0x156, 0x162, 0x165, 0x172,
    0x174, 0x205, 0x223, 0x226, 0x243, 0x244, 0x245, 0x251, 0x261, 0x263, 0x265, 0x271, 0x306, 0x311,
    0x315, 0x331, 0x343, 0x346, 0x351, 0x364, 0x365, 0x371, 0x411, 0x412, 0x413, 0x423, 0x431, 0x432,
    0x445, 0x464, 0x465, 0x466, 0x503, 0x506, 0x516, 0x532, 0x546, 0x565, 0x606, 0x612, 0x624, 0x627,
    0x631, 0x632, 0x654, 0x662, 0x664, 0x703, 0x712, 0x723, 0x731, 0x732, 0x734, 0x743, 0x754,
};

static const char kStepTexts[5][kCodeTextSize] = {"5.00k", "6.25k", "10.0k", "12.5k", "     "};
static const int32_t kStepHz[4] = {5000, 6250, 10000, 12500};

// Per band code: the model's range, taken as typed, and the band a value
// outside it is pulled into (MHz). Band codes 7..15 are not checked.
struct BandLimits {
    double modelLow, modelHigh, low, high;
};
static const BandLimits kBands[7] = {
    {100.0, 280.0, 136.0, 150.0}, {100.0, 280.0, 150.0, 174.0}, {327.0, 550.0, 400.0, 406.0},
    {327.0, 550.0, 406.0, 430.0}, {327.0, 550.0, 430.0, 470.0}, {327.0, 550.0, 470.0, 490.0},
    {327.0, 550.0, 490.0, 512.0},
};

// The 8-digit field holds 10 MHz (a leading 0 digit) up to 999.99999 MHz.
static const int32_t kLowestHz = 10000000;
static const int32_t kHighestHz = 999999999;
// Typed values at or above this are refused before they are turned into
// whole hertz, which keeps that conversion inside 32 bits.
static const double kConvertLimitMhz = 2000.0;

static const double kQtLowest = 67.0;
static const double kQtHighest = 250.3;

static uint8_t* FreqBytes(int entry) { return WorkImage + kFreqTable + 4 * entry; }

void FormatFrequency(int entry, char* out) { FormatFrequencyBytes(FreqBytes(entry), out); }

void FormatFrequencyBytes(const uint8_t* f, char* out) {
    if (f[0] == 0xFF && f[1] == 0xFF && f[2] == 0xFF && f[3] == 0xFF) {
        std::memset(out, ' ', kFreqTextSize - 1);
        out[kFreqTextSize - 1] = '\0';
        return;
    }
    // Most significant digit first; a nibble above 9 shows as the character
    // after '9', as the radio's data has it.
    out[0] = static_cast<char>('0' + (f[3] >> 4));
    out[1] = static_cast<char>('0' + (f[3] & 0x0F));
    out[2] = static_cast<char>('0' + (f[2] >> 4));
    out[3] = '.';
    out[4] = static_cast<char>('0' + (f[2] & 0x0F));
    out[5] = static_cast<char>('0' + (f[1] >> 4));
    out[6] = static_cast<char>('0' + (f[1] & 0x0F));
    out[7] = static_cast<char>('0' + (f[0] >> 4));
    out[8] = static_cast<char>('0' + (f[0] & 0x0F));
    out[9] = '\0';
}

static uint8_t DigitOf(char c) { return c == ' ' ? 0 : static_cast<uint8_t>(c - '0'); }

int StoreFrequencyText(int entry, const char* text, int stepMode) {
    uint8_t* f = FreqBytes(entry);
    uint8_t& step = WorkImage[kFreqStep + entry];
    double x = std::strtod(text, nullptr);
    if (text[0] == '\0' || x == 0.0) {
        std::memset(f, 0xFF, 4);
        step = 0xFF;
        return 0;
    }
    for (int n = 0; n < 9 && text[n] != '\0'; n++)
        if (text[n] == ' ') return -1;
    if (!(x > 0.0 && x < kConvertLimitMhz)) return -1;  // NaN fails here too
    int32_t hz = static_cast<int32_t>(x * 1000000.0 + 0.5);

    int32_t freq;
    uint8_t newStep;
    if (stepMode == kStepOwn) {
        // An entry without a step, or with a code the radio does not know,
        // is put on the 5.00 kHz grid.
        newStep = step <= 3 ? step : 0;
        freq = hz / kStepHz[newStep] * kStepHz[newStep];
    } else {
        int32_t rest5k = hz % 5000, rest625 = hz % 6250;
        int32_t near5k = hz - rest5k + (rest5k >= 2500 ? 5000 : 0);
        int32_t near625 = hz - rest625 + (rest625 > 3125 ? 6250 : 0);
        // On a tie, and on a frequency of both grids, 5.00 kHz wins.
        if (std::abs(hz - near5k) > std::abs(hz - near625)) {
            freq = near625;
            newStep = 1;
        } else {
            freq = near5k;
            newStep = 0;
        }
    }
    if (freq < kLowestHz || freq > kHighestHz) return -1;

    // "%9ld" gives the 8 digits of 10 Hz units and the units of hertz,
    // which every grid frequency has as 0; a leading blank is the digit 0.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%9ld", static_cast<long>(freq));
    for (int n = 0; n < 4; n++)
        f[3 - n] = static_cast<uint8_t>(DigitOf(digits[2 * n]) << 4 | DigitOf(digits[2 * n + 1]));
    step = newStep;
    return 0;
}

void ClampToBand(char* text) {
    double x = std::strtod(text, nullptr);
    int band = WorkImage[kBandInfo] & 0x0F;
    if (band < 7) {
        const BandLimits& b = kBands[band];
        if (x < b.modelLow || x > b.modelHigh) {
            if (x < b.low) {
                Beep(1);
                x = b.low;
            } else if (x > b.high) {
                Beep(1);
                x = b.high;
            }
        }
    }
    std::snprintf(text, kFreqTextSize, "%8.4f", x);
}

int ParseCodeText(char* text, uint16_t* word, bool* clamped) {
    *clamped = false;
    if (text[0] == '\0') {
        *word = kNoCode;
        return 0;
    }
    double x = std::strtod(text, nullptr);
    // A text that does not start with a number must be a DQT code. "NAN"
    // converts to no number at all and is treated the same way.
    if (x == 0.0 || std::isnan(x)) {
        if (text[0] != 'D') return -1;
        for (int n = 1; n <= 3; n++)
            if (text[n] < '0' || text[n] > '7') return -2;
        if (text[4] == '\0') {
            text[4] = 'N';
            text[5] = '\0';
        }
        if (text[4] != 'N' && text[4] != 'I') return -3;
        *word = static_cast<uint16_t>(0x8000 | (text[4] == 'I' ? 0x4000 : 0) | (text[1] - '0') << 8 |
                                      (text[2] - '0') << 4 | (text[3] - '0'));
        return 0;
    }
    if (x < kQtLowest) {
        *clamped = true;
        x = kQtLowest;
    } else if (x > kQtHighest) {
        *clamped = true;
        x = kQtHighest;
    }
    // All digits come from the tone rounded to tenths, so 99.96 carries
    // into 100.0.
    int tenths = static_cast<int>(x * 10.0 + 0.5);
    *word =
        static_cast<uint16_t>((tenths / 1000) << 12 | (tenths / 100 % 10) << 8 | (tenths / 10 % 10) << 4 | tenths % 10);
    return 0;
}

int ParseCode(int channel, int code, char* text) {
    uint16_t word = 0;
    bool clamped = false;
    int r = ParseCodeText(text, &word, &clamped);
    if (r != 0) return r;
    if (clamped) Beep(1);
    SetCode(channel, code, word);
    return 0;
}

void FormatCodeWord(uint16_t word, char* out) {
    if (word == kNoCode || word == kNoCodeToo) {
        std::memset(out, ' ', kCodeTextSize - 1);
        out[kCodeTextSize - 1] = '\0';
        return;
    }
    if (word & 0x8000) {
        out[0] = 'D';
        out[1] = static_cast<char>('0' + (word >> 8 & 0x0F));
        out[2] = static_cast<char>('0' + (word >> 4 & 0x0F));
        out[3] = static_cast<char>('0' + (word & 0x0F));
        out[4] = word & 0x4000 ? 'I' : 'N';
        out[5] = '\0';
        return;
    }
    // Foreign nibbles above 9 still give at most 466.5, five characters.
    double tone = (word >> 12 & 0x03) * 100 + (word >> 8 & 0x0F) * 10 + (word >> 4 & 0x0F) + (word & 0x0F) * 0.1;
    std::snprintf(out, kCodeTextSize, "%5.1f", tone);
}

void FormatCode(int channel, int code, char* out) {
    FormatCodeWord(ChannelHasFrequency(channel) ? GetCode(channel, code) : kNoCode, out);
}

const char* StepText(int step) { return kStepTexts[step >= 0 && step <= 3 ? step : 4]; }
