// Backups of radio memory: every image read from a radio (by the screens or
// the command line) and every radio's memory read before a write is kept in
// $VCP58E_HOME/backups/ as a data file named by the radio's model ID, the
// time and the reason:
//
//     P0450DK1-20240501-140507-read.U1T
//     P0450DK1-20240501-140507-before-write-2.U1T   (the name was taken)
//
// A backup never replaces a file and the program never deletes one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern const char kBackupRead[];         // "read"
extern const char kBackupBeforeWrite[];  // "before-write"

// The folder the backups go to.
std::string BackupFolder();

// Keeps the 256-byte image as a new backup. The path of the file written,
// or an empty string when it could not be written (*error says why).
std::string KeepBackup(const uint8_t* image, const char* reason, std::string* error);

struct BackupEntry {
    std::string name;    // file name in BackupFolder()
    std::string model;   // the model ID part
    std::string time;    // "2024-05-01 14:05:07"
    std::string reason;  // "read", "before-write"
};

// The backups in the folder, newest first (a later suffix counts as newer
// within the same second). Files that are not named as backups are left out.
std::vector<BackupEntry> ListBackups();
