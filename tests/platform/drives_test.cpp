#include "platform/drives.h"
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fresh_home.h"

extern const unsigned char kHelpFileData[];
extern const std::size_t kHelpFileSize;

namespace fs = std::filesystem;

namespace {

// A fresh program home in a temporary folder, with no drive named by the
// user; the environment is put back afterwards.
class DrivesTest : public ::testing::Test {
  protected:
    FreshHome fresh;
    const std::string home = fresh.path;

    void SetUp() override { fs::create_directories(home + "/A"); }

    void Touch(const std::string& rel) {
        fs::create_directories(fs::path(home + "/" + rel).parent_path());
        std::ofstream(home + "/" + rel) << "x";
    }

    std::string Resolve(const char* dos) {
        std::string out;
        FileStatus s = ResolveDosPath(dos, &out);
        return s.ok ? out.substr(home.size()) : "refused";
    }
};

TEST_F(DrivesTest, DriveLettersMapOntoFolders) {
    EXPECT_EQ(DriveFolder('A'), home + "/A");
    EXPECT_EQ(DriveFolder('a'), home + "/A");
    EXPECT_EQ(DriveFolder('C'), home + "/C");
    EXPECT_EQ(DriveFolder('D'), "");
    EXPECT_EQ(DriveFolder('1'), "");
    EXPECT_TRUE(DriveExists('A'));
    EXPECT_FALSE(DriveExists('C'));  // mapped, folder missing
    EXPECT_FALSE(DriveExists('B'));

    fs::create_directories(home + "/stick");
    setenv("VCP58E_DRIVE_B", (home + "/stick").c_str(), 1);
    setenv("VCP58E_DRIVE_A", (home + "/stick").c_str(), 1);
    EXPECT_EQ(DriveFolder('b'), home + "/stick");
    EXPECT_EQ(DriveFolder('A'), home + "/stick");
    EXPECT_TRUE(DriveExists('B'));
}

TEST_F(DrivesTest, NamesMatchWithoutRegardToCase) {
    fs::create_directories(home + "/A/vcp58e/data");
    fs::create_directories(home + "/A/Both");
    fs::create_directories(home + "/A/BOTH");
    Touch("A/vcp58e/data/Radio1.u1t");
    const std::pair<const char*, const char*> cases[] = {
        {"A:\\", "/A"},
        {"a:", "/A"},
        {"A:\\VCP58E\\DATA", "/A/vcp58e/data"},
        {"A:\\Vcp58e\\Data\\RADIO1.U1T", "/A/vcp58e/data/Radio1.u1t"},
        {"A:/vcp58e/DATA/", "/A/vcp58e/data"},
        {"A:\\VCP58E\\.\\DATA", "/A/vcp58e/data"},
        // A new name is made as the user sees it.
        {"A:\\VCP58E\\DATA\\new.u1t", "/A/vcp58e/data/NEW.U1T"},
        {"A:\\vcp58e\\nothere\\x.u1t", "/A/vcp58e/NOTHERE/X.U1T"},
        // The exact name wins over one that differs in case.
        {"A:\\BOTH", "/A/BOTH"},
        {"A:\\Both", "/A/Both"},
        {"A:\\both", "/A/BOTH"},  // else the first in byte order
        // Malformed or unmapped.
        {"A", "refused"},
        {"\\VCP58E", "refused"},
        {"1:\\", "refused"},
        {"D:\\", "refused"},
        {"C:\\", "refused"},  // default folder not made
    };
    for (const auto& [dos, want] : cases) EXPECT_EQ(Resolve(dos), want) << dos;
}

TEST_F(DrivesTest, PathsNeverLeaveTheirDrive) {
    fs::create_directories(home + "/A/DATA");
    fs::create_directories(home + "/C/SECRET");
    fs::create_directories(home + "/outside");
    fs::create_symlink(home + "/C", home + "/A/TOC");
    fs::create_symlink(home + "/A/DATA", home + "/A/INSIDE");
    fs::create_symlink("../../outside", home + "/A/DATA/UP");
    fs::create_symlink(home + "/nowhere", home + "/A/DANGLING");
    const std::pair<const char*, const char*> cases[] = {
        {"A:\\..", "refused"},
        {"A:\\..\\C\\SECRET", "refused"},
        {"A:\\DATA\\..\\..\\C", "refused"},
        {"A:\\NEW\\..\\..\\C", "refused"},  // also behind a name not made yet
        {"A:..\\C", "refused"},
        {"A:/../C", "refused"},
        {"A:\\TOC\\SECRET", "refused"},        // a link out of the drive
        {"A:\\DATA\\UP\\NEW.U1T", "refused"},  // also a relative one
        {"A:\\DANGLING", "refused"},           // a file made through it would land outside
        {"A:\\INSIDE", "/A/INSIDE"},           // a link that stays inside is followed
        {"A:\\...", "/A/..."},                 // only ".." means the parent
    };
    for (const auto& [dos, want] : cases) EXPECT_EQ(Resolve(dos), want) << dos;
    EXPECT_FALSE(DosDirectoryExists("A:\\TOC\\SECRET").ok);
    EXPECT_TRUE(DosDirectoryExists("A:\\INSIDE").ok);
}

TEST_F(DrivesTest, ExistenceTests) {
    fs::create_directories(home + "/A/DATA");
    Touch("A/DATA/ONE.U1T");
    EXPECT_TRUE(DosDirectoryExists("A:\\").ok);
    EXPECT_TRUE(DosDirectoryExists("a:\\data").ok);
    EXPECT_FALSE(DosDirectoryExists("A:\\DATA\\ONE.U1T").ok);
    EXPECT_TRUE(DosFileExists("A:\\data\\one.u1t").ok);
    EXPECT_FALSE(DosFileExists("A:\\DATA").ok);
    FileStatus missing = DosFileExists("A:\\DATA\\TWO.U1T");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.diskError, 0);  // simply not there
    // A symbolic link loop is a failure of the medium, not a missing file.
    fs::create_symlink("LOOP", home + "/A/LOOP");
    EXPECT_NE(DosFileExists("A:\\LOOP").diskError, 0);
    // A folder the user named for a drive, not there now: drive not ready.
    setenv("VCP58E_DRIVE_B", (home + "/unplugged").c_str(), 1);
    EXPECT_EQ(DosDirectoryExists("B:\\").diskError, 2);
    EXPECT_EQ(DosDirectoryExists("C:\\").diskError, 0);  // C: of the defaults: no such drive
}

