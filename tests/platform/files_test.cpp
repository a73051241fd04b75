/*
 * Tests the POSIX file helpers: WriteFileSafely, RemoveFile, ReadFileBytes and
 * RemoveStaleTemporaryFiles. Each test gets its own temporary folder from the fixture, fills it
 * with files of chosen bytes, modes and kinds, and runs the helpers, some of them inside
 * AsOrdinaryUser or Responsive. The checks cover read-only protection (diskError 1), symbolic
 * links that stay links, kept or umask-derived modes, and rewriting in place when the folder takes
 * no new file. They also check that special files are left as they were and that no temporary file
 * starting with a point is left behind.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/child_process.h"
#include "support/special_files.h"

namespace fs = std::filesystem;

namespace {

struct FilesTest : ::testing::Test {
    std::string dir;

    void SetUp() override {
        char tmpl[] = "/tmp/vcp58e-files-XXXXXX";
        dir = mkdtemp(tmpl);
        // mkdtemp makes the folder 0700; it is opened to all before GiveToUser so code run through
        // AsOrdinaryUser can make files in it.
        chmod(dir.c_str(), 0777);
        GiveToUser(dir);
    }
    void TearDown() override {
        // Write and search rights are restored first so that remove_all can clear the folder
        // whatever the test did to it.
        chmod(dir.c_str(), 0777);
        fs::remove_all(dir);
    }

    std::string At(const std::string& name) const { return dir + "/" + name; }
    static void Put(const std::string& path, const std::string& bytes, mode_t mode) {
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), mode);
        GiveToUser(path);
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        // Only the permission, setuid, setgid and sticky bits are kept; a failed stat gives 0,
        // which no test expects.
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static bool IsLink(const std::string& path) {
        struct stat st;
        // lstat, unlike stat, reports the link itself rather than what it leads to.
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // Names in the folder that start with a point: temporary files.
    int Hidden(const std::string& folder) const {
        int n = 0;
        // Each name from directory_iterator is non-empty, so its first character can be read
        // without a check.
        for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
        return n;
    }
    static FileStatus Write(const std::string& path, const std::string& bytes) {
        return WriteFileSafely(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

TEST_F(FilesTest, WritesKeepProtectionLinksAndModes) {
    Put(At("ro"), "old", 0444);
    Put(At("target"), "old", 0600);
    ASSERT_EQ(symlink("target", At("link").c_str()), 0);
    GiveToUser(At("link"));
    Put(At("group"), "old", 0640);
    fs::create_directory(At("shut"));
    Put(At("shut/file"), "old", 0644);
    Put(At("shut/ro"), "old", 0444);
    // The folder is made read-only only after its files exist, so no temporary file can be made
    // beside them.
    chmod(At("shut").c_str(), 0555);
    GiveToUser(At("shut"));

    AsOrdinaryUser([&] {
        // A file the user made read-only is write protected and kept.
        FileStatus s = Write(At("ro"), "new");
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.readOnly);
        EXPECT_EQ(s.diskError, 1);
        EXPECT_EQ(Get(At("ro")), "old");
        EXPECT_EQ(Mode(At("ro")), 0444u);

        // A link stays a link; what it leads to gets the new bytes.
        EXPECT_TRUE(Write(At("link"), "new").ok);
        EXPECT_TRUE(IsLink(At("link")));
        EXPECT_EQ(Get(At("target")), "new");
        EXPECT_EQ(Mode(At("target")), 0600u);

        // The old mode stays; a new file gets what the umask leaves of 0666.
        EXPECT_TRUE(Write(At("group"), "new").ok);
        EXPECT_EQ(Mode(At("group")), 0640u);
        // With umask 027 the new file gets 0666 & ~027 = 0640; with umask 0 it keeps all of 0666.
        umask(027);
        EXPECT_TRUE(Write(At("fresh"), "new").ok);
        EXPECT_EQ(Mode(At("fresh")), 0640u);
        umask(0);
        EXPECT_TRUE(Write(At("open"), "new").ok);
        EXPECT_EQ(Mode(At("open")), 0666u);

        // A writable file in a folder that takes no new file is rewritten
        // where it stands; a read-only one there is kept.
        EXPECT_TRUE(Write(At("shut/file"), "longer new").ok);
        EXPECT_EQ(Get(At("shut/file")), "longer new");
        EXPECT_TRUE(Write(At("shut/file"), "new").ok);
        EXPECT_EQ(Get(At("shut/file")), "new");
        EXPECT_TRUE(Write(At("shut/ro"), "new").readOnly);
        EXPECT_EQ(Get(At("shut/ro")), "old");
        EXPECT_EQ(Hidden(dir), 0);
        EXPECT_EQ(Hidden(At("shut")), 0);

        // Removing: a read-only file, or a link to one, is kept.
        EXPECT_TRUE(RemoveFile(At("ro")).readOnly);
        EXPECT_TRUE(fs::exists(At("ro")));
        ASSERT_EQ(symlink("ro", At("rolink").c_str()), 0);
        EXPECT_TRUE(RemoveFile(At("rolink")).readOnly);
        EXPECT_TRUE(IsLink(At("rolink")));
        EXPECT_TRUE(RemoveFile(At("group")).ok);
        EXPECT_FALSE(fs::exists(At("group")));
        FileStatus gone = RemoveFile(At("group"));
        EXPECT_FALSE(gone.ok);
        EXPECT_EQ(gone.diskError, 0);
    });
}

// Runs as whoever runs the test, with no AsOrdinaryUser, so root must get readOnly as well.
TEST_F(FilesTest, ReadOnlyIsReadOnlyForRootToo) {
    // The read-only attribute of a DOS file held for every user.
    Put(At("ro"), "old", 0444);
    EXPECT_TRUE(Write(At("ro"), "new").readOnly);
    EXPECT_TRUE(RemoveFile(At("ro")).readOnly);
    EXPECT_EQ(Get(At("ro")), "old");
}

TEST_F(FilesTest, SpecialFilesAreFilesThatDoNotOpen) {
    SpecialFiles special;
    for (int kind = 0; kind < SpecialFiles::kKinds; kind++) {
        SCOPED_TRACE(SpecialFiles::kNames[kind]);
        std::string path = At("special");
        special.Make(kind, path);
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        Responsive([&] {
            uint8_t buf[16];
            // got starts at 99 so the test can tell that ReadFileBytes set it to 0 rather than
            // leaving it untouched.
            size_t got = 99;
            FileStatus r = ReadFileBytes(path, buf, sizeof buf, &got);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.diskError, 0);
            EXPECT_EQ(got, 0u);
            FileStatus w = Write(path, "new");
            EXPECT_FALSE(w.ok);
            EXPECT_EQ(w.diskError, 0);
            EXPECT_FALSE(RemoveFile(path).ok);
        });
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        // The same inode and file type after the calls show the special file was neither replaced
        // nor removed.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(Hidden(dir), 0);
    }
}

TEST_F(FilesTest, StaleTemporaryFilesAreRemoved) {
    // The child exits at once; once it is reaped, its pid names a process that is gone.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    std::string prefix = kTemporaryPrefix;
    std::string dead = prefix + std::to_string(gone) + "-00000001";
    std::string alive = prefix + std::to_string(getppid()) + "-00000002";
    std::string aliveOld = prefix + std::to_string(getppid()) + "-00000003";
    // These names carry no pid and counter, only letters after the prefix.
    std::string older = prefix + "AbC123";  // an earlier version's name
    std::string olderOld = prefix + "XyZ789";
    for (const auto& n : {dead, alive, aliveOld, older, olderOld, std::string("KEEP.U1T"), std::string(".other")})
        Put(At(n), "x", 0644);
    ASSERT_EQ(symlink("KEEP.U1T", At(prefix + "1-link").c_str()), 0);
    struct timeval past[2];
    gettimeofday(&past[0], nullptr);
    // Going back 120 seconds makes these four files old; access and modification times are both
    // set.
    past[0].tv_sec -= 120;
    past[1] = past[0];
    for (const auto& n : {aliveOld, olderOld, std::string("KEEP.U1T"), std::string(".other")})
        utimes(At(n).c_str(), past);

    RemoveStaleTemporaryFiles(dir);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    // What remains: the recent file with a live pid, the recent pid-less one, the link, and both
    // names without the prefix, even when old. The dead pid's file and both old prefixed files are
    // removed.
    EXPECT_EQ(left, (std::set<std::string>{alive, older, "KEEP.U1T", ".other", prefix + "1-link"}));
}

}  // namespace
