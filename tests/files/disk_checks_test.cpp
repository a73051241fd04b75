#include "files/disk_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/scripted_host.h"
#include "support/fresh_home.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPathNotFound[] = "Drive or Path not found.";
constexpr char kNotInserted[] = "Disk not inserted. Press any key.";
constexpr char kDiskFull[] = "Disk Full. Press any key.";

// Drives on real temporary folders: A: is $VCP58E_HOME/A with
// VCP58E\DATA in it (the host folder named in lower case), no B:.
class DiskChecksTest : public ::testing::Test {
  protected:
    ScriptedHost h;
    FreshHome fresh;
    const std::string home = fresh.path;

    void SetUp() override {
        SetHost(&h);
        fs::create_directories(home + "/A/vcp58e/data");
        std::ofstream(home + "/A/vcp58e/data/RADIO.U1T") << "x";
        std::ofstream(home + "/A/ROOT.U1T") << "x";
        diskErrorCode = 0;
        modifierState = 0;
        helpItem = 1000;
        exitRequested = 0;
        activeHotKey = 0;
        hotKeyBusy = 0;
        Clear();
    }

    void TearDown() override { ReleaseAllScreens(); }

    void Clear() {
        for (Cell& c : h.video) c = {' ', 0x07};
        h.script.clear();
        h.beeps = 0;
    }

    // The message shown, or "" when the screen stayed empty.
    std::string Message() {
        for (int r = 0; r < 24; r++) {
            std::string row = h.Row(r);
            for (const char* m : {kPathNotFound, kNotInserted, kDiskFull, "Write Protect. Press any key."})
                if (row.find(m) != std::string::npos) return m;
        }
        return "";
    }
};

struct PathCase {
    const char* setup;  // "B": B: mapped; "b-gone": B: named but missing; "loop": a link loop in A:
    const char* path;
    const char* file;
    int result;
    const char* pathAfter;
    const char* message;
};

TEST_F(DiskChecksTest, CheckDrivePath) {
    const PathCase cases[] = {
        {"", "A:", "", 0, "A:\\", ""},
        {"", "A:\\", "", 0, "A:\\", ""},
        {"", "A:x", "", 0, "A:\\", ""},
        {"", "A:\\VCP58E\\DATA\\", "", 0, "A:\\VCP58E\\DATA", ""},
        {"", "A:\\VCP58E\\DATA  junk", "", 0, "A:\\VCP58E\\DATA", ""},
        {"", "a:\\vcp58e\\data", "", 0, "a:\\vcp58e\\data", ""},
        {"", "A:\\VCP58E\\DATA", "RADIO.U1T", 0, "A:\\VCP58E\\DATA", ""},
        {"", "A:\\VCP58E\\DATA", "radio.u1t", 0, "A:\\VCP58E\\DATA", ""},
        {"", "A:", "ROOT.U1T", 0, "A:\\", ""},
        {"", "A:\\VCP58E\\DATA", "NEW.U1T", 1, "A:\\VCP58E\\DATA", ""},
        {"", "A:\\VCP58E\\DATA", "ROOT.U1T", 1, "A:\\VCP58E\\DATA", ""},
        {"", "VCP58E", "", -1, "VCP58E", kPathNotFound},
        {"", "", "", -1, "", kPathNotFound},
        {"", "A", "", -1, "A", kPathNotFound},
        {"", "B:\\", "", -2, "B:\\", kPathNotFound},
        {"", "B:", "", -2, "B:\\", kPathNotFound},
        {"", "b:\\", "", -3, "b:\\", kPathNotFound},  // lower case skips the B: test
        {"B", "B:\\", "", 0, "B:\\", ""},
        {"", "A:\\MISSING", "", -3, "A:\\MISSING", kPathNotFound},
        {"", "A:\\VCP58E\\DATA\\RADIO.U1T", "", -3, "A:\\VCP58E\\DATA\\RADIO.U1T", kPathNotFound},
        {"", "A:\\..\\C", "", -3, "A:\\..\\C", kPathNotFound},
        {"", "D:\\", "", -3, "D:\\", kPathNotFound},
        // B: is there once mapped; a missing folder is a diskette not inserted.
        {"b-gone", "B:\\", "", -3, "B:\\", kNotInserted},
        {"b-gone", "b:\\DATA", "", -3, "b:\\DATA", kNotInserted},
        {"loop", "A:\\LOOP", "", -3, "A:\\LOOP", kNotInserted},
        {"loop", "A:\\", "LOOP", -4, "A:\\", kNotInserted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " \"" + c.path + "\" \"" + c.file + "\"");
        Clear();
        unsetenv("VCP58E_DRIVE_B");
        fs::remove(home + "/A/LOOP");
        if (std::strcmp(c.setup, "B") == 0) {
            fs::create_directories(home + "/B");
            setenv("VCP58E_DRIVE_B", (home + "/B").c_str(), 1);
        } else if (std::strcmp(c.setup, "b-gone") == 0) {
            setenv("VCP58E_DRIVE_B", (home + "/gone").c_str(), 1);
        } else if (std::strcmp(c.setup, "loop") == 0) {
            fs::create_symlink("LOOP", home + "/A/LOOP");
        }
        h.Type("q");  // the key a message waits for
        char path[30] = {};
        std::strncpy(path, c.path, sizeof path - 1);
        EXPECT_EQ(CheckDrivePath(path, c.file), c.result);
        EXPECT_STREQ(path, c.pathAfter);
        EXPECT_EQ(Message(), c.message);
        // A message waited for its key; a silent check left it.
        EXPECT_EQ(h.script.empty(), c.message[0] != '\0');
        EXPECT_EQ(diskErrorCode, 0);
        EXPECT_FALSE(SlotOccupied(5));
    }
}

