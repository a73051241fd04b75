#include "core/program.h"

#include <cstdio>
#include <cstring>
#include <new>

uint8_t memoryMapMode;
uint8_t factoryMode;
uint8_t exitRequested;
char currentFileName[15];
char dataFileExt[5];
char helpFileName[15];
uint8_t diskErrorCode;
uint8_t* helpBuffer;
uint8_t helpBufferMissing;
char numberTexts[129][4];
uint16_t toneDivisor;

void RecordDiskError(uint8_t kind) {
    if (diskErrorCode == 0) diskErrorCode = kind;
}

void SetToneFrequency(int hz) {
    // The divisor the PC's tone generator takes; the terminal's bell has
    // no pitch, but the value is kept as the speaker was given it.
    toneDivisor = static_cast<uint16_t>(1193180u / static_cast<unsigned>(hz));
}

void AllocHelpBuffer() {
    helpBuffer = new (std::nothrow) uint8_t[kHelpBufferSize];
    helpBufferMissing = helpBuffer ? 0 : 1;
}

void FreeHelpBuffer() {
    delete[] helpBuffer;
    helpBuffer = nullptr;
}

void BuildNumberTexts() {
    for (int n = 0; n <= 128; n++) std::snprintf(numberTexts[n], sizeof numberTexts[n], "%3d", n);
}

// The name without its extension: up to the first point within the first
// nine characters.
void CutExtension(char* name, int size) {
    for (int i = 0; i < 9 && i < size && name[i]; i++) {
        if (name[i] == '.') {
            std::memset(name + i, 0, static_cast<size_t>(size - i));
            return;
        }
    }
}

void ReplaceFileExtension(char* name, int size) {
    CutExtension(name, size);
    size_t n = strnlen(name, static_cast<size_t>(size) - 1);
    std::snprintf(name + n, static_cast<size_t>(size) - n, "%s", dataFileExt);
}
