/*
 * Converts the radio image to and from text, one named field at a time. BuildFields builds the
 * field table once: the named fields sorted by offset, with a one-byte Byte field for every byte
 * between and after them, so the table covers the image from 0 to kImageSize in order. FieldText
 * shows a field as friendly text only when ParseFriendly turns that text back into the same bytes,
 * and as bracketed hex otherwise; ParseFieldText accepts either form. ExportImageText and
 * ImportImageText use NAME = VALUE lines, ExportChannelCsv and ImportCsv use the channel table as
 * CSV, and DiffImages lists the fields two images differ in. Both imports work on a copy and write
 * the image only when every line was accepted.
 */
#include "edit/image_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/radio_image.h"
#include "edit/codes.h"

namespace {

// The text of an empty entry (0xFF bytes) in both directions; ParseFriendly compares it against
// the input in lower case.
constexpr char kNone[] = "none";
constexpr char kOffText[] = "Off";
// Indexed by the stored moni key byte 0..3; ParseFriendly matches these texts without regard to
// case.
const char* const kMoniTexts[4] = {kOffText, "Monitor Momentary", "Monitor Lock", "SQ Off Momentary"};
// Twelve cells; ImportCsv requires each data line to have as many cells as this heading.
const char* const kCsvHeading = "Ch,Frequency,Select No,No.1,No.2,No.3,No.4,No.5,No.6,No.7,No.8,No.9";

// Strips blanks, tabs, CR and LF at both ends; an all-blank text gives "".
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower case, blanks trimmed and runs of blanks as one.
std::string NameKey(const std::string& name) {
    std::string out;
    // Trimming first means no trailing blank can be left, so "  CH 1\t  select No " gives "ch 1
    // select no".
    for (char c : Trim(name)) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() == ' ') continue;
            c = ' ';
        }
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// 63 gives "0x3F", the form the Hex and Byte cases of ParseFriendly read back.
std::string HexByte(uint8_t b) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%02X", b);
    return t;
}

// {0x12, 0x34} gives "[12 34]"; t holds a blank, two digits and the NUL.
std::string RawText(const uint8_t* bytes, int size) {
    std::string s = "[";
    for (int i = 0; i < size; i++) {
        char t[4];
        std::snprintf(t, sizeof t, "%s%02X", i ? " " : "", bytes[i]);
        s += t;
    }
    return s + "]";
}

