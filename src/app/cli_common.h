// What the command line's subcommands share: their options, the output in
// text or JSON, the progress bar and the data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/radio_image.h"

struct CliOptions {
    std::vector<std::string> ports;  // --port, in order
    std::vector<std::string> args;   // the words that are no options
    bool json = false;
    bool quiet = false;
    bool force = false;
    bool noVerify = false;
    bool csv = false;
    std::string base;    // --base
    std::string output;  // -o
    std::string log;     // --log
};

// One JSON object, built field by field.
struct JsonOut {
    std::string body;
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, long long value);
    void AddBool(const std::string& key, bool value);
    void AddList(const std::string& key, const std::vector<std::string>& values);
    void AddRaw(const std::string& key, const std::string& json);
    std::string Text() const { return "{" + body + "}"; }
};
std::string JsonString(const std::string& s);

// A data file, whole: 256 bytes. kExitOk, or kExitFile with *error.
int ReadDataFile(const std::string& path, uint8_t* image, std::string* error);
// The same; on a failure it says why on standard error (after what, e.g.
// "fleet: ") and returns false.
bool ReadDataFileOrComplain(const std::string& path, uint8_t* image, const std::string& what = "");
int WriteDataFile(const std::string& path, const uint8_t* image, std::string* error);
// The image of New data as Save would write it.
void NewDataImage(uint8_t* image);
// The bytes the clone write sends for a data file (bytes 0x00..0xEF count):
// the file as the screens load it and pack it again.
void PackedForWrite(const uint8_t* file, uint8_t* packed);

// CRC-32 of the 256 bytes as 8 hex digits (the fleet log's checksum).
std::string ImageChecksum(const uint8_t* image);
// The 8 ID characters as text; others shown as \xNN.
std::string IdText(const uint8_t* id);

// The progress bar on standard error (only when it is a terminal and not
// --quiet): a label, then one call per block.
void BeginProgress(const CliOptions& o, const char* label);
void ProgressStep(int total, int done);
void EndProgress();

// Messages: results to standard output, errors to standard error.
void Say(const std::string& text);
void Complain(const std::string& text);

// Radio commands (radio_commands.cpp).
int CommandRead(const CliOptions& o);
int CommandWrite(const CliOptions& o);
int CommandVerify(const CliOptions& o);
int CommandFleet(const CliOptions& o);
// The radio's image for diff's word "radio": kExitOk or the exit code, with
// *error.
int ReadRadioForDiff(const CliOptions& o, uint8_t* image, std::string* error);
