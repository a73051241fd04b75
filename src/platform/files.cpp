#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/fd_io.h"

std::string ProgramHome() {
    if (const char* h = std::getenv("VCP58E_HOME"); h && *h) return h;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/vcp58e";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/vcp58e";
}

static bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string part;
    for (size_t i = 0; i <= path.size(); i++) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            part = path.substr(0, i);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return DirectoryExists(path);
}

bool EnsureProgramHome() { return MakeDirs(ProgramHome()); }

bool MakeFolderTree(const std::string& path) { return MakeDirs(path); }

std::vector<std::string> FolderFiles(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (FileExists(path + "/" + name)) names.push_back(name);
    }
    closedir(d);
    return names;
}

int DiskErrorFromErrno(int err) {
    switch (err) {
        case 0:
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
        case EEXIST:
        case EINVAL: return 0;
        case EROFS:
        case EACCES:
        case EPERM: return 1;
        case ENODEV:
        case ENXIO:
        case EIO:
        case ENOMEDIUM: return 2;
        default: return 3;
    }
}

static FileStatus Failure(int err) { return {false, DiskErrorFromErrno(err), err == ENOSPC || err == EDQUOT}; }

constexpr FileStatus kDone = {true, 0, false};
// Not a file that can be opened, through no fault of the medium.
constexpr FileStatus kDoesNotOpen = {false, 0, false};
// The user made the file read-only: "write protect", and it stays as it is.
constexpr FileStatus kReadOnly = {false, 1, false, true};

const char kTemporaryPrefix[] = ".vcp58e-";