// "[12 34]": exactly size bytes in hex.
bool ParseRaw(const std::string& text, int size, uint8_t* out) {
    // Blanks may stand anywhere between the brackets, so "[ 12  34 ]" is read, but each pair of
    // hex digits must be followed by a blank or the end: "[123 4]" fails. Too many bytes fail
    // inside the loop, too few at the end. out may be partly written on failure, so callers pass a
    // scratch buffer.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    std::string body = text.substr(1, text.size() - 2);
    int n = 0;
    size_t i = 0;
    while (i < body.size()) {
        if (body[i] == ' ') {
            i++;
            continue;
        }
        if (i + 1 >= body.size() || !std::isxdigit(static_cast<unsigned char>(body[i])) ||
            !std::isxdigit(static_cast<unsigned char>(body[i + 1])))
            return false;
        if (i + 2 < body.size() && body[i + 2] != ' ') return false;
        if (n == size) return false;
        out[n++] = static_cast<uint8_t>(std::strtol(body.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return n == size;
}

// A whole decimal number from lo to hi.
bool ParseNumber(const std::string& text, long lo, long hi, long* value) {
    // Only digits, no sign or blanks; nine digits at most keeps the value below 2^31, so strtol
    // cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value >= lo && *value <= hi;
}

// "462.55000", "462.55" or "46.25": at most three MHz digits and five
// decimals, into the four BCD bytes (lowest digits first).
bool ParseFrequency(const std::string& text, uint8_t* bcd) {
    // "46.25" gives MHz "046" and decimals "25000", so digits "04625000" and bytes 0x00, 0x50,
    // 0x62, 0x04. "462." is read as 462 MHz; ".5", a second point or more than five decimals is
    // refused.
    size_t dot = text.find('.');
    std::string mhz = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (mhz.empty() || mhz.size() > 3 || frac.size() > 5) return false;
    for (char c : mhz + frac)
        if (c < '0' || c > '9') return false;
    std::string digits = std::string(3 - mhz.size(), '0') + mhz + frac + std::string(5 - frac.size(), '0');
    for (int n = 0; n < 4; n++)
        bcd[3 - n] = static_cast<uint8_t>((digits[2 * static_cast<size_t>(n)] - '0') << 4 |
                                          (digits[2 * static_cast<size_t>(n) + 1] - '0'));
    return true;
}

// "none" for an empty entry, "" when a nibble is above 9 (so callers fall back to hex), otherwise
// the nine-character form such as "046.25000", which ParseFrequency reads back.
std::string FrequencyText(const uint8_t* bcd) {
    if (bcd[0] == 0xFF && bcd[1] == 0xFF && bcd[2] == 0xFF && bcd[3] == 0xFF) return kNone;
    for (int i = 0; i < 4; i++)
        if ((bcd[i] >> 4) > 9 || (bcd[i] & 0x0F) > 9) return "";
    char t[kFreqTextSize];
    FormatFrequencyBytes(bcd, t);
    return t;
}

// The shown form of a value, or "" when it has none (foreign data).
std::string FriendlyText(const ImageField& f, const uint8_t* p) {
    // Code words are stored low byte first. Chars fields are stored last character first, and any
    // byte that is not printable without a blank makes the text "". Seconds multiply by the
    // field's unit: TOT (unit 30) byte 2 gives "60 s". TuningInv shows 255 minus the byte, so 0x10
    // gives 239.
    switch (f.kind) {
        case FieldKind::FreqNo:
        case FieldKind::Select: return p[0] == 0xFF ? kNone : std::to_string(p[0]);
        case FieldKind::Step:
            if (p[0] == 0xFF) return kNone;
            return p[0] <= 3 ? Trim(StepText(p[0])) : "";
        case FieldKind::Frequency: return FrequencyText(p);
        case FieldKind::Code: {
            uint16_t word = static_cast<uint16_t>(p[0] | p[1] << 8);
            if (word == kNoCode) return kNone;
            char t[kCodeTextSize];
            FormatCodeWord(word, t);
            return Trim(t);
        }
        case FieldKind::Chars: {
            std::string s;
            for (int i = f.size - 1; i >= 0; i--) {
                if (p[i] < 0x21 || p[i] > 0x7E) return "";
                s.push_back(static_cast<char>(p[i]));
            }
            return s;
        }
        case FieldKind::MoniKey: return p[0] < 4 ? kMoniTexts[p[0]] : "";
        case FieldKind::Seconds: return p[0] == 0 ? kOffText : std::to_string(p[0] * f.unit) + " s";
        case FieldKind::Number:
        case FieldKind::Tuning: return std::to_string(p[0]);
        case FieldKind::TuningInv: return std::to_string(255 - p[0]);
        case FieldKind::Hex:
        case FieldKind::Byte: return HexByte(p[0]);
    }
    return "";
}

// The description that follows "is not" in the error messages of ParseFieldText's callers.
const char* Expected(const ImageField& f) {
    switch (f.kind) {
        case FieldKind::FreqNo: return "a frequency number 1 to 9, or none";
        case FieldKind::Select: return "a select number 1 to 9, or none";
        case FieldKind::Step: return "a step 5.00k, 6.25k, 10.0k or 12.5k, or none";
        case FieldKind::Frequency: return "a frequency in MHz such as 462.55000, or none";
        case FieldKind::Code: return "a QT tone such as 67.0, a DQT code such as D023N, or none";
        case FieldKind::Chars: return "printable characters, as many as the field has";
        case FieldKind::MoniKey: return "Off, Monitor Momentary, Monitor Lock or SQ Off Momentary";
        case FieldKind::Seconds: return "Off or seconds such as 60 s";
        case FieldKind::Number:
        case FieldKind::Tuning:
        case FieldKind::TuningInv: return "a number 0 to 255";
        case FieldKind::Hex:
        case FieldKind::Byte: return "a byte such as 0x3F";
    }
    return "";
}

// The reverse of FriendlyText, writing f.size bytes into out; "none" in any case stands for 0xFF
// bytes.
bool ParseFriendly(const ImageField& f, const std::string& text, uint8_t* out) {
    long v = 0;
    const bool none = Lower(text) == kNone;
    switch (f.kind) {
        case FieldKind::FreqNo:
        case FieldKind::Select:
            if (none) {
                out[0] = 0xFF;
                return true;
            }
            // Any number 0..254 is accepted here; 0xFF is kept for "none".
            if (!ParseNumber(text, 0, 254, &v)) return false;
            out[0] = static_cast<uint8_t>(v);
            return true;
        case FieldKind::Step:
            if (none) {
                out[0] = 0xFF;
                return true;
            }
            for (int s = 0; s <= 3; s++) {
                // Accepts "6.25k" or "6.25kHz" in any case.
                if (Lower(text) == Lower(Trim(StepText(s))) || Lower(text) == Lower(Trim(StepText(s))) + "hz") {
                    out[0] = static_cast<uint8_t>(s);
                    return true;
                }
            }
            return false;
        case FieldKind::Frequency:
            if (none) {
                std::memset(out, 0xFF, 4);
                return true;
            }
            return ParseFrequency(text, out);
        case FieldKind::Code: {
            if (none) {
                out[0] = out[1] = 0xFF;
                return true;
            }
            // At most five characters, so "D023N" is the longest text; t is zero-filled and longer
            // than the text, so ParseCodeText can append the 'N' to "D023".
            if (text.empty() || text.size() > 5) return false;
            char t[kCodeTextSize + 2] = {};
            std::memcpy(t, text.c_str(), text.size());
            // A tone must be a number with at most one decimal: nothing
            // else may follow it, and it must lie within the QT range.
            if (t[0] != 'D') {
                char* end = nullptr;
                std::strtod(t, &end);
                if (end == t || *end != '\0') return false;
                size_t dot = text.find('.');
                if (dot != std::string::npos && text.size() - dot > 2) return false;
            }
            uint16_t word = 0;
            bool clamped = false;
            // Unlike ParseCode, a tone outside 67.0..250.3 is refused here instead of being pulled
            // to the limit.
            if (ParseCodeText(t, &word, &clamped) != 0 || clamped) return false;
            out[0] = static_cast<uint8_t>(word);
            out[1] = static_cast<uint8_t>(word >> 8);
            return true;
        }
        case FieldKind::Chars:
            // The text must fill the field exactly and is stored reversed: "AB" into a 2-byte
            // field gives out[0] 'B' and out[1] 'A', matching the order FriendlyText reads in.
            if (static_cast<int>(text.size()) != f.size) return false;
            for (int i = 0; i < f.size; i++) {
                char c = text[static_cast<size_t>(f.size - 1 - i)];
                if (c < 0x21 || c > 0x7E) return false;
                out[i] = static_cast<uint8_t>(c);
            }
            return true;
        case FieldKind::MoniKey:
            for (int m = 0; m < 4; m++) {
                if (Lower(text) == Lower(kMoniTexts[m])) {
                    out[0] = static_cast<uint8_t>(m);
                    return true;
                }
            }
            return false;
        case FieldKind::Seconds: {
            if (Lower(text) == "off") {
                out[0] = 0;
                return true;
            }
            std::string n = text;
            // "60 s", "60s" and "60" are read alike.
            if (n.size() > 1 && Lower(n.substr(n.size() - 1)) == "s") n = Trim(n.substr(0, n.size() - 1));
            // The value must be a multiple of the unit: for TOT (unit 30) "90" stores 3, while
            // "100" is refused.
            if (!ParseNumber(n, 1, 255L * f.unit, &v) || v % f.unit != 0) return false;
            out[0] = static_cast<uint8_t>(v / f.unit);
            return true;
        }
        case FieldKind::Number:
        case FieldKind::Tuning:
        case FieldKind::TuningInv:
            if (!ParseNumber(text, 0, 255, &v)) return false;
            out[0] = static_cast<uint8_t>(f.kind == FieldKind::TuningInv ? 255 - v : v);
            return true;
        case FieldKind::Hex:
        case FieldKind::Byte: {
            std::string t = Lower(text);
            // "0x" and one or two hex digits in any case, so "0x3f" stores 0x3F.
            if (t.size() < 3 || t.size() > 4 || t.compare(0, 2, "0x") != 0) return false;
            for (size_t i = 2; i < t.size(); i++)
                if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
            out[0] = static_cast<uint8_t>(std::strtol(t.c_str() + 2, nullptr, 16));
            return true;
        }
    }
    return false;
}

// Only the frequency No fields carry a channel; DiffImages uses it to resolve the channel's
// frequency.
std::vector<ImageField> BuildFields() {
    std::vector<ImageField> named;
    auto add = [&](std::string name, int offset, int size, FieldKind kind, int unit = 0, int channel = -1) {
        named.push_back({std::move(name), offset, size, kind, unit, channel});
    };
    for (int c = 0; c < kChannels; c++) {
        std::string ch = "ch " + std::to_string(c + 1);
        add(ch + " frequency No", kChFreqNo + 2 * c, 1, FieldKind::FreqNo, 0, c);
        add(ch + " select No", kChCodeSelect + 2 * c, 1, FieldKind::Select);
    }
    for (int i = 0; i < kFreqEntries; i++) {
        add("freq " + std::to_string(i + 1) + " step", kFreqStep + i, 1, FieldKind::Step);
        add("freq " + std::to_string(i + 1), kFreqTable + 4 * i, 4, FieldKind::Frequency);
    }
    for (int c = 0; c < kChannels; c++)
        for (int k = 0; k < kCodesPerChannel; k++)
            add("ch " + std::to_string(c + 1) + " QT/DQT No." + std::to_string(k + 1), CodeOffset(c, k), 2,
                FieldKind::Code);
    add("radio type 2", kRadioType2, 2, FieldKind::Chars);
    add("band info", kBandInfo, 1, FieldKind::Chars);
    add("model", kModelCode, 5, FieldKind::Chars);
    add("moni key", kMoniKey, 1, FieldKind::MoniKey);
    add("TOT", kTotTime, 1, FieldKind::Seconds, 30);
    add("TOT pre-alert", kTotPreAlert, 1, FieldKind::Seconds, 5);
    add("TOT rekey time", kTotRekeyTime, 1, FieldKind::Seconds, 1);
    add("TOT reset time", kTotResetTime, 1, FieldKind::Seconds, 1);
    add("squelch level", kSquelchLevel, 1, FieldKind::Number);
    add("options", kOptionBits, 1, FieldKind::Hex);
    add("tuning battery", kTuneBattery, 1, FieldKind::TuningInv);
    add("tuning squelch tight", kTuneSqlTight, 1, FieldKind::TuningInv);
    add("tuning squelch open", kTuneSqlOpen, 1, FieldKind::TuningInv);
    add("tuning RF high", kTuneRfHigh, 1, FieldKind::Tuning);
    add("tuning QT deviation", kTuneQtDev, 1, FieldKind::Tuning);
    add("tuning DQT deviation", kTuneDqtDev, 1, FieldKind::Tuning);
    add("tuning RF low", kTuneRfLow, 1, FieldKind::Tuning);
    // Sorting by offset gives the export its order and lets the loop below fill the gaps between
    // fields.
    std::sort(named.begin(), named.end(), [](const ImageField& a, const ImageField& b) { return a.offset < b.offset; });

    std::vector<ImageField> all;
    int at = 0;
    // Each gap before a named field becomes one-byte Byte fields, named by their offset in hex.
    for (const ImageField& f : named) {
        for (; at < f.offset; at++)
            all.push_back({"byte " + HexByte(static_cast<uint8_t>(at)), at, 1, FieldKind::Byte, 0, -1});
        all.push_back(f);
        at = f.offset + f.size;
    }
    // Bytes after the last named field up to kImageSize get Byte fields too.
    for (; at < kImageSize; at++)
        all.push_back({"byte " + HexByte(static_cast<uint8_t>(at)), at, 1, FieldKind::Byte, 0, -1});
    return all;
}

// Splits at LF and drops a CR at the end of a line, so CRLF text reads alike. A final newline adds
// no empty line, and an empty text gives no lines: "a\n\nb" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

// Double quotes open and close quoted parts, "" inside them is one quote, and commas inside them
// do not split. Each cell is trimmed, so 1, "a,b" ,x gives "1", "a,b", "x". An empty line gives
// one empty cell.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell.push_back('"');
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell.push_back(c);
        }
    }
    cells.push_back(Trim(cell));
    return cells;
}

