// Data files: the 256-byte image on disk byte for byte, the conversion of
// the older radio type's layout, and the file operations of the File menu
// (New, Load, Save, Save As, Delete).
#pragma once

#include <cstddef>
#include <cstdint>

extern char entryName[13];  // the 8.3 name the next file operation works on

// FileOp
constexpr int FileLoad = 0;
constexpr int FileSaveAs = 1;
constexpr int FileDelete = 2;
constexpr int FileSave = 3;

constexpr int kPathSize = 60;

// dataPath, a backslash unless it is a drive root, the name (kPathSize bytes).
void BuildDataFilePath(const char* name, char* out);

// "Bad file name. Press any key." and a key.
void ReportBadFileName();

void NewData();
// Confirmation, notice and the operation on entryName. 0 done, or left with
// Esc (lastKey KeyEsc); non-zero declined, aborted or failed.
int RunFileOperation(int op);
// 0 done; 1 a disk error was reported; 2 the file did not open.
int LoadDataFile(const char* name);
int SaveDataFile(const char* name);
// What Load does with the bytes of a file once read: into RadioImage (got
// bytes of it), converted, into the working copies, timer values and empty
// codes set as the editors expect them.
void TakeLoadedImage(const uint8_t* data, size_t got);
// 0 deleted; 1 not deleted (a message only for a disk error).
int DeleteDataFile(const char* name);
