// Files on the host: the program's home folder (the PC program's current
// directory), whole-file reads and safe whole-file writes, and the mapping
// of host errors onto the disk error kinds of the PC (1 write protect,
// 2 drive not ready, 3 any other failure of the medium, 0 no disk error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// $VCP58E_HOME, else $XDG_DATA_HOME/vcp58e, else ~/.local/share/vcp58e.
std::string ProgramHome();
// ProgramHome() created if missing; false when that failed.
bool EnsureProgramHome();

// Disk error kind of an errno value; 0 for a file that simply is not there
// and for other failures that are no fault of the medium.
int DiskErrorFromErrno(int err);

struct FileStatus {
    bool ok;                // the operation did what was asked
    int diskError;          // disk error kind when it failed because of the medium
    bool full;              // it failed because the disk is full
    bool readOnly = false;  // the file is one the user made read-only; it was left alone
};

// Every file the program reads or writes by name is a regular file: a FIFO,
// a device or a folder in its place is treated like a file that does not
// open (ok false, diskError 0), and nothing is ever opened in a way that
// could block.

// Reads up to max bytes of the file; *got tells how many arrived.
// ok false with diskError 0: the file is not there or cannot be opened.
FileStatus ReadFileBytes(const std::string& path, uint8_t* buf, size_t max, size_t* got);

// Writes the whole file so that either the old file or the new one is
// there whole, never a mix:
//  1. a symbolic link stays a link: the file it leads to is what is written;
//  2. a file the user made read-only (no write permission for anyone, or
//     none for this user) is never written: diskError 1 and readOnly;
//  3. the new bytes go to a temporary file in the same folder, flushed to
//     disk, that is renamed over the old file; it gets the old file's mode
//     and owner (a new file: 0666 less the umask);
//  4. where that cannot be done (the folder refuses new files, the owner
//     cannot be kept, the file has further hard links) a writable file is
//     rewritten in place: space is reserved first, and the old bytes,
//     kept in memory, are put back when the write fails.
// A short write is a failure.
FileStatus WriteFileSafely(const std::string& path, const uint8_t* data, size_t len);
// The same for a file that must not be there yet: a file of that name,
// there before or appearing meanwhile, is kept, ok is false and *exists
// (when given) is set.
FileStatus WriteNewFile(const std::string& path, const uint8_t* data, size_t len, bool* exists = nullptr);

// Removes the file (a symbolic link itself, not what it leads to). A file
// the user made read-only, or the one a link leads to being read-only, is
// kept: diskError 1 and readOnly. Anything but a regular file is kept too.
FileStatus RemoveFile(const std::string& path);

// Temporary files of the program carry this prefix in their name, followed
// by the writer's process id.
extern const char kTemporaryPrefix[];
// Removes the program's temporary files in folder that an interrupted run
// left: those older than a minute and those whose writer is gone.
void RemoveStaleTemporaryFiles(const std::string& folder);

// Appends the bytes to the file, which is created when missing.
FileStatus AppendFileBytes(const std::string& path, const uint8_t* data, size_t len);

// Creates the folder and its parents where missing; false when that failed.
bool MakeFolderTree(const std::string& path);
// The names of the regular files in a folder (no order); empty when the
// folder cannot be read.
std::vector<std::string> FolderFiles(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