// Single quotes around an offending value in error messages.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The CSV cells of a channel: frequency, select number, nine codes; empty
// where the screens show nothing.
std::vector<std::string> ChannelCells(int c, const uint8_t* image) {
    std::vector<std::string> cells;
    const ImageField* no = FindImageField("ch " + std::to_string(c + 1) + " frequency No");
    uint8_t n = image[no->offset];
    const bool hasFreq = n != 0 && n != 0xFF;
    std::string freq = ChannelFrequencyText(c, image);
    // Empty cell for a channel without frequency number. "#n" when the entry it points to is empty
    // or not BCD, so the cell still carries the number. A number above kFreqEntries shows as the
    // "No.n" text of ChannelFrequencyText.
    if (!hasFreq)
        cells.push_back("");
    else if (freq == kNone || freq.empty() || freq[0] == '[')
        cells.push_back("#" + std::to_string(n));
    else
        cells.push_back(freq);
    const ImageField* sel = FindImageField("ch " + std::to_string(c + 1) + " select No");
    // Select and code cells come from FieldText, so bytes that do not read back show as bracketed
    // hex, which ImportCsv accepts again.
    std::string s = FieldText(*sel, image);
    cells.push_back(s == kNone ? "" : s);
    for (int k = 0; k < kCodesPerChannel; k++) {
        const ImageField* f = FindImageField("ch " + std::to_string(c + 1) + " QT/DQT No." + std::to_string(k + 1));
        std::string t = FieldText(*f, image);
        cells.push_back(t == kNone ? "" : t);
    }
    return cells;
}

