#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

// The help file the binary carries, generated into the build.
extern const unsigned char kHelpFileData[];
extern const std::size_t kHelpFileSize;

namespace {

constexpr FileStatus kOk = {true, 0, false};
constexpr FileStatus kNotThere = {false, 0, false};
// A drive without its medium: "drive not ready".
constexpr FileStatus kNotReady = {false, 2, false};

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string UpperName(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = Upper(c);
    return u;
}

// Looking something up is refused for lack of rights only on the host; on
// the PC that file or folder would simply not be found.
int LookupErrorKind(int err) {
    if (err == EACCES || err == EPERM) return 0;
    return DiskErrorFromErrno(err);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder the user named for a drive letter (A..Z); nullptr when none.
const char* UserDriveFolder(char letter) {
    char var[] = "VCP58E_DRIVE_X";
    var[sizeof var - 2] = letter;
    const char* v = std::getenv(var);
    return v && *v ? v : nullptr;
}

// The entry of folder dir whose name equals name without regard to case:
// the exact name when it is there, else the first such name in byte order.
// Empty when there is none; *err is set when the folder could not be read.
std::string MatchEntry(const std::string& dir, const std::string& name, int* err) {
    *err = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *err = errno;
        return "";
    }
    std::string found;
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(d);
        if (!e) {
            *err = errno;
            break;
        }
        if (std::strcmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (found.empty() || found > e->d_name)) found = e->d_name;
    }
    closedir(d);
    return found;
}

bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return DirectoryExists(path);
}

bool Inside(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

bool RealPath(const std::string& path, std::string* out) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return false;
    *out = buf;
    return true;
}

}  // namespace

std::string DriveFolder(char letter) {
    char l = Upper(letter);
    if (l < 'A' || l > 'Z') return "";
    if (const char* v = UserDriveFolder(l)) return v;
    if (l == 'A') return ProgramHome() + "/A";
    if (l == 'C') return ProgramHome() + "/C";
    return "";
}

bool DriveMapped(char letter) { return !DriveFolder(letter).empty(); }

bool DriveExists(char letter) {
    std::string f = DriveFolder(letter);
    return !f.empty() && DirectoryExists(f);
}

FileStatus ResolveDosPath(const char* dosPath, std::string* hostPath) {
    if (!dosPath || !std::isalpha(static_cast<unsigned char>(dosPath[0])) || dosPath[1] != ':') return kNotThere;
    std::string root = DriveFolder(dosPath[0]);
    if (root.empty()) return kNotThere;
    if (!DirectoryExists(root)) {
        // A folder the user named for the drive (a stick that is not
        // plugged in) is a drive without its diskette; a missing folder
        // of the program's own defaults is a drive that does not exist.
        return UserDriveFolder(Upper(dosPath[0])) ? kNotReady : kNotThere;
    }

    std::string cur = root;
    std::string existing = root;  // the part of cur that is on the disk
    bool onDisk = true;
    const char* p = dosPath + 2;
    while (*p) {
        if (IsSeparator(*p)) {
            p++;
            continue;
        }
        const char* start = p;
        while (*p && !IsSeparator(*p)) p++;
        std::string comp(start, p);
        if (comp == ".") continue;
        // The parent of a drive's root would be outside the drive.
        if (comp == "..") return kNotThere;
        std::string name;
        if (onDisk) {
            int err = 0;
            name = MatchEntry(cur, comp, &err);
            if (err != 0) {
                int kind = LookupErrorKind(err);
                if (kind != 0) return {false, kind, false};
            }
        }
        if (name.empty()) {
            onDisk = false;
            name = UpperName(comp);
        }
        cur += "/" + name;
        if (onDisk) existing = cur;
    }

    // Whatever exists of the path must lie inside the drive's folder, also
    // when a symbolic link on the way points elsewhere.
    std::string rootReal, existingReal;
    if (!RealPath(root, &rootReal)) return kNotReady;
    if (!RealPath(existing, &existingReal)) {
        int kind = LookupErrorKind(errno);
        return {false, kind, false};
    }
    if (!Inside(existingReal, rootReal)) return kNotThere;
    *hostPath = cur;
    return kOk;
}

static FileStatus DosPathIs(const char* dosPath, bool folder) {
    std::string path;
    FileStatus s = ResolveDosPath(dosPath, &path);
    if (!s.ok) return s;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {false, LookupErrorKind(errno), false};
    if (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) return kOk;
    return kNotThere;
}

FileStatus DosDirectoryExists(const char* dosPath) { return DosPathIs(dosPath, true); }

FileStatus DosFileExists(const char* dosPath) { return DosPathIs(dosPath, false); }

static FileStatus FolderFreeBytes(const std::string& folder, uint64_t* freeBytes) {
    *freeBytes = 0;
    if (folder.empty()) return kNotReady;
    struct statvfs vfs;
    if (statvfs(folder.c_str(), &vfs) != 0) {
        int kind = DiskErrorFromErrno(errno);
        return {false, kind != 0 ? kind : 2, false};
    }
    *freeBytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return kOk;
}