TEST_F(DiskChecksTest, PathErrorShowsTheNormalisedPath) {
    h.Type("q");
    char path[30] = "B:";
    EXPECT_EQ(CheckDrivePath(path, ""), -2);
    EXPECT_EQ(h.Text(20, 14, 40), "\xBA   [ B:\\" + std::string(26, ' ') + "]   \xBA");
}

TEST_F(DiskChecksTest, SecondFloppyIsDriveB) {
    EXPECT_FALSE(HasSecondFloppy());
    setenv("VCP58E_DRIVE_B", (home + "/B").c_str(), 1);
    EXPECT_TRUE(HasSecondFloppy());  // mapped, its folder missing: no diskette in it
    fs::create_directories(home + "/B");
    EXPECT_TRUE(HasSecondFloppy());
}

struct SpaceCase {
    const char* driveA;  // host folder for A: ("" keeps the default, "-" leaves it absent)
    const char* driveC;  // host folder for C: ("" keeps the default, made)
    bool mapB;
    char drive;
    uint32_t bytes;
    int result;
    const char* message;
};

TEST_F(DiskChecksTest, CheckDiskSpaceAsksTheDriveThePathNames) {
    // procfs reports no free blocks: a full disk without a real one.
    const SpaceCase cases[] = {
        {"", "", false, 'A', 260, 0, ""},
        {"", "", false, 'A', 0, 0, ""},
        {"/proc", "", false, 'A', 260, -1, kDiskFull},
        {"/proc", "", false, 'A', 0, 0, ""},
        {"", "", true, 'B', 260, 0, ""},
        {"", "", false, 'B', 260, -2, kNotInserted},
        {"/proc", "", true, 'b', 260, 0, ""},
        // Saves to C: neither need A: nor care how full it is.
        {"/proc", "", false, 'C', 260, 0, ""},
        {"-", "", false, 'C', 260, 0, ""},
        {"-", "", false, 'c', 260, 0, ""},
        {"", "/proc", false, 'C', 260, -1, kDiskFull},
        {"", "/proc", false, 'c', 260, -1, kDiskFull},
        {"", "", false, 'D', 260, -2, kNotInserted},  // unmapped
        // No drive letter: the current default drive, the program's home.
        {"/proc", "/proc", false, '\0', 260, 0, ""},
        {"-", "", false, '1', 260, 0, ""},
        {"/nonexistent-drive", "", false, 'A', 260, -2, kNotInserted},
        {"/nonexistent-drive", "", false, 'x', 260, -2, kNotInserted},
        // The host's free space is far more than 32 bits can count; it
        // must not wrap round into a full disk.
        {"", "", false, 'A', 0xFFFFFFFFu, 0, ""},
    };
    fs::create_directories(home + "/C");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driveA) + " " + c.driveC + " drive " + c.drive + " bytes " +
                     std::to_string(c.bytes));
        if (c.bytes == 0xFFFFFFFFu && !(fs::space(home).available > 0xFFFFFFFFull)) continue;
        Clear();
        unsetenv("VCP58E_DRIVE_A");
        unsetenv("VCP58E_DRIVE_B");
        unsetenv("VCP58E_DRIVE_C");
        if (std::strcmp(c.driveA, "-") == 0) {
            fs::rename(home + "/A", home + "/A-away");
        } else if (c.driveA[0]) {
            setenv("VCP58E_DRIVE_A", c.driveA, 1);
        }
        if (c.driveC[0]) setenv("VCP58E_DRIVE_C", c.driveC, 1);
        if (c.mapB) setenv("VCP58E_DRIVE_B", (home + "/A").c_str(), 1);
        h.Type("q");
        EXPECT_EQ(CheckDiskSpace(c.drive, c.bytes), c.result);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(h.script.empty(), c.message[0] != '\0');
        EXPECT_EQ(diskErrorCode, 0);
        if (std::strcmp(c.driveA, "-") == 0) fs::rename(home + "/A-away", home + "/A");
    }
}

}  // namespace