bool ImportCsv(const std::vector<std::string>& lines, uint8_t* image, std::string* error) {
    uint8_t work[kImageSize];
    std::memcpy(work, image, kImageSize);
    std::vector<std::string> heading = SplitCsv(lines[0]);
    std::vector<std::string> names = SplitCsv(kCsvHeading);
    bool seen[kChannels] = {};
    for (size_t ln = 1; ln < lines.size(); ln++) {
        const std::string where = "line " + std::to_string(ln + 1);
        if (Trim(lines[ln]).empty()) continue;
        std::vector<std::string> cells = SplitCsv(lines[ln]);
        if (cells.size() != names.size()) {
            *error = where + ": " + std::to_string(cells.size()) + " cells, the heading has " +
                     std::to_string(names.size()) + " (" + kCsvHeading + ")";
            return false;
        }
        long ch = 0;
        if (!ParseNumber(cells[0], 1, kChannels, &ch)) {
            *error = where + ", field Ch: " + Quote(cells[0]) + " is not a channel 1 to 4";
            return false;
        }
        const int c = static_cast<int>(ch - 1);
        if (seen[c]) {
            *error = where + ", field Ch: channel " + cells[0] + " is given twice";
            return false;
        }
        seen[c] = true;
        // A cell that reads as the base already shows keeps the base's bytes.
        std::vector<std::string> base = ChannelCells(c, image);
        const std::string chName = "ch " + std::to_string(c + 1);
        for (size_t i = 1; i < cells.size(); i++) {
            if (cells[i] == base[i - 1]) continue;
            const std::string field = where + ", field " + names[i];
            if (i == 1) {
                uint8_t& no = work[FindImageField(chName + " frequency No")->offset];
                long n = 0;
                // An empty cell clears the number to 0xFF; "#n" stores n itself without looking at
                // the table.
                if (cells[i].empty()) {
                    no = 0xFF;
                } else if (cells[i][0] == '#' && ParseNumber(cells[i].substr(1), 0, 254, &n)) {
                    no = static_cast<uint8_t>(n);
                } else {
                    uint8_t bcd[4];
                    if (!ParseFrequency(cells[i], bcd)) {
                        *error = field + ": " + Quote(cells[i]) + " is not a frequency in MHz such as 462.55000";
                        return false;
                    }
                    // The MHz text must match an entry of the base table byte for byte, and the
                    // first match wins: "462.55" matches an entry holding 0x00 0x50 0x25 0x46, and
                    // if that entry is the third, the number stored is 3.
                    int found = -1;
                    for (int e = 0; e < kFreqEntries && found < 0; e++)
                        if (std::memcmp(image + kFreqTable + 4 * e, bcd, 4) == 0) found = e;
                    if (found < 0) {
                        *error = field + ": " + cells[i] +
                                 " is not in the frequency table of the base data (the CSV changes only the "
                                 "channel table; add it to the table first)";
                        return false;
                    }
                    no = static_cast<uint8_t>(found + 1);
                }
                continue;
            }
            // Cell 2 is the select number and cell i from 3 on is code No.(i-2), so cell 3 is
            // No.1.
            const ImageField* f = i == 2 ? FindImageField(chName + " select No")
                                         : FindImageField(chName + " QT/DQT No." + std::to_string(i - 2));
            std::string why;
            // An empty cell stands for "none".
            if (!ParseFieldText(*f, cells[i].empty() ? kNone : cells[i], work, &why)) {
                *error = field + ": " + Quote(cells[i]) + " is not " + why;
                return false;
            }
        }
    }
    std::memcpy(image, work, kImageSize);
    return true;
}

}  // namespace

