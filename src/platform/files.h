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
    bool ok;        // the operation did what was asked
    int diskError;  // disk error kind when it failed because of the medium
    bool full;      // it failed because the disk is full
};

// Reads up to max bytes of the file; *got tells how many arrived.
// ok false with diskError 0: the file is not there or cannot be opened.
FileStatus ReadFileBytes(const std::string& path, uint8_t* buf, size_t max, size_t* got);

// Writes the whole file so that the previous file stays whole until the new
// one is complete: a temporary file in the same folder, flushed to disk,
// then renamed over the target. A short write is a failure.
FileStatus WriteFileSafely(const std::string& path, const uint8_t* data, size_t len);

// Writes a new file that must not exist yet: the data goes to a temporary
// file in the same folder, flushed to disk, which is then linked under the
// name only if that name is free, so an existing file is never replaced and
// a half-written file never carries the name. *exists is set when the name
// was taken (and nothing was written).
FileStatus WriteNewFile(const std::string& path, const uint8_t* data, size_t len, bool* exists);

// Appends the bytes to the file, which is created when missing.
FileStatus AppendFileBytes(const std::string& path, const uint8_t* data, size_t len);

// Creates the folder and its parents where missing; false when that failed.
bool MakeFolderTree(const std::string& path);
// The names of the regular files in a folder (no order); empty when the
// folder cannot be read.
std::vector<std::string> FolderFiles(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
