#include "files/data_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/channel_editor.h"
#include "files/disk_checks.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

char entryName[kDosNameSize];

namespace {

// A disk error the operation met: the box, a key, the code cleared.
int ReportDiskError() {
    ShowDiskError(diskErrorCode);
    WaitAnyKey();
    diskErrorCode = 0;
    return 1;
}

}  // namespace

void ReportBadFileName() {
    ErrorBox("Bad file name. Press any key.", 0);
    WaitAnyKey();
}

void BuildDataFilePath(const char* name, char* out) {
    size_t len = strnlen(dataPath, sizeof dataPath);
    std::snprintf(out, kPathSize, "%.*s%s%s", static_cast<int>(len), dataPath, len > 3 ? "\\" : "", name);
}

// The host path of a data file in dataPath, with diskErrorCode cleared
// first and set when the medium failed while looking.
static bool DataFileHostPath(const char* name, std::string* hostPath) {
    char dosPath[kPathSize];
    BuildDataFilePath(name, dosPath);
    diskErrorCode = 0;
    FileStatus st = ResolveDosPath(dosPath, hostPath);
    if (!st.ok && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    return st.ok;
}

int LoadDataFile(const char* name) {
    editorModel = modelIndex;
    std::string path;
    uint8_t data[kImageSize];
    size_t got = 0;
    bool opened = DataFileHostPath(name, &path);
    if (opened) {
        FileStatus st = ReadFileBytes(path, data, sizeof data, &got);
        if (!st.ok && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
        opened = st.ok;
    }
    if (diskErrorCode != 0) return ReportDiskError();
    if (!opened) return 2;

    TakeLoadedImage(data, got);
    std::snprintf(currentFileName, sizeof currentFileName, "%s", name);
    lastKey = KeyEsc;
    RedrawTableHeadings();
    return 0;
}

void TakeLoadedImage(const uint8_t* data, size_t got) {
    // A shorter file leaves the rest of the image as it was.
    std::memcpy(RadioImage, data, got < kImageSize ? got : kImageSize);
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
    if (WorkImage[kTotTime] == 0) {
        WorkImage[kTotPreAlert] = 0;
        WorkImage[kTotRekeyTime] = 0;
        WorkImage[kTotResetTime] = 0;
    }
    FixEmptyCodes();
}

int SaveDataFile(const char* name) {
    std::string path;
    if (!DataFileHostPath(name, &path)) return diskErrorCode ? ReportDiskError() : 2;

    StoreWorkImage();
    ConvertImageLayout(LayoutPack);
    // The new file replaces the old one only once it is whole on the disk,
    // and every byte written is counted: a failed save never destroys the
    // file that was there and never passes for a success.
    FileStatus st = WriteFileSafely(path, RadioImage, kImageSize);
    if (!st.ok) {
        if (st.full) {
            ErrDiskFull();
            WaitAnyKey();
            diskErrorCode = 0;
            return 1;
        }
        if (!st.diskError) return 2;
        RecordDiskError(static_cast<uint8_t>(st.diskError));
    }
    if (diskErrorCode != 0) return ReportDiskError();
    std::snprintf(currentFileName, sizeof currentFileName, "%s", name);
    lastKey = KeyEsc;
    return 0;
}

int DeleteDataFile(const char* name) {
    std::string path;
    if (DataFileHostPath(name, &path)) {
        // A file the user made read-only is kept: "write protect".
        FileStatus st = RemoveFile(path);
        if (st.ok) return 0;
        if (st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    }
    if (diskErrorCode != 0) ReportDiskError();
    diskErrorCode = 0;
    return 1;
}

void NewData() {
    Beep(2);
    if (ConfirmBox(kSlotNewConfirm, colWarning, "Warning !!", "All data will be cleared.", 0) != 1) return;
    uint8_t id[8];
    std::memcpy(id, WorkImage + kModelId, sizeof id);
    ClearRadioImage();
    SetNewData(1);
    hotKeyBusy = 0;
    std::memcpy(WorkImage + kModelId, id, sizeof id);
    if (SlotOccupied(kSlotBase)) RedrawChannelRowsInto(kSlotBase);
    lastKey = KeyEsc;
    std::snprintf(currentFileName, sizeof currentFileName, "%s", "VCP58E.810");
}

int RunFileOperation(int op) {
    if (op == FileSave) {
        std::snprintf(entryName, sizeof entryName, "%.12s", currentFileName);
        ReplaceFileExtension(entryName, sizeof entryName);
    }
    // A name that is no DOS 8.3 name is never written: it could name a
    // hidden file (".U1T") or one the directory list never shows.
    if ((op == FileSave || op == FileSaveAs) && !IsDosFileName(entryName)) {
        ReportBadFileName();
        CutExtension(entryName, sizeof entryName);
        return 1;
    }
    char line1[48], line2[48] = "";
    uint8_t attr = colWindow;
    int sel = 1;
    if (op == FileLoad) {
        std::snprintf(line1, sizeof line1, "Load file name : %s", entryName);
    } else if (op == FileDelete) {
        std::snprintf(line1, sizeof line1, "Delete file name : %s", entryName);
        sel = 0;
    } else {
        char path[sizeof dataPath + 1];
        std::memcpy(path, dataPath, sizeof dataPath);
        path[sizeof dataPath] = 0;
        int r = CheckDrivePath(path, entryName);
        if (r < 0) return 1;
        if (r == 0) {
            Beep(2);
            std::snprintf(line1, sizeof line1, "%s", "Warning over write !!");
            std::snprintf(line2, sizeof line2, "Save file name : %s", entryName);
            attr = colWarning;
            sel = 0;
        } else {
            if (CheckDiskSpace(dataPath[0], 260) != 0) return 1;
            std::snprintf(line1, sizeof line1, "Save file name : %s", entryName);
        }
    }

    int ok = ConfirmBox(kSlotFileConfirm, attr, line1, line2, sel);
    if (lastKey == KeyEsc) return 0;
    if (ok != 1) {
        CutExtension(entryName, sizeof entryName);
        return 1;
    }
    switch (op) {
        case FileLoad: NoticeBox("Please wait for loading", "the data from disk."); return LoadDataFile(entryName);
        case FileDelete: NoticeBox("Please wait for deleting", "the data from disk."); return DeleteDataFile(entryName);
        default: NoticeBox("Please wait for saving", "the data to disk."); return SaveDataFile(entryName);
    }
}