// Built on the first call and kept, so the reference and pointers into the vector stay valid.
const std::vector<ImageField>& ImageFields() {
    static const std::vector<ImageField> fields = BuildFields();
    return fields;
}

const ImageField* FindImageField(const std::string& name) {
    // Keys are NameKey forms, so a lookup ignores case and extra blanks: "CH 1  Select no" finds
    // "ch 1 select No". An unknown name gives null.
    static const std::map<std::string, size_t> index = [] {
        std::map<std::string, size_t> m;
        const std::vector<ImageField>& all = ImageFields();
        for (size_t i = 0; i < all.size(); i++) m[NameKey(all[i].name)] = i;
        return m;
    }();
    auto it = index.find(NameKey(name));
    return it == index.end() ? nullptr : &ImageFields()[it->second];
}

std::string FieldText(const ImageField& f, const uint8_t* image) {
    const uint8_t* p = image + f.offset;
    std::string text = FriendlyText(f, p);
    // Only a text that gives back the very same bytes is shown as such.
    uint8_t back[8];
    if (!text.empty() && text[0] != '[' && ParseFriendly(f, text, back) &&
        std::memcmp(back, p, static_cast<size_t>(f.size)) == 0)
        return text;
    return RawText(p, f.size);
}

// Trims the text and tries bracketed hex before friendly text. Only the field's own bytes are
// written, and only on success. On failure image is untouched and why, when not null, gets the
// expected form.
bool ParseFieldText(const ImageField& f, const std::string& text, uint8_t* image, std::string* why) {
    std::string t = Trim(text);
    uint8_t value[8];
    if (ParseRaw(t, f.size, value) || ParseFriendly(f, t, value)) {
        std::memcpy(image + f.offset, value, static_cast<size_t>(f.size));
        return true;
    }
    if (why)
        *why = std::string(Expected(f)) + ", or its " + std::to_string(f.size) + " byte" + (f.size > 1 ? "s" : "") +
               " in hex in brackets";
    return false;
}