namespace {

constexpr int kMaxLinks = 40;               // as the kernel follows them
constexpr time_t kStaleSeconds = 60;        // a temporary file older than this is left over
constexpr off_t kMaxInPlaceCopy = 1 << 24;  // bytes of an old file kept while it is rewritten

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (it need not exist); 0 or
// the errno that stopped the search.
int FollowLinks(const std::string& path, std::string* target) {
    std::string cur = path;
    for (int i = 0; i < kMaxLinks; i++) {
        struct stat st;
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = cur;
            return 0;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(cur.c_str(), buf, sizeof buf - 1);
        if (n < 0) return errno;
        buf[n] = 0;
        cur = buf[0] == '/' ? std::string(buf) : FolderOf(cur) + "/" + buf;
    }
    return ELOOP;
}

// Opens a regular file without ever waiting: O_NONBLOCK keeps the open of
// a FIFO or a device from blocking, the check refuses anything but a
// regular file, and the file then reads and writes normally. -1 with
// *notRegular set when something else stands under that name.
int OpenRegular(const std::string& path, int flags, bool* notRegular) {
    *notRegular = false;
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *notRegular = true;
        close(fd);
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// 0 when this user may write the file; else why not. A file without any
// write permission is read-only for everybody, root included, as a file
// with the read-only attribute was.
int WriteRefusal(const std::string& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return EACCES;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

FileStatus Refused(int err) {
    if (err == EACCES || err == EPERM) return kReadOnly;
    return Failure(err);
}

// 0 or errno; every byte is written or it is a failure.
int WriteAll(int fd, const uint8_t* data, size_t len, off_t at) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pwrite(fd, data + done, len - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int ReadAll(int fd, uint8_t* data, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, data + done, len - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // the file shrank under us
        done += static_cast<size_t>(n);
    }
    return 0;
}

void SyncFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A new temporary file in dir, named with the prefix and this process's id
// so that a later run can tell whether its writer is still at work.
int CreateTemporary(const std::string& dir, std::string* name) {
    static unsigned serial;
    for (int attempt = 0; attempt < 100; attempt++) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        char leaf[64];
        std::snprintf(leaf, sizeof leaf, "%s%ld-%08lx", kTemporaryPrefix, static_cast<long>(getpid()),
                      static_cast<unsigned long>(ts.tv_nsec ^ (++serial * 2654435761u)) & 0xFFFFFFFFul);
        *name = dir + "/" + leaf;
        int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Rewrites a writable file where it stands, for when no new file can take
// its place. The space is reserved before the first byte changes, and the
// old bytes are kept until the new ones are on the disk and put back if
// the write fails, so only a crash of the machine itself could leave a mix.
FileStatus WriteInPlace(const std::string& target, const uint8_t* data, size_t len) {
    bool notRegular = false;
    int fd = OpenRegular(target, O_RDWR, &notRegular);
    if (fd < 0) return notRegular ? kDoesNotOpen : Refused(errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        return Failure(err);
    }
    // The files the program writes are small; a huge one has no copy kept.
    if (st.st_size > kMaxInPlaceCopy) {
        close(fd);
        return Failure(EFBIG);
    }
    std::vector<uint8_t> old(static_cast<size_t>(st.st_size));
    int err = ReadAll(fd, old.data(), old.size());
    if (!err && len > old.size()) {
        err = posix_fallocate(fd, static_cast<off_t>(old.size()), static_cast<off_t>(len - old.size()));
        if (err == EOPNOTSUPP || err == EINVAL) err = 0;  // no reservation there; the write shows
    }
    if (err) {
        close(fd);
        return Failure(err);
    }
    err = WriteAll(fd, data, len, 0);
    if (!err && ftruncate(fd, static_cast<off_t>(len)) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (err) {
        // The old bytes go back; that rewrites blocks the file already has.
        if (WriteAll(fd, old.data(), old.size(), 0) == 0 && ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            fsync(fd);
        close(fd);
        return Failure(err);
    }
    if (close(fd) != 0) return Failure(errno);
    return kDone;
}

FileStatus WriteWhole(const std::string& path, const uint8_t* data, size_t len, bool replace) {
    std::string target;
    if (int err = FollowLinks(path, &target)) return Failure(err);
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return Failure(errno);
    if (exists) {
        if (!replace || !S_ISREG(st.st_mode)) return kDoesNotOpen;
        if (int err = WriteRefusal(target, st)) return Refused(err);
        // A new file would split the hard links.
        if (st.st_nlink > 1) return WriteInPlace(target, data, len);
    }

    std::string dir = FolderOf(target);
    RemoveStaleTemporaryFiles(dir);
    std::string tmp;
    int fd = CreateTemporary(dir, &tmp);
    if (fd < 0) {
        int err = errno;
        // A folder that takes no new file: the file itself may still be writable.
        if (exists && (err == EACCES || err == EPERM)) return WriteInPlace(target, data, len);
        return Failure(err);
    }
    if (exists) {
        struct stat now;
        bool owner = fstat(fd, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid;
        if (!owner) owner = fchown(fd, st.st_uid, st.st_gid) == 0;
        if (!owner || fchmod(fd, st.st_mode & 07777) != 0) {
            close(fd);
            unlink(tmp.c_str());
            return WriteInPlace(target, data, len);
        }
    }
    int err = WriteAll(fd, data, len, 0);
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) {
        unlink(tmp.c_str());
        return Failure(err);
    }

    int moved = 0;
    if (replace) {
        moved = rename(tmp.c_str(), target.c_str());
    } else {
        moved = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename.
            struct stat there;
            if (lstat(target.c_str(), &there) == 0) {
                errno = EEXIST;
            } else {
                moved = rename(tmp.c_str(), target.c_str());
            }
        }
    }
    if (moved != 0) {
        err = errno;
        unlink(tmp.c_str());
        // A sticky folder keeps another user's file from being replaced.
        if (exists && (err == EACCES || err == EPERM)) return WriteInPlace(target, data, len);
        return err == EEXIST ? kDoesNotOpen : Failure(err);
    }
    SyncFolder(dir);
    return kDone;
}

}  // namespace

FileStatus ReadFileBytes(const std::string& path, uint8_t* buf, size_t max, size_t* got) {
    *got = 0;
    // Nothing but a regular file is opened at all: opening a device can
    // already act on it.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kDoesNotOpen;
    bool notRegular = false;
    int fd = OpenRegular(path, O_RDONLY, &notRegular);
    if (fd < 0) {
        // A file that cannot be read for lack of rights is no fault of the
        // medium: it simply does not open.
        if (notRegular || errno == EACCES || errno == EPERM) return kDoesNotOpen;
        return Failure(errno);
    }
    while (*got < max) {
        ssize_t n = read(fd, buf + *got, max - *got);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            return Failure(err);
        }
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    close(fd);
    return kDone;
}

FileStatus WriteFileSafely(const std::string& path, const uint8_t* data, size_t len) {
    return WriteWhole(path, data, len, true);
}

FileStatus WriteNewFile(const std::string& path, const uint8_t* data, size_t len, bool* exists) {
    FileStatus st = WriteWhole(path, data, len, false);
    struct stat there;
    if (exists) *exists = !st.ok && lstat(path.c_str(), &there) == 0;
    return st;
}

FileStatus RemoveFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        int err = errno;
        return err == EACCES || err == EPERM ? kDoesNotOpen : Failure(err);
    }
    if (!S_ISREG(st.st_mode)) return kDoesNotOpen;
    if (int err = WriteRefusal(path, st)) return Refused(err);
    if (unlink(path.c_str()) != 0) return Failure(errno);
    return kDone;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    int dfd = dirfd(d);
    time_t now = time(nullptr);
    const size_t prefix = std::strlen(kTemporaryPrefix);
    while (struct dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (std::strncmp(n, kTemporaryPrefix, prefix) != 0) continue;
        struct stat st;
        if (fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        bool stale = now - st.st_mtime > kStaleSeconds;
        if (!stale) {
            // The writer's process id follows the prefix; this process has
            // none in progress while it looks.
            char* end = nullptr;
            long pid = std::strtol(n + prefix, &end, 10);
            if (pid > 0 && end && *end == '-') {
                stale = pid == getpid() || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
            }
        }
        if (stale) unlinkat(dfd, n, 0);
    }
    closedir(d);
}

FileStatus AppendFileBytes(const std::string& path, const uint8_t* data, size_t len) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Failure(errno);
    if (int err = WriteFully(fd, data, len)) {
        close(fd);
        return Failure(err);
    }
    if (close(fd) != 0) return Failure(errno);
    return {true, 0, false};
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
