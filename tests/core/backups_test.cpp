// Backups: named by model ID, time and reason, never overwritten, listed
// newest first.
#include "core/backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scripted_host.h"
#include "support/fresh_home.h"
#include "support/radio_sim.h"

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct BackupsTest : ::testing::Test {
    FreshHome home;
    ScriptedHost h;
    // Backups take their time from the scripted host, so the names below follow its clock.
    void SetUp() override { SetHost(&h); }
};

TEST_F(BackupsTest, NamedByModelTimeAndReasonNeverOverwritten) {
    std::vector<uint8_t> one = TestMemory(), two = TestMemory();
    // Changing one byte lets the two backups be told apart when their contents are compared.
    two[0] = 7;
    std::string error;
    std::string a = KeepBackup(one.data(), kBackupRead, &error);
    // Same model, second and reason as a: the name gains -2 instead of replacing the first file.
    std::string b = KeepBackup(two.data(), kBackupRead, &error);
    std::string c = KeepBackup(two.data(), kBackupBeforeWrite, &error);
    EXPECT_EQ(a, home.path + "/backups/P0450DK1-19971201-140507-read.U1T");
    EXPECT_EQ(b, home.path + "/backups/P0450DK1-19971201-140507-read-2.U1T");
    EXPECT_EQ(c, home.path + "/backups/P0450DK1-19971201-140507-before-write.U1T");
    EXPECT_EQ(FileBytes(a), one);
    EXPECT_EQ(FileBytes(b), two);

    // A radio without a model still gets a name.
    std::vector<uint8_t> blank(kImageSize, 0xFF);
    // A later second puts this backup first in the list.
    h.now.second = 9;
    EXPECT_EQ(KeepBackup(blank.data(), kBackupRead, &error), home.path + "/backups/NOID-19971201-140509-read.U1T");

    // A file that does not follow the backup naming is left out of the list, so four entries
    // remain.
    std::ofstream(home.path + "/backups/notes.txt") << "not a backup";
    std::vector<BackupEntry> list = ListBackups();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].model, "NOID");
    EXPECT_EQ(list[0].time, "1997-12-01 14:05:09");
    EXPECT_EQ(list[1].name, "P0450DK1-19971201-140507-read-2.U1T");
    EXPECT_EQ(list[2].reason, "before-write");
    EXPECT_EQ(list[3].name, "P0450DK1-19971201-140507-read.U1T");
}

// The folder cannot be written: no backup, and the reason.
TEST_F(BackupsTest, UnwritableFolderIsReported) {
    std::filesystem::create_directories(home.path + "/backups");
    std::vector<uint8_t> one = TestMemory();
    // The check runs in a child that drops to an unprivileged user. The child reports through its
    // exit status: 0 means the backup failed with a message containing "cannot".
    pid_t pid = fork();
    if (pid == 0) {
        // root passes every permission check: an ordinary user does not.
        std::filesystem::permissions(home.path + "/backups", std::filesystem::perms::owner_all);
        // Exit code 3 marks a failed switch of user, which the parent counts as a failure.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        std::string error;
        std::string path = KeepBackup(one.data(), kBackupRead, &error);
        _exit(path.empty() && error.find("cannot") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
