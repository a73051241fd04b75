#include "core/settings.h"

#include <cstring>
#include <string>

#include "core/program.h"
#include "platform/com_ports.h"
#include "platform/files.h"

uint8_t colDisplayBack;
uint8_t colInputData;
uint8_t colHighlight;
uint8_t colBorderInfo;
uint8_t colMenu;
uint8_t colError;
uint8_t colWarning;
uint8_t colWindow;
uint8_t colHelp;
uint8_t colHotLetter;
uint8_t colShadow;

uint8_t monoDisplay;

const char kSetupFileName[] = "VCP58E.BK";

uint8_t colorRecord[10];
uint8_t displayMode;
uint8_t comPort;
char dataPath[30];
char helpPath[30];

namespace {

std::string SetupFilePath() { return ProgramHome() + "/" + kSetupFileName; }

void CopyPathField(char* path, const uint8_t* field) {
    std::memset(path, 0, 30);
    std::memcpy(path, field, 28);
}

}  // namespace

void SetColorDefaults() {
    colDisplayBack = 0x1F;
    colInputData = 0x6F;
    colHighlight = 0x5F;
    colBorderInfo = 0x2F;
    colMenu = 0x3F;
    colError = 0x4C;
    colWarning = 0x4E;
    colWindow = 0x7F;
    colHelp = 0x7F;
    colHotLetter = 0x0E;
    colShadow = 0x01;
    StoreColorRecord();
}

void SetMonoColors() {
    colDisplayBack = 0x0F;
    colInputData = 0x70;
    colHighlight = 0x70;
    colBorderInfo = 0x70;
    colMenu = 0x0F;
    colError = 0x0F;
    colWarning = 0x0F;
    colWindow = 0x0F;
    colHelp = 0x0F;
    colHotLetter = 0x0F;
    colShadow = 0x00;
}

void ApplyColorRecord() {
    colDisplayBack = colorRecord[0];
    colInputData = colorRecord[1];
    colHighlight = colorRecord[2];
    colBorderInfo = colorRecord[3];
    colMenu = colorRecord[4];
    colError = colorRecord[5];
    colWarning = colorRecord[5];
    colWindow = colorRecord[6];
    colHelp = colorRecord[7];
    colHotLetter = colorRecord[8];
    colShadow = colorRecord[9];
}

void StoreColorRecord() {
    colorRecord[0] = colDisplayBack;
    colorRecord[1] = colInputData;
    colorRecord[2] = colHighlight;
    colorRecord[3] = colBorderInfo;
    colorRecord[4] = colMenu;
    colorRecord[5] = colWarning;
    colorRecord[6] = colWindow;
    colorRecord[7] = colHelp;
    colorRecord[8] = colHotLetter;
    colorRecord[9] = colShadow;
}

bool Com2Present() { return SerialDevicePresent(1); }

int ReadSetupFile() {
    uint8_t record[kSetupFileSize];
    size_t got = 0;
    diskErrorCode = 0;
    FileStatus st = ReadFileBytes(SetupFilePath(), record, sizeof record, &got);
    if (!st.ok && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    if (diskErrorCode != 0) {
        int error = diskErrorCode;
        diskErrorCode = 0;
        return error;
    }
    if (!st.ok || got < sizeof record) return 0;

    std::memcpy(colorRecord, record, 10);
    // The colours below are applied for any value but 1, so a foreign
    // byte is Color; kept as it was, it would jam the mode screen's bar.
    displayMode = record[10] == 1 ? 1 : 0;
    // 0 is COM1 and 1 is COM2; a foreign byte names no port and is COM1,
    // as COM2 is without a second port.
    comPort = record[11] == 1 && Com2Present() ? 1 : 0;
    CopyPathField(dataPath, record + 12);
    CopyPathField(helpPath, record + 40);

    if (monoDisplay == 1) {
        displayMode = 1;
        SetMonoColors();
    } else if (displayMode == 1) {
        SetMonoColors();
    } else {
        ApplyColorRecord();
    }
    return 0;
}

int WriteSetupFile() {
    uint8_t record[kSetupFileSize] = {};
    std::memcpy(record, colorRecord, 10);
    record[10] = displayMode;
    record[11] = comPort;
    std::memcpy(record + 12, dataPath, 28);
    std::memcpy(record + 40, helpPath, 28);

    // The old file stays whole until the new record is complete, and a
    // failure of the medium is reported: a failed write must neither pass
    // for success nor leave the old settings cut short. A setup file the
    // user made read-only, or something that is no file in its place, is
    // left alone without a word; the settings of this run are then lost.
    diskErrorCode = 0;
    FileStatus st =
        EnsureProgramHome() ? WriteFileSafely(SetupFilePath(), record, sizeof record) : FileStatus{false, 3, false};
    if (!st.ok && !st.readOnly && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    int error = diskErrorCode;
    diskErrorCode = 0;
    return error;
}
