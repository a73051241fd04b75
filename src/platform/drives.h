// The PC's drives on the host: each drive letter stands for a host folder
// (VCP58E_DRIVE_A .. VCP58E_DRIVE_Z, by default $VCP58E_HOME/A for A: and
// $VCP58E_HOME/C for C:), and a DOS path "X:\DIR\SUB" names the folder
// DIR/SUB inside it. Names are matched without regard to case, as DOS did;
// a name that is not there yet gets the name as the user sees it, in upper
// case. A DOS path never reaches outside its drive's folder: ".." is refused,
// and a symbolic link is followed only while it stays inside the drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

constexpr int kDosNameSize = 13;  // 8.3 name, point and NUL

// Host folder of a drive letter (either case); empty when unmapped.
std::string DriveFolder(char letter);
// The drive letter stands for a folder (whether or not it is there now).
bool DriveMapped(char letter);
// The drive is mapped and its folder exists.
bool DriveExists(char letter);

// Host path of a DOS path ("X:\DIR\NAME", '/' taken as a separator too).
// ok false when the path has no drive letter and colon, its drive is
// unmapped or missing, it would leave the drive's folder, or a folder on
// the way could not be read (diskError tells whether the medium failed).
// An ok result does not mean the path exists.
FileStatus ResolveDosPath(const char* dosPath, std::string* hostPath);

// Existence tests: ok true when the DOS path names an existing folder
// (a drive root counts) or regular file; diskError when the medium failed
// while looking.
FileStatus DosDirectoryExists(const char* dosPath);
FileStatus DosFileExists(const char* dosPath);

// Free bytes of the file system that holds the drive's folder.
FileStatus DriveFreeBytes(char letter, uint64_t* freeBytes);
// Free bytes of the current default drive: the file system of the
// program's home, the PC program's current directory.
FileStatus DefaultDriveFreeBytes(uint64_t* freeBytes);

// Directory search: the regular, non-hidden files of the folder dosDir
// whose names are valid 8.3 names with the extension ext (".U1T" or "U1T",
// any case), in upper case, at most max of them, in the order the folder
// gives them; a name met twice in different cases is listed once. ok false
// when the folder cannot be read.
FileStatus FindDosFiles(const char* dosDir, const char* ext, char (*names)[kDosNameSize], int max, int* count);

// Whether name (without folder) is a valid DOS 8.3 file name: one to eight
// name characters, optionally a point and one to three more.
bool IsDosFileName(const char* name);

// Every start: creates A:\VCP58E\DATA and puts the help file the program
// carries into A:\VCP58E as VCP58E.HLP unless a file of that name is
// there; a help file an interrupted install cut short (the first bytes of
// the program's own, no more) is installed again.
void FirstStartSetup();
// Every start, once the banner shows: removes what an interrupted run left,
// the stale temporary files in the home, A:\VCP58E, A:\VCP58E\DATA and
// the data folder dataFolder (a DOS path).
void RemoveStartDebris(const char* dataFolder);
// Stale temporary files of the program in the folder a DOS path names.
void RemoveStaleTemporaries(const char* dosFolder);
