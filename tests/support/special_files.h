// Things that are no regular file, put under a file's name: a FIFO that
// nobody writes to, a folder, and a terminal that nobody types on (a link
// to the slave side of a pseudo-terminal). Opening or reading the FIFO or
// the terminal as a file waits for ever; the program must treat each of
// them as a file that does not open.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

struct SpecialFiles {
    static constexpr int kKinds = 3;
    static constexpr const char* kNames[kKinds] = {"FIFO", "folder", "terminal device"};

    int master = -1;
    std::string slave;

    SpecialFiles() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~SpecialFiles() {
        if (master >= 0) close(master);
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    // Puts a thing of that kind at path, in place of whatever was there.
    void Make(int kind, const std::string& path) {
        std::filesystem::remove_all(path);
        switch (kind) {
            case 0: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path; break;
            case 1: ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path; break;
            default:
                ASSERT_FALSE(slave.empty()) << "no pseudo-terminal";
                ASSERT_EQ(symlink(slave.c_str(), path.c_str()), 0) << path;
                break;
        }
    }
};
