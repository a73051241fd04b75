// File > Load, save As and Delete: the drive and path entry, the sorted
// directory list and the file name entry, ending in RunFileOperation.
#pragma once

#include "platform/drives.h"

constexpr int kMaxDirectory = 400;

extern char DirectoryList[kMaxDirectory][kDosNameSize];
extern int dirCount;
extern int dirTop;  // first visible name
extern int dirSel;  // selected name

// The whole dialogue for FileLoad, FileSaveAs or FileDelete; returns with
// lastKey Esc (main screen) or Alt (menu).
void FileDialog(int op);
// Fills DirectoryList with the data files of dataPath, sorted; false (after
// its message) when there is none or the disk failed.
bool ReadDirectory();
// The directory window: runs Load or Delete, or picks a name for save As.
void PickFromDirectory(int op);
// The "Save file name :" entry of save As.
void EnterSaveName();
