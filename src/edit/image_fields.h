// The data file's 256 bytes as named fields, for the command line's text
// export and import and for diff. Each field has its offset and size in the
// image as stored (the file and the radio hold the same bytes), how it is
// shown (the texts the screens show: frequencies, QT/DQT codes, key and
// option texts, tuning values) and how such a text is taken back.
//
// Invariants:
//  1. Fields do not overlap; a byte no field covers is a "byte 0xNN" line.
//  2. FieldText then ParseFieldText gives back the same bytes, for every
//     value: a value that has no exact shown form (foreign data) is written
//     as its bytes in brackets, "[12 34]", which every field takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Field kinds.
enum class FieldKind : uint8_t {
    FreqNo,     // a channel's frequency number: 1..9, "none"
    Select,     // a channel's QT/DQT select number
    Step,       // a frequency entry's channel step: "5.00k" ...
    Frequency,  // a frequency entry, 4 BCD bytes: "462.55000"
    Code,       // a QT/DQT code word: " 67.0" shown as "67.0", "D023N", "none"
    Chars,      // characters kept last first (model code, band, radio type 2)
    MoniKey,    // "Off", "Monitor Momentary", "Monitor Lock", "SQ Off Momentary"
    Seconds,    // a timer in units: "Off" or "60 s"
    Number,     // 0..255
    Hex,        // "0x01"
    Tuning,     // a tuning value as the tuning screen shows it
    TuningInv,  // the same, kept inverted (255 - shown)
    Byte,       // a byte no named field covers
};

struct ImageField {
    std::string name;
    int offset;
    int size;
    FieldKind kind;
    int unit;     // Seconds: the seconds of one step
    int channel;  // FreqNo: the channel (0..3); else -1
};

// Every byte of the image covered once, in offset order.
const std::vector<ImageField>& ImageFields();
// The field of that name (names compare without regard to case and runs of
// blanks); nullptr when there is none.
const ImageField* FindImageField(const std::string& name);

// The value of a field in image as text.
std::string FieldText(const ImageField& f, const uint8_t* image);
// Takes a text back into the field's bytes of image. False, with *why
// telling what the field takes, when the text is not a value of the field;
// image is then unchanged.
bool ParseFieldText(const ImageField& f, const std::string& text, uint8_t* image, std::string* why);

// The frequency a channel is on, as text ("462.55000"), or "none".
std::string ChannelFrequencyText(int channel, const uint8_t* image);

// Export: the whole image as text, one field a line ("name = value"),
// with a few comment lines ('#') at the top.
std::string ExportImageText(const uint8_t* image);
// The channel table as CSV: Ch,Frequency,Select No,No.1..No.9.
std::string ExportChannelCsv(const uint8_t* image);

// Import: text (or, when it starts with the CSV heading, CSV) applied to
// image. False, image unchanged and *error naming the line and the field,
// when any line is bad.
bool ImportImageText(const std::string& text, uint8_t* image, std::string* error);
bool LooksLikeChannelCsv(const std::string& text);

// Diff: one line a difference, "name old -> new"; a channel whose
// frequency changed (by its number or by the table) also gets
// "ch N frequency old -> new".
std::vector<std::string> DiffImages(const uint8_t* a, const uint8_t* b);
