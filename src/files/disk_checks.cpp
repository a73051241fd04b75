#include "files/disk_checks.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "platform/drives.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"

namespace {

// Takes the disk error of a platform call into diskErrorCode, as the
// critical-error handler did on the PC.
void NoteDiskError(const FileStatus& s) {
    if (!s.ok && s.diskError != 0) RecordDiskError(static_cast<uint8_t>(s.diskError));
}

// The disk error that was just recorded: message, key, cleared.
void ReportDiskError() {
    ShowDiskError(diskErrorCode);
    WaitAnyKey();
    diskErrorCode = 0;
}

void ReportPathError(const char* path) {
    PathErrorBox(path);
    WaitAnyKey();
}

}  // namespace

// A second diskette drive is fitted when B: is mapped; whether a diskette
// is in it (its folder is there) is the path test's business.
bool HasSecondFloppy() { return DriveMapped('B'); }

int CheckDiskSpace(char drive, uint32_t bytesNeeded) {
    uint64_t freeBytes = 0;
    diskErrorCode = 0;
    // The file is written to the drive the path names, in either case; a
    // path without a drive letter is on the current default drive.
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    FileStatus s = letter ? DriveFreeBytes(drive, &freeBytes) : DefaultDriveFreeBytes(&freeBytes);
    // Free space that cannot be learnt is a drive that is not ready.
    if (!s.ok) RecordDiskError(static_cast<uint8_t>(s.diskError != 0 ? s.diskError : 2));
    if (diskErrorCode != 0) {
        ReportDiskError();
        return -2;
    }
    // The free space of a host disk does not fit 32 bits; it is compared whole.
    if (bytesNeeded > freeBytes) {
        ErrDiskFull();
        WaitAnyKey();
        return -1;
    }
    return 0;
}

int CheckDrivePath(char* path, const char* fileName) {
    if (char* blank = std::strchr(path, ' ')) *blank = '\0';
    size_t len = std::strlen(path);
    if (len < 2 || path[1] != ':') {
        ReportPathError(path);
        return -1;
    }
    if (len <= 3) {
        // A drive root: "A:" and "A:x" both become "A:\".
        path[2] = '\\';
        path[3] = '\0';
        len = 3;
    } else if (path[len - 1] == '\\') {
        path[--len] = '\0';
    }
    // Only an upper-case B is taken for the second diskette drive.
    if (path[0] == 'B' && !HasSecondFloppy()) {
        ReportPathError(path);
        return -2;
    }

    diskErrorCode = 0;
    FileStatus dir = DosDirectoryExists(path);
    NoteDiskError(dir);
    if (!dir.ok) {
        if (diskErrorCode != 0) {
            ReportDiskError();
        } else {
            ReportPathError(path);
        }
        return -3;
    }
    if (!fileName || fileName[0] == '\0') return 0;

    char full[80];
    int n = std::snprintf(full, sizeof full, "%s%s%s", path, len > 3 ? "\\" : "", fileName);
    // A name too long for DOS cannot be on the disk.
    if (n < 0 || n >= static_cast<int>(sizeof full)) return 1;
    diskErrorCode = 0;
    FileStatus file = DosFileExists(full);
    NoteDiskError(file);
    if (file.ok) return 0;
    if (diskErrorCode != 0) {
        ReportDiskError();
        return -4;
    }
    return 1;
}
