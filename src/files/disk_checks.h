// The checks the file operations run before they touch the disk: the
// second diskette drive, the free space, the drive and path. Each shows its
// own message and waits for a key before it returns; callers only look at
// the result.
#pragma once

#include <cstdint>

// A second diskette drive exists: drive B: is mapped (its folder may be
// missing: a drive without its diskette).
bool HasSecondFloppy();

// Free space for bytesNeeded bytes on the drive: a letter of either case
// names that drive, any other character the current default drive (the
// program's home).
// 0 enough space; -1 disk full; -2 disk error (message shown, key waited).
int CheckDiskSpace(char drive, uint32_t bytesNeeded);

// Checks a drive and path, normalised in place (cut at its first blank; a
// drive root gets its backslash, a longer path loses a trailing one; the
// buffer holds at least 4 bytes), and a file name there, which may be empty.
// 0 the path exists and the name is empty, or the file exists; 1 the path
// exists but the file does not; -1 no drive letter and colon; -2 drive B on
// a machine with one diskette drive; -3 the path does not exist or a disk
// error met the path test; -4 a disk error met the file test. For the
// negative results the message has been shown and a key waited for.
int CheckDrivePath(char* path, const char* fileName);
