// Data files: the 256-byte image on disk byte for byte, the conversion of
// the older radio type's layout, and the file operations of the File menu
// (New, Load, Save, Save As, Delete).
#pragma once

#include <cstddef>
#include <cstdint>

extern char dataFileExt[5];  // ".U1T", set at start-up
extern char entryName[13];   // the 8.3 name the next file operation works on

// FileOp
constexpr int FileLoad = 0;
constexpr int FileSaveAs = 1;
constexpr int FileDelete = 2;
constexpr int FileSave = 3;

// ConvertImageLayout modes
constexpr int LayoutUnpack = 0;
constexpr int LayoutPack = 1;
constexpr int LayoutPackKeepId = 2;

constexpr int kPathSize = 60;

// Cuts name at its first point within the first nine characters and
// appends dataFileExt; name holds size bytes.
void ReplaceFileExtension(char* name, int size);
// dataPath, a backslash unless it is a drive root, the name (kPathSize bytes).
void BuildDataFilePath(const char* name, char* out);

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

// Converts an older-type image between the layout on the radio or disk and
// the layout the editors see; sets modelIndex and oldTypeData.
void ConvertImageLayout(int mode);
// The table headings and channel rows of the base screen, after new data.
void RedrawTableHeadings();
// Every code slot holding exactly 0xFFFF gets its default code.
void FixEmptyCodes();
