// The image as named fields: export and import undo each other on every
// image, diff words each difference once, a CSV changes only the channel
// table.
#include "edit/image_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/radio_image.h"
#include "support/radio_sim.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomImage(std::mt19937& rng) {
    Bytes b(kImageSize);
    // Half the images from plain random bytes, half from a real memory
    // with some bytes changed, so both foreign and shown forms occur.
    if (rng() % 2) {
        // Plain random bytes give forms the editor never writes.
        for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    } else {
        b = TestMemory();
        // Eight random positions get new bytes; a position may be picked twice.
        for (int n = 0; n < 8; n++) b[rng() % kImageSize] = static_cast<uint8_t>(rng());
    }
    return b;
}

// Each image byte lies in exactly one field, so the export text describes the whole image.
TEST(ImageFieldsTest, EveryByteCoveredOnce) {
    int covered[kImageSize] = {};
    for (const ImageField& f : ImageFields())
        for (int i = 0; i < f.size; i++) covered[f.offset + i]++;
    for (int i = 0; i < kImageSize; i++) EXPECT_EQ(covered[i], 1) << "byte " << i;
}

// The fixed seed repeats the same 500 image pairs on every run. Importing onto a different random
// base proves that the text sets every byte.
TEST(ImageFieldsTest, ExportThenImportIsTheIdentity) {
    std::mt19937 rng(58);
    for (int n = 0; n < 500; n++) {
        Bytes image = RandomImage(rng), base = RandomImage(rng);
        std::string error;
        ASSERT_TRUE(ImportImageText(ExportImageText(image.data()), base.data(), &error)) << error;
        ASSERT_EQ(base, image) << ExportImageText(image.data());
    }
}

TEST(ImageFieldsTest, CsvImportChangesOnlyTheChannelTable) {
    std::mt19937 rng(450);
    for (int n = 0; n < 300; n++) {
        Bytes base = RandomImage(rng);
        Bytes same = base;
        std::string error;
        // A CSV made from base and imported onto a copy of base must leave the copy unchanged.
        std::string csv = ExportChannelCsv(base.data());
        ASSERT_TRUE(ImportImageText(csv, same.data(), &error)) << error << "\n" << csv;
        ASSERT_EQ(same, base) << csv;
    }
    Bytes base = TestMemory();
    std::string csv =
        "Ch,Frequency,Select No,No.1,No.2,No.3,No.4,No.5,No.6,No.7,No.8,No.9\n"
        "2,464.50000,9,D023N,,67.0,,,,,,\n";
    Bytes out = base;
    std::string error;
    ASSERT_TRUE(ImportImageText(csv, out.data(), &error)) << error;
    for (int i = 0; i < kImageSize; i++) {
        // The channel table is the first eight bytes plus the code area from kChCodes to the end
        // of the ninth-code block.
        bool channelTable = i < 8 || (i >= kChCodes && i < kChCode9 + 8);
        if (!channelTable) {
            EXPECT_EQ(out[i], base[i]) << "byte " << i;
        }
    }
    // 464.50000 is stored as its table entry number 3, not as a frequency.
    EXPECT_EQ(out[kChFreqNo + 2], 3);
    EXPECT_EQ(out[kChCodeSelect + 2], 9);
    // Channel 2's codes start 16 bytes in, two bytes per code, low byte first: D023N is 23 80, the
    // empty No.2 is FF, and 67.0 (0x0670) starts with 70.
    EXPECT_EQ(out[kChCodes + 16], 0x23);
    EXPECT_EQ(out[kChCodes + 17], 0x80);
    EXPECT_EQ(out[kChCodes + 18], 0xFF);
    EXPECT_EQ(out[kChCodes + 20], 0x70);

    // A frequency the table does not hold is refused, naming line and field.
    out = base;
    ASSERT_FALSE(
        ImportImageText("Ch,Frequency,Select No,No.1,No.2,No.3,No.4,No.5,No.6,No.7,No.8,No.9\n1,470.00000,1,,,,,,,,,\n",
                        out.data(), &error));
    EXPECT_NE(error.find("line 2, field Frequency"), std::string::npos) << error;
    // The refused import left the image unchanged.
    EXPECT_EQ(out, base);
}

// Bad text names its line and field and changes nothing.
TEST(ImageFieldsTest, BadTextNamesLineAndField) {
    struct Case {
        std::string text, says;
    };
    const Case cases[] = {
        {"freq 1 = 462.5x\n", "line 1, field freq 1: '462.5x'"},
        {"\nch 1 QT/DQT No.2 = D089N\n", "line 2, field ch 1 QT/DQT No.2"},
        {"TOT = 45 s\n", "field TOT: '45 s'"},
        {"moni key = Monitor\n", "field moni key"},
        {"ch 9 select No = 1\n", "line 1: there is no field named 'ch 9 select No'"},
        {"squelch level 5\n", "line 1: expected NAME = VALUE"},
        {"model = P0450\nmodel = P0150\n", "line 2, field model: given already on line 1"},
        {"byte 0x08 = [12 34]\n", "field byte 0x08"},
    };
    // Each text must fail against TestMemory, name its place, and leave every byte as it was.
    for (const Case& c : cases) {
        Bytes image = TestMemory(), before = image;
        std::string error;
        EXPECT_FALSE(ImportImageText(c.text, image.data(), &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(image, before);
    }
}

// One pair per field kind, and a byte no field covers.
TEST(ImageFieldsTest, DiffInWords) {
    struct Case {
        int offset;
        std::vector<uint8_t> bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {kChFreqNo + 2, {3}, {"ch 2 frequency 462.55000 -> 464.50000", "ch 2 frequency No 2 -> 3"}},
        {kFreqTable + 4, {0x50, 0x62}, {"ch 2 frequency 462.55000 -> 462.56250", "freq 2 462.55000 -> 462.56250"}},
        {kChCodeSelect, {0xFF}, {"ch 1 select No 1 -> none"}},
        {kFreqStep, {0}, {"freq 1 step 12.5k -> 5.00k"}},
        {kChCodes + 16 * 2 + 6, {0x23, 0x80}, {"ch 3 QT/DQT No.4 141.3 -> D023N"}},
        {kModelCode, {'0', '5', '1'}, {"model P0450 -> P0150"}},
        {kMoniKey, {2}, {"moni key Monitor Momentary -> Monitor Lock"}},
        {kTotTime, {0}, {"TOT 60 s -> Off"}},
        {kSquelchLevel, {9}, {"squelch level 5 -> 9"}},
        {kOptionBits, {0x03}, {"options 0x01 -> 0x03"}},
        {kTuneBattery, {0x6F}, {"tuning battery 127 -> 144"}},
        {kTuneRfHigh, {0xC1}, {"tuning RF high 192 -> 193"}},
        {0xE7, {0x34}, {"byte 0xE7 0xFF -> 0x34"}},
        {kChCodes + 2, {0x12, 0x3A}, {"ch 1 QT/DQT No.2 107.2 -> [12 3A]"}},
    };
    for (const Case& c : cases) {
        Bytes a = TestMemory(), b = a;
        // Only the copy b gets the bytes, at the case's offset.
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset);
        EXPECT_EQ(DiffImages(a.data(), b.data()), c.lines);
    }
    Bytes a = TestMemory();
    // Identical images give no lines.
    EXPECT_TRUE(DiffImages(a.data(), a.data()).empty());
}

}  // namespace