TEST_F(DrivesTest, FreeSpaceComesFromTheDrivesFileSystem) {
    uint64_t bytes = 0;
    EXPECT_TRUE(DriveFreeBytes('A', &bytes).ok);
    EXPECT_GT(bytes, 0u);
    // procfs has no free blocks at all.
    setenv("VCP58E_DRIVE_A", "/proc", 1);
    EXPECT_TRUE(DriveFreeBytes('A', &bytes).ok);
    EXPECT_EQ(bytes, 0u);
    FileStatus none = DriveFreeBytes('B', &bytes);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.diskError, 2);
}

TEST_F(DrivesTest, DirectorySearchListsDataFilesOnly) {
    fs::create_directories(home + "/A/DATA/DIR.U1T");
    for (const char* f : {"GOOD.U1T", "low.u1t", "Mixed.U1t", ".HIDDEN.U1T", "TOOLONGNAME.U1T", "A B.U1T", "X.TXT",
                          "NOEXT", "X.U1TT", "TWO.PT.U1T", "DUP.U1T", "dup.u1t", "!#$%&'().U1T", "-@^_{}~.U1T",
                          "STAR*.U1T", "TILDE\xE9.U1T", "12345678.U1T"})
        Touch(std::string("A/DATA/") + f);
    fs::create_symlink(home + "/A/DATA/GOOD.U1T", home + "/A/DATA/LINK.U1T");

    char names[400][kDosNameSize];
    int count = -1;
    ASSERT_TRUE(FindDosFiles("A:\\DATA", ".U1T", names, 400, &count).ok);
    std::vector<std::string> got(names, names + count);
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want = {"!#$%&'().U1T", "-@^_{}~.U1T", "12345678.U1T", "DUP.U1T",
                                           "GOOD.U1T",     "LOW.U1T",     "MIXED.U1T"};
    EXPECT_EQ(got, want);

    // At most max names; extension without its point; a missing folder.
    ASSERT_TRUE(FindDosFiles("a:\\data", "u1t", names, 3, &count).ok);
    EXPECT_EQ(count, 3);
    FileStatus missing = FindDosFiles("A:\\NONE", ".U1T", names, 400, &count);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.diskError, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DrivesTest, DosFileNames) {
    const std::pair<const char*, bool> cases[] = {
        {"A", true},       {"ABCDEFGH.U1T", true}, {"ABCDEFGHI", false}, {"A.U1TX", false},
        {".U1T", false},   {"A.", false},          {"A.B.C", false},     {"A B", false},
        {"a~1.txt", true}, {"A*.U1T", false},      {"A?", false},        {"", false},
        {"A\\B", false},   {"A/B", false},         {"A:B", false},       {"A+B", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsDosFileName(name), ok) << name;
}

TEST_F(DrivesTest, FirstStartMakesFoldersAndHelpFileOnce) {
    fs::remove_all(home + "/A");
    FirstStartSetup();
    EXPECT_TRUE(fs::is_directory(home + "/A/VCP58E/DATA"));
    std::string help = home + "/A/VCP58E/VCP58E.HLP";
    if (kHelpFileSize == 0) {
        EXPECT_FALSE(fs::exists(help));
    } else {
        ASSERT_TRUE(fs::exists(help));
        EXPECT_EQ(fs::file_size(help), kHelpFileSize);
        std::ifstream in(help, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(std::memcmp(data.data(), kHelpFileData, kHelpFileSize), 0);
    }

    // The user's own help file, in any case, is never overwritten.
    fs::remove_all(home + "/A/VCP58E");
    fs::create_directories(home + "/A/vcp58e");
    std::ofstream(home + "/A/vcp58e/vcp58e.hlp") << "mine";
    FirstStartSetup();
    EXPECT_TRUE(fs::is_directory(home + "/A/vcp58e/DATA"));
    EXPECT_FALSE(fs::exists(help));
    std::ifstream in(home + "/A/vcp58e/vcp58e.hlp");
    std::string mine;
    in >> mine;
    EXPECT_EQ(mine, "mine");

    // A drive the user named that is not there now is not made.
    setenv("VCP58E_DRIVE_A", (home + "/stick").c_str(), 1);
    FirstStartSetup();
    EXPECT_FALSE(fs::exists(home + "/stick"));
}

TEST_F(DrivesTest, ACutShortHelpFileIsInstalledAgain) {
    if (kHelpFileSize == 0) GTEST_SKIP() << "the binary carries no help file";
    std::string help = home + "/A/VCP58E/VCP58E.HLP";
    const std::string whole(reinterpret_cast<const char*>(kHelpFileData), kHelpFileSize);
    FirstStartSetup();
    auto Help = [&] {
        std::ifstream in(help, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // What an interrupted install of an earlier version left: its first bytes.
    for (size_t cut : {size_t{0}, size_t{1000}, kHelpFileSize - 1}) {
        std::ofstream(help, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        FirstStartSetup();
        EXPECT_TRUE(Help() == whole) << cut << ": " << Help().size() << " bytes";
    }
    // A help file of the user's own is kept, of any size.
    for (std::string mine : {std::string("mine"), std::string(whole).replace(10, 4, "MINE")}) {
        std::ofstream(help, std::ios::binary | std::ios::trunc) << mine;
        FirstStartSetup();
        EXPECT_TRUE(Help() == mine) << Help().size() << " bytes";
    }
}

// The first start killed at any moment: the next start finds a whole help
// file or installs one, and nothing of the killed run is left.
TEST_F(DrivesTest, AKilledHelpInstallLeavesNoDebris) {
    if (kHelpFileSize == 0) GTEST_SKIP() << "the binary carries no help file";
    std::string folder = home + "/A/VCP58E";
    std::string help = folder + "/VCP58E.HLP";
    const std::string whole(reinterpret_cast<const char*>(kHelpFileData), kHelpFileSize);
    unsigned seed = 4242;
    for (int run = 0; run < 60; run++) {
        KilledMidway(&seed, 1000, 5000, [&] {
            unlink(help.c_str());
            FirstStartSetup();
        });
        FirstStartSetup();  // the next start
        RemoveStartDebris("A:\\VCP58E\\DATA");
        std::ifstream in(help, std::ios::binary);
        std::string now((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(now == whole) << "run " << run << ": " << now.size() << " bytes";
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_NE(e.path().filename().string()[0], '.') << "run " << run << ": " << e.path();
    }
}

}  // namespace