FileStatus DriveFreeBytes(char letter, uint64_t* freeBytes) { return FolderFreeBytes(DriveFolder(letter), freeBytes); }

FileStatus DefaultDriveFreeBytes(uint64_t* freeBytes) { return FolderFreeBytes(ProgramHome(), freeBytes); }

bool IsDosFileName(const char* name) {
    static const char kSpecial[] = "!#$%&'()-@^_{}~";
    int base = 0, ext = 0;
    bool point = false;
    for (const char* p = name; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        if (c >= 0x80 || !(std::isalnum(c) || std::strchr(kSpecial, c))) return false;
        if (point)
            ext++;
        else
            base++;
    }
    return base >= 1 && base <= 8 && ext <= 3 && (!point || ext >= 1);
}

FileStatus FindDosFiles(const char* dosDir, const char* ext, char (*names)[kDosNameSize], int max, int* count) {
    *count = 0;
    std::string dir;
    FileStatus s = ResolveDosPath(dosDir, &dir);
    if (!s.ok) return s;
    if (ext[0] == '.') ext++;

    DIR* d = opendir(dir.c_str());
    if (!d) return {false, LookupErrorKind(errno), false};
    int fd = dirfd(d);
    int err = 0;
    while (*count < max) {
        errno = 0;
        struct dirent* e = readdir(d);
        if (!e) {
            err = errno;
            break;
        }
        const char* n = e->d_name;
        // Hidden files start with a point on the host.
        if (n[0] == '.' || !IsDosFileName(n)) continue;
        const char* dot = std::strchr(n, '.');
        const char* fileExt = dot ? dot + 1 : "";
        if (strcasecmp(fileExt, ext) != 0) continue;
        struct stat st;
        if (fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;

        char upper[kDosNameSize];
        size_t len = std::strlen(n);  // at most 12: a valid 8.3 name
        for (size_t i = 0; i <= len; i++) upper[i] = Upper(n[i]);
        bool seen = false;
        for (int i = 0; i < *count && !seen; i++) seen = std::strcmp(names[i], upper) == 0;
        if (!seen) std::memcpy(names[(*count)++], upper, len + 1);
    }
    closedir(d);
    if (err != 0) {
        int kind = LookupErrorKind(err);
        if (kind != 0) return {false, kind, false};
    }
    return kOk;
}

static bool MakeDosFolder(const char* dosPath) {
    std::string path;
    if (!ResolveDosPath(dosPath, &path).ok) return false;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    return DirectoryExists(path);
}

void RemoveStaleTemporaries(const char* dosFolder) {
    std::string path;
    if (ResolveDosPath(dosFolder, &path).ok) RemoveStaleTemporaryFiles(path);
}

// A help file that an interrupted install of an earlier version cut short:
// a regular file shorter than the one the program carries, holding its
// first bytes. A help file of the user's own is never taken for one.
static bool CutShortHelpFile(const std::string& help) {
    struct stat st;
    if (stat(help.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<size_t>(st.st_size) >= kHelpFileSize) return false;
    std::vector<uint8_t> data(kHelpFileSize);
    size_t got = 0;
    if (!ReadFileBytes(help, data.data(), data.size(), &got).ok) return false;
    return got == static_cast<size_t>(st.st_size) && std::memcmp(data.data(), kHelpFileData, got) == 0;
}

void FirstStartSetup() {
    std::string a = DriveFolder('A');
    if (!DirectoryExists(a)) {
        // A folder the user named for A: (a stick, say) that is not there
        // now is left alone; the program's own default is made.
        if (UserDriveFolder('A') || !MakeFolders(a)) return;
    }
    if (!MakeDosFolder("A:\\VCP58E") || !MakeDosFolder("A:\\VCP58E\\DATA")) return;
    if (kHelpFileSize == 0) return;

    std::string help;
    if (!ResolveDosPath("A:\\VCP58E\\VCP58E.HLP", &help).ok) return;
    // The help file appears whole or not at all: it is written under a
    // temporary name and renamed, so a run killed meanwhile leaves nothing
    // that passes for it. The user's own file is never overwritten.
    struct stat st;
    if (lstat(help.c_str(), &st) != 0) {
        WriteNewFile(help, kHelpFileData, kHelpFileSize);
    } else if (CutShortHelpFile(help)) {
        WriteFileSafely(help, kHelpFileData, kHelpFileSize);
    }
}

void RemoveStartDebris(const char* dataFolder) {
    RemoveStaleTemporaryFiles(ProgramHome());
    RemoveStaleTemporaries("A:\\VCP58E");
    RemoveStaleTemporaries("A:\\VCP58E\\DATA");
    RemoveStaleTemporaries(dataFolder);
}