// "none" for number 0 or 0xFF, and also for an empty entry through FrequencyText. Numbers count
// from 1, so number 3 reads entry 2. A number above kFreqEntries gives "No.n", and an entry that
// is not BCD gives its bytes in hex.
std::string ChannelFrequencyText(int channel, const uint8_t* image) {
    uint8_t n = image[kChFreqNo + 2 * channel];
    if (n == 0 || n == 0xFF) return kNone;
    if (n > kFreqEntries) return "No." + std::to_string(n);
    std::string t = FrequencyText(image + kFreqTable + 4 * (n - 1));
    return t.empty() ? RawText(image + kFreqTable + 4 * (n - 1), 4) : t;
}

// The heading lines start with '#', which ImportImageText skips. Every value is either a checked
// friendly text or bracketed hex, and ParseFieldText reads both back to the same bytes.
std::string ExportImageText(const uint8_t* image) {
    std::string out =
        "# vcp58e data as text: one field a line, NAME = VALUE. \"none\" is an empty entry;\n"
        "# a value in brackets gives the field's bytes in hex as they are.\n";
    for (const ImageField& f : ImageFields()) out += f.name + " = " + FieldText(f, image) + "\n";
    return out;
}

std::string ExportChannelCsv(const uint8_t* image) {
    std::string out = std::string(kCsvHeading) + "\n";
    for (int c = 0; c < kChannels; c++) {
        out += std::to_string(c + 1);
        for (const std::string& cell : ChannelCells(c, image)) {
            // A cell containing a comma or quote is put in quotes with its quotes doubled, which
            // SplitCsv undoes.
            bool quote = cell.find_first_of(",\"") != std::string::npos;
            std::string q = cell;
            if (quote) {
                q.clear();
                for (char ch : cell) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                q = "\"" + q + "\"";
            }
            out += "," + q;
        }
        out += "\n";
    }
    return out;
}

