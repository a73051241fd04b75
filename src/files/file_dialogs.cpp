/*
 * Runs the File menu's Load, Save As and Delete dialogues as windows nested over saved screens.
 * FileDialog asks for the drive and path and, once CheckDrivePath accepts it, stores it in
 * dataPath and hands over to EnterSaveName (Save As) or PickFromDirectory (Load, Delete). The
 * directory window fills DirectoryList from dataPath through ReadDirectory and scrolls it with
 * dirTop and dirSel. Enter there either returns the picked name in entryName (Save As) or runs
 * RunFileOperation on it. Each window saves the screen beneath it at its slot and shows it again
 * when it closes, and lastKey carries the outcome upward: Esc closes every level, Alt only the
 * current one.
 */
#include "files/file_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/program.h"
#include "core/settings.h"
#include "files/data_files.h"
#include "files/disk_checks.h"
#include "platform/drives.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

char DirectoryList[kMaxDirectory][kDosNameSize];
// Number of valid names in DirectoryList; ReadDirectory sets it to 0 before it reads, so after a
// failed read the list is empty.
int dirCount;
int dirTop;
int dirSel;

namespace {

// Slot levels: the drive and path box, the save name box, the directory.
constexpr int kListRows = 10;

// Each window is drawn over the picture that was there when it opened, so
// message boxes shown in between do not stay behind.
void BeginDraw(int base) {
    SaveScreen(base + 1);
    CopyScreen(base + 1, base);
}

// Shows dataPath as it is stored; EditField is then run at the same column 33, row 5 on a copy of
// it.
void DrawPathBox() {
    BeginDraw(kSlotDrivePath);
    DrawWindow(kSlotDrivePath + 1, 13, 3, 53, 5, colWindow);
    PutText(kSlotDrivePath + 1, 14, 5, "    Drive & Path :                                 ");
    PutText(kSlotDrivePath + 1, 33, 5, dataPath);
    DrawKeyHelp(kSlotDrivePath + 1, "Enter:Input  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotDrivePath + 1);
}

// Ten rows from dirTop, with the dirSel row highlighted and rows past dirCount blank. The markers
// in column 73 appear only when names lie above the window or below its tenth row. With a single
// file, the movement keys are left out of the key help.
void DrawList() {
    const int level = kSlotDirectoryList + 1;
    BeginDraw(kSlotDirectoryList);
    DrawWindow(level, 57, 6, 18, 14, colWindow);
    PutText(level, 58, 7, "    Directory   ");
    DrawEdgeRow(level, 57, 8, 18, frame::kDoubleSeparator);
    PutText(level, 72, 8, "\xC2");
    for (int r = 9; r <= 18; r++) PutText(level, 72, r, "\xB3");
    PutText(level, 72, 19, "\xCF");
    for (int i = 0; i < kListRows; i++) {
        char name[kDosNameSize + 1];
        int n = dirTop + i;
        std::snprintf(name, sizeof name, "%-12s", n < dirCount ? DirectoryList[n] : "");
        PutTextAttr(level, 59, 9 + i, n == dirSel ? colHighlight : colWindow, name);
    }
    PutText(level, 73, 9, dirTop > 0 ? "\x1E" : " ");
    PutText(level, 73, 18, dirTop + kListRows < dirCount ? "\x1F" : " ");
    if (dirCount == 1) {
        DrawKeyHelp(level, "Enter:Select  Alt:Abort  Esc:Main", "");
    } else {
        DrawKeyHelp(level, "\x18,\x19,Spase,F2:Move  Enter:Select  Alt:Abort  Esc:Main", "Space,F2:Move");
    }
    ShowScreen(level);
}

void DrawNameBox() {
    BeginDraw(kSlotFileName);
    DrawWindow(kSlotFileName + 1, 27, 6, 34, 5, colWindow);
    PutText(kSlotFileName + 1, 28, 8, "   Save file name :             ");
    PutText(kSlotFileName + 1, 48, 8, entryName);
    DrawKeyHelp(kSlotFileName + 1, "Enter:Input  F9:Directory  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotFileName + 1);
}

// entryName := the current file name without its extension.
void BaseOfCurrentName() {
    std::memset(entryName, 0, sizeof entryName);
    for (int i = 0; i < 12 && currentFileName[i] && currentFileName[i] != '.'; i++) entryName[i] = currentFileName[i];
}

// With ten names or fewer, this only selects the last one. Example with 25 names: top 0, sel 3
// gives top 10, sel 13; top 12, sel 14 gives top 15, sel 24 (the last ten). With 15 names: top 0,
// sel 2 gives top and sel 5.
void PageDown() {
    if (dirCount <= kListRows) {
        dirSel = dirCount - 1;
    } else if (dirTop + 10 > dirCount - 1 || dirSel + 10 > dirCount - 1 || dirSel + dirTop + 10 > dirCount - 1) {
        dirTop = dirCount - 10;
        dirSel = dirCount - 1;
    } else if (dirCount < 20) {
        dirTop = dirSel = dirCount - 10;
    } else {
        dirTop += 10;
        dirSel += 10;
    }
}

}  // namespace

// A disk error is reported before the empty case, so a failing drive is never shown as 'file not
// found'. At most kMaxDirectory names are taken.
bool ReadDirectory() {
    dirCount = 0;
    diskErrorCode = 0;
    int count = 0;
    FileStatus st = FindDosFiles(dataPath, dataFileExt, DirectoryList, kMaxDirectory, &count);
    if (!st.ok && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    if (diskErrorCode != 0) {
        ShowDiskError(diskErrorCode);
        WaitAnyKey();
        diskErrorCode = 0;
        return false;
    }
    if (!st.ok || count == 0) {
        ErrFileNotFound();
        WaitAnyKey();
        return false;
    }
    dirCount = count;
    // Plain byte order: digits before capital letters.
    std::qsort(DirectoryList, static_cast<size_t>(dirCount), sizeof DirectoryList[0], [](const void* a, const void* b) {
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    });
    return true;
}

// The screen beneath is kept at kSlotDirectoryList and shown again on every exit. Up and Down, and
// their F2 keys, move one name and drag dirTop so that dirSel stays among the ten rows (dirTop+9
// is the last visible row).
void PickFromDirectory(int op) {
    SaveScreen(kSlotDirectoryList);
    dirTop = dirSel = 0;
    if (!ReadDirectory()) {
        ShowScreen(kSlotDirectoryList);
        return;
    }
    for (;;) {
        DrawList();
        ReadKey();
        switch (lastKey) {
            case KeyUp:
            case KeyShiftF2:
                if (dirSel > 0) dirSel--;
                if (dirSel < dirTop) dirTop = dirSel;
                break;
            case KeyDown:
            case KeyF2:
                if (dirSel < dirCount - 1) dirSel++;
                if (dirSel > dirTop + 9) dirTop = dirSel - 9;
                break;
            case KeyPgUp:
                // PgUp goes back ten names, or to the very top when dirSel or dirTop is under ten.
                if (dirSel < 10 || dirTop < 10) {
                    dirSel = dirTop = 0;
                } else {
                    dirSel -= 10;
                    dirTop -= 10;
                }
                break;
            case KeyPgDn: PageDown(); break;
            case KeyHome: dirTop = dirSel = 0; break;
            case KeyEnd:
                dirSel = dirCount - 1;
                // With fewer than ten names the window stays at the top; otherwise the last ten
                // names are shown.
                dirTop = dirCount < kListRows ? 0 : dirCount - 10;
                break;
            case KeyEsc:
            case KeyAlt: ShowScreen(kSlotDirectoryList); return;
            case KeyEnter: {
                // The whole 13-byte name, extension included, is taken; for Save As, EnterSaveName
                // cuts it at its dot.
                std::memcpy(entryName, DirectoryList[dirSel], sizeof entryName);
                if (op == FileSaveAs) {
                    ShowScreen(kSlotDirectoryList);
                    return;
                }
                int before = dirCount;
                // A declined, aborted or failed operation keeps the list open on the same name. A
                // successful Load returns here, and LoadDataFile has set lastKey to Esc, so every
                // dialogue level closes.
                if (RunFileOperation(op) != 0) break;
                if (op == FileDelete && lastKey != KeyEsc) {
                    // The list again from the top, or back to the main
                    // screen when the last file is gone.
                    dirTop = dirSel = 0;
                    // When ReadDirectory fails, it has already shown its message; lastKey Esc then
                    // closes every level, as it does when the only file was deleted.
                    if (before > 1 && ReadDirectory()) break;
                    lastKey = KeyEsc;
                }
                ShowScreen(kSlotDirectoryList);
                return;
            }
            default: break;
        }
    }
}

// Starts from the current file's name without its extension and edits at most eight characters. F9
// fetches a name from the directory list. The extension is appended only after the name passes the
// checks.
void EnterSaveName() {
    SaveScreen(kSlotFileName);
    BaseOfCurrentName();
    for (;;) {
        DrawNameBox();
        int r = EditField(48, 8, colWindow, 8, kFieldFileName, entryName);
        if (lastKey == KeyAlt || lastKey == KeyEsc) {
            ShowScreen(kSlotFileName);
            return;
        }
        if (lastKey == KeyF(9)) {
            PickFromDirectory(FileSaveAs);
            // Alt in the list closes only the list; the name box is drawn again with whatever
            // entryName now holds.
            if (lastKey == KeyEsc) {
                ShowScreen(kSlotFileName);
                return;
            }
            for (char* p = entryName; *p; p++) {
                // Zeroing from the first dot to the end of the buffer keeps the base name, and it
                // ends the loop because *p is now zero.
                if (*p == '.') std::memset(p, 0, sizeof entryName - static_cast<size_t>(p - entryName));
            }
            continue;
        }
        if (lastKey != KeyEnter) continue;
        // Whichever way the name came (typed, emptied, picked, or left as
        // it was after the list), only a DOS name of one to eight name
        // characters is saved under.
        if (r == 0 || !IsDosFileName(entryName) || std::strchr(entryName, '.')) {
            ReportBadFileName();
            BaseOfCurrentName();
            continue;
        }
        // strncat stops at the room left in the 13-byte entryName, so the terminator is always
        // kept.
        std::strncat(entryName, dataFileExt, sizeof entryName - std::strlen(entryName) - 1);
        // A declined or failed save starts again from the current file's name; a completed save,
        // or Esc in the confirmation, returns.
        if (RunFileOperation(FileSaveAs) != 0) {
            BaseOfCurrentName();
            continue;
        }
        ShowScreen(kSlotFileName);
        return;
    }
}

void FileDialog(int op) {
    SaveScreen(kSlotDrivePath);
    for (;;) {
        DrawPathBox();
        // One byte longer than dataPath and zero-filled, so the copy is terminated even when
        // dataPath is full; CheckDrivePath also needs at least four bytes here.
        char path[sizeof dataPath + 1] = {};
        std::memcpy(path, dataPath, sizeof dataPath);
        EditField(33, 5, colWindow, 28, kFieldPath, path);
        if (lastKey == KeyEsc || lastKey == KeyAlt) {
            ShowScreen(kSlotDrivePath);
            return;
        }
        if (lastKey != KeyEnter) continue;
        // The path is kept only once the check accepted it, in its
        // normalised form.
        if (CheckDrivePath(path, "") != 0) continue;
        std::memset(dataPath, 0, sizeof dataPath);
        // Copying one byte less than dataPath keeps its last byte zero.
        std::memcpy(dataPath, path, sizeof dataPath - 1);
        DrawPathBox();
        if (op == FileSaveAs) {
            EnterSaveName();
        } else {
            PickFromDirectory(op);
        }
        // Alt, or a declined operation in the inner window, brings the path box back; only Esc
        // leaves.
        if (lastKey == KeyEsc) {
            ShowScreen(kSlotDrivePath);
            return;
        }
    }
}
