// Data files from anywhere: any 0..300 bytes are loaded, shown on every
// screen of the editors, and saved. A load and save may change only what
// the load repairs by design; a second load and save changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/channel_editor.h"
#include "edit/key_features.h"
#include "edit/lists.h"
#include "files/data_files.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "screen_runner.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

ScriptedHost scripted;

// What LoadDataFile does with the bytes it read.
void Load(const uint8_t* data, size_t size) {
    std::memcpy(RadioImage, data, size);
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
    if (WorkImage[kTotTime] == 0) {
        WorkImage[kTotPreAlert] = WorkImage[kTotRekeyTime] = WorkImage[kTotResetTime] = 0;
    }
    FixEmptyCodes();
}

// What SaveDataFile writes.
void Save(uint8_t* out) {
    StoreWorkImage();
    ConvertImageLayout(LayoutPack);
    std::memcpy(out, RadioImage, kImageSize);
}

// A code word of the file that held exactly 0xFFFF gets its default.
bool EmptyCode(const uint8_t* file, int channel, int code) {
    int o = CodeOffset(channel, code);
    return file[o] == 0xFF && file[o + 1] == 0xFF;
}

// Whether the load may have repaired this byte: an empty code slot, or the
// select number of a channel that had one.
bool RepairedCodeByte(const uint8_t* file, int offset) {
    for (int c = 0; c < kChannels; c++) {
        bool any = false;
        for (int k = 0; k < kCodesPerChannel; k++) {
            int o = CodeOffset(c, k);
            if ((offset == o || offset == o + 1) && EmptyCode(file, c, k)) return true;
            any = any || EmptyCode(file, c, k);
        }
        if (offset == kChCodeSelect + 2 * c && any) return true;
    }
    return false;
}

void Key(uint8_t ch, uint8_t scanCode) { scripted.Key(ch, scanCode); }

void DrawEveryScreen() {
    SaveScreen(0);
    DrawMainFrame(0);
    RedrawChannelRowsInto(0);
    DrawMainStatus(0);
    ShowScreen(0);
    for (int c = 0; c < kChannels; c++) {
        savedCursor[0] = static_cast<uint8_t>(c);
        for (int col = 0; col < 11; col++) {
            savedCursor[1] = static_cast<uint8_t>(col);
            editorModel = modelIndex;
            Key(0, scan::F1 + 1);  // F2: the list of the cell
            Key(0, scan::Down);
            RunScreen(scripted, [] { RunChannelEditor(); });
        }
    }
    savedCursor[0] = savedCursor[1] = 0;
    RunScreen(scripted, [] { EditKeyAssignment(); });
    for (int row = 0; row < 5; row++) {
        featureRow = static_cast<uint8_t>(row);
        RunScreen(scripted, [] { EditOptionalFeatures(); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300) return 0;
    SetHost(&scripted);
    scripted.idleLimit = 2;
    std::strcpy(dataFileExt, ".U1T");
    std::strcpy(currentFileName, "FUZZ.U1T");
    SetColorDefaults();
    ClearRadioImage();
    modelIndex = 0;

    // The file as it stands after the load: bytes beyond a short file keep
    // the image's previous contents.
    uint8_t file[kImageSize];
    std::memset(file, 0xFF, sizeof file);
    std::memcpy(file, data, size < kImageSize ? size : kImageSize);
    size_t n = size < kImageSize ? size : kImageSize;

    Load(file, n);
    uint8_t first[kImageSize];
    Save(first);

    bool older = std::memcmp(file + kModelCode, kModelCodeOld, 5) == 0;
    for (int i = 0; i < kImageSize; i++) {
        if (first[i] == file[i]) continue;
        bool repaired = RepairedCodeByte(file, i) || (file[kTotTime] == 0 && i >= kTotPreAlert && i <= kTotResetTime);
        // The older layout keeps only its own places of the first three
        // frequencies, and no steps or band information for them.
        bool relaid = older && ((i >= 0x10 && i <= 0x18) || (i >= 0x1C && i <= 0x2F) || (i >= 0x3C && i <= 0x3F) ||
                                (i >= 0xD0 && i <= 0xD2));
        if (!repaired && !relaid) std::abort();
    }

    Load(first, kImageSize);
    uint8_t second[kImageSize];
    Save(second);
    if (std::memcmp(first, second, kImageSize) != 0) std::abort();

    Load(first, kImageSize);
    DrawEveryScreen();
    return 0;
}
