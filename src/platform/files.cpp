#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
        case EINVAL:
            return 0;
        case EROFS:
        case EACCES:
        case EPERM:
            return 1;
        case ENODEV:
        case ENXIO:
        case EIO:
        case ENOMEDIUM:
            return 2;
        default:
            return 3;
    }
}

static FileStatus Failure(int err) { return {false, DiskErrorFromErrno(err), err == ENOSPC || err == EDQUOT}; }

FileStatus ReadFileBytes(const std::string& path, uint8_t* buf, size_t max, size_t* got) {
    *got = 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that cannot be read for lack of rights is no fault of the
        // medium: it simply does not open.
        if (errno == EACCES || errno == EPERM) return {false, 0, false};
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
    return {true, 0, false};
}

FileStatus WriteFileSafely(const std::string& path, const uint8_t* data, size_t len) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string tmp = dir + "/.vcp58e-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return Failure(errno);
    fchmod(fd, 0644);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(tmp.c_str());
            return Failure(err);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return Failure(err);
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return Failure(err);
    }
    return {true, 0, false};
}

FileStatus WriteNewFile(const std::string& path, const uint8_t* data, size_t len, bool* exists) {
    *exists = false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string tmp = dir + "/.vcp58e-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return Failure(errno);
    fchmod(fd, 0644);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(tmp.c_str());
            return Failure(err);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return Failure(err);
    }
    // link() refuses a name that is taken, where rename() would replace it.
    int linked = link(tmp.c_str(), path.c_str());
    int err = errno;
    unlink(tmp.c_str());
    if (linked != 0) {
        *exists = err == EEXIST;
        return Failure(err);
    }
    return {true, 0, false};
}

FileStatus AppendFileBytes(const std::string& path, const uint8_t* data, size_t len) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Failure(errno);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            close(fd);
            return Failure(err);
        }
        done += static_cast<size_t>(n);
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