// Only the first non-blank line decides: its first cell must be "ch" in any case, with more cells
// after it. A NAME = VALUE line such as "ch 1 select No = 3" is one whole cell, and an exported
// '#' heading line does not start with "ch" either.
bool LooksLikeChannelCsv(const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    for (const std::string& l : lines) {
        if (Trim(l).empty()) continue;
        std::vector<std::string> cells = SplitCsv(l);
        return !cells.empty() && Lower(cells[0]) == "ch" && cells.size() > 1;
    }
    return false;
}

bool ImportImageText(const std::string& text, uint8_t* image, std::string* error) {
    std::vector<std::string> lines = SplitLines(text);
    if (LooksLikeChannelCsv(text)) {
        // Blank lines before the heading are skipped.
        size_t first = 0;
        while (first < lines.size() && Trim(lines[first]).empty()) first++;
        std::vector<std::string> rest(lines.begin() + static_cast<long>(first), lines.end());
        std::string err;
        if (!ImportCsv(rest, image, &err)) {
            // Line numbers count from the top of the file.
            if (err.compare(0, 5, "line ") == 0) {
                size_t end = err.find_first_not_of("0123456789", 5);
                long n = std::strtol(err.c_str() + 5, nullptr, 10) + static_cast<long>(first);
                err = "line " + std::to_string(n) + err.substr(end);
            }
            *error = err;
            return false;
        }
        return true;
    }
    // Blank and '#' lines are skipped. A field given twice is refused with the line it was first
    // given on. Fields not named keep their bytes, and image changes only when every line was
    // accepted.
    uint8_t work[kImageSize];
    std::memcpy(work, image, kImageSize);
    std::map<const ImageField*, size_t> given;
    for (size_t ln = 0; ln < lines.size(); ln++) {
        const std::string where = "line " + std::to_string(ln + 1);
        std::string line = Trim(lines[ln]);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *error = where + ": expected NAME = VALUE, found " + Quote(line);
            return false;
        }
        std::string name = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        const ImageField* f = FindImageField(name);
        if (f == nullptr) {
            *error = where + ": there is no field named " + Quote(name) + " (see vcp58e export for the names)";
            return false;
        }
        if (auto it = given.find(f); it != given.end()) {
            *error = where + ", field " + f->name + ": given already on line " + std::to_string(it->second);
            return false;
        }
        given[f] = ln + 1;
        std::string why;
        if (!ParseFieldText(*f, value, work, &why)) {
            *error = where + ", field " + f->name + ": " + Quote(value) + " is not " + why;
            return false;
        }
    }
    std::memcpy(image, work, kImageSize);
    return true;
}

// Compares fields in offset order and lists each changed one as "name old -> new". For a frequency
// No field, the channel's resolved frequency is also compared before that check. This reports a
// channel whose number stayed 3 while entry 3 changed, e.g. "ch 1 frequency 462.55000 ->
// 462.57500".
std::vector<std::string> DiffImages(const uint8_t* a, const uint8_t* b) {
    std::vector<std::string> out;
    for (const ImageField& f : ImageFields()) {
        if (f.kind == FieldKind::FreqNo) {
            std::string fa = ChannelFrequencyText(f.channel, a), fb = ChannelFrequencyText(f.channel, b);
            if (fa != fb) out.push_back("ch " + std::to_string(f.channel + 1) + " frequency " + fa + " -> " + fb);
        }
        if (std::memcmp(a + f.offset, b + f.offset, static_cast<size_t>(f.size)) == 0) continue;
        out.push_back(f.name + " " + FieldText(f, a) + " -> " + FieldText(f, b));
    }
    return out;
}
