/*
 * Helpers shared by the command-line tools. They build JSON text, read and write whole data files
 * with a message that names the cause of a failure, make a new or repacked image through the
 * global RadioImage, give an image's CRC-32, render a model ID, and draw a progress bar on
 * standard error. NewDataImage and PackedForWrite overwrite RadioImage and the work image. The
 * progress calls go in order Begin, Step for each block, End, and share file-wide state.
 */
#include "app/cli_common.h"

#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "core/radio_image.h"
#include "files/data_files.h"
#include "platform/console.h"
#include "platform/files.h"

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            char t[8];
            std::snprintf(t, sizeof t, "\\u%04x", c);
            out += t;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

void JsonOut::AddRaw(const std::string& key, const std::string& json) {
    // The first entry gets no comma and each later one is preceded by one; the caller adds any
    // enclosing braces.
    body += (body.empty() ? "" : ",") + JsonString(key) + ":" + json;
}
void JsonOut::Add(const std::string& key, const std::string& value) { AddRaw(key, JsonString(value)); }
void JsonOut::Add(const std::string& key, long long value) { AddRaw(key, std::to_string(value)); }
void JsonOut::AddBool(const std::string& key, bool value) { AddRaw(key, value ? "true" : "false"); }
void JsonOut::AddList(const std::string& key, const std::vector<std::string>& values) {
    std::string list = "[";
    for (size_t i = 0; i < values.size(); i++) list += (i ? "," : "") + JsonString(values[i]);
    AddRaw(key, list + "]");
}

int ReadDataFile(const std::string& path, uint8_t* image, std::string* error) {
    // The buffer is one byte larger than an image, so a longer file reads kImageSize + 1 bytes and
    // is refused below rather than silently cut to size.
    uint8_t buf[kImageSize + 1];
    size_t got = 0;
    FileStatus st = ReadFileBytes(path, buf, sizeof buf, &got);
    // The folder test comes first, then a file that exists but failed to read, and otherwise the
    // path is taken as missing.
    if (!st.ok) {
        *error = DirectoryExists(path) ? path + " is a folder, not a data file"
                 : FileExists(path)    ? "cannot read " + path + ": check that you may read it"
                                       : "no data file " + path + ": check the name and the folder";
        return kExitFile;
    }
    if (got != kImageSize) {
        *error = path + " holds " + std::to_string(got) + " bytes; a data file holds " + std::to_string(kImageSize) +
                 " (save one from the program or with vcp58e read)";
        return kExitFile;
    }
    std::memcpy(image, buf, kImageSize);
    return kExitOk;
}

int WriteDataFile(const std::string& path, const uint8_t* image, std::string* error) {
    FileStatus st = WriteFileSafely(path, image, kImageSize);
    if (st.ok) return kExitOk;
    *error = st.full ? "the disk is full: " + path + " was not written"
                     : "cannot write " + path + ": check the folder exists and that you may write there";
    return kExitFile;
}

void NewDataImage(uint8_t* image) {
    ClearRadioImage();
    SetNewData(0);
    StoreWorkImage();
    ConvertImageLayout(LayoutPack);
    std::memcpy(image, RadioImage, kImageSize);
}

void PackedForWrite(const uint8_t* file, uint8_t* packed) {
    // The file goes through unpack, the work image and pack, so the bytes produced are the ones
    // the program itself would save from this file.
    std::memcpy(RadioImage, file, kImageSize);
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
    StoreWorkImage();
    ConvertImageLayout(LayoutPack);
    std::memcpy(packed, RadioImage, kImageSize);
}

std::string ImageChecksum(const uint8_t* image) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < kImageSize; i++) {
        crc ^= image[i];
        // 0u - (crc & 1) is all ones when the low bit is set, which applies the reflected
        // polynomial without a branch; the final value is inverted and printed as eight upper-case
        // hex digits.
        for (int b = 0; b < 8; b++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char t[12];
    std::snprintf(t, sizeof t, "%08X", ~crc);
    return t;
}

std::string IdText(const uint8_t* id) {
    std::string s;
    for (int i = 0; i < 8; i++) {
        // Printable ASCII is kept and any other byte becomes \xHH, so eight bytes give at most 32
        // characters.
        if (id[i] >= 0x20 && id[i] < 0x7F) {
            s.push_back(static_cast<char>(id[i]));
        } else {
            char t[8];
            std::snprintf(t, sizeof t, "\\x%02X", id[i]);
            s += t;
        }
    }
    return s;
}

namespace {
bool progressOn = false;
const char* progressLabel = "";
}  // namespace

void BeginProgress(const CliOptions& o, const char* label) {
    // The bar is shown only on a terminal and not under quiet, so redirected error output gets no
    // carriage-return lines.
    progressOn = !o.quiet && ErrIsTerminal();
    progressLabel = label;
}

void ProgressStep(int total, int done) {
    if (!progressOn) return;
    // total 255 counts 32 blocks, 239 counts 30; done is the block's address.
    const int blocks = (total + 1) / 8;
    const int moved = done / 8 + 1;
    constexpr int kWidth = 32;
    std::string bar(static_cast<size_t>(moved * kWidth / (blocks ? blocks : 1)), '#');
    bar.resize(kWidth, '.');
    char line[128];
    std::snprintf(line, sizeof line, "\r%-10s [%s] %2d/%d blocks", progressLabel, bar.c_str(), moved, blocks);
    WriteErr(line);
}

void EndProgress() {
    if (!progressOn) return;
    // A drawn line is 58 characters, so 60 spaces cover it before the cursor returns to column 0.
    WriteErr("\r" + std::string(60, ' ') + "\r");
    progressOn = false;
}

void Say(const std::string& text) { WriteOut(text + "\n"); }
void Complain(const std::string& text) { WriteErr("vcp58e: " + text + "\n"); }

bool ReadDataFileOrComplain(const std::string& path, uint8_t* image, const std::string& what) {
    std::string error;
    if (ReadDataFile(path, image, &error) == kExitOk) return true;
    Complain(what + error);
    return false;
}
