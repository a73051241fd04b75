/*
 * Tests reading and writing the 80-byte setup file VCP58E.BK in a temporary home. The fixture sets
 * the start-up defaults of black and white mode, COM1 and the default paths. It points VCP58E_COM2
 * at a missing path, so no second port exists unless a test redirects it. Record builds a file
 * with ten colours at bytes 0 to 9, the display mode at 10, the port at 11, the data path from 12
 * and the help path from 40. The tests cover defaults, monochrome displays, short and foreign
 * records, path truncation, failed writes, permissions, links and special files.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/child_process.h"
#include "support/program_fixture.h"
#include "support/special_files.h"

namespace {

struct SettingsTest : ProgramTest {
    TempDir home;
    std::string file;

    void SetUp() override {
        ProgramTest::SetUp();
        setenv("VCP58E_HOME", home.path.c_str(), 1);
        // A path that does not exist means there is no COM2.
        setenv("VCP58E_COM2", (home.path + "/no-such-port").c_str(), 1);
        file = home.path + "/VCP58E.BK";
        // The start-up defaults, as the program puts them before reading.
        comPort = 0;
        displayMode = 1;
        SetColorDefaults();
        SetMonoColors();
        std::memset(dataPath, 0, sizeof dataPath);
        std::strcpy(dataPath, "A:\\VCP58E\\DATA");
        std::memset(helpPath, 0, sizeof helpPath);
        std::strcpy(helpPath, "A:\\VCP58E");
    }
    void TearDown() override {
        unsetenv("VCP58E_HOME");
        unsetenv("VCP58E_COM2");
        ProgramTest::TearDown();
    }

    std::vector<uint8_t> Bytes() {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteBytes(const std::vector<uint8_t>& b) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // The ten colours are all different, so each role read back shows which byte it came from.
    static std::vector<uint8_t> Record(uint8_t mode, uint8_t port) {
        std::vector<uint8_t> r(80, 0);
        const uint8_t colors[10] = {0x17, 0x2E, 0x3D, 0x4C, 0x5B, 0x6A, 0x79, 0x08, 0x0C, 0x05};
        std::memcpy(r.data(), colors, 10);
        r[10] = mode;
        r[11] = port;
        std::memcpy(r.data() + 12, "C:\\RADIO", 8);
        std::memcpy(r.data() + 40, "C:\\HELP", 7);
        return r;
    }
};

TEST_F(SettingsTest, WithoutAFileTheDefaultsStayAndAreWrittenAtExit) {
    // With no file, reading changes nothing, and the write then stores those defaults.
    ReadSetupFile();
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(colDisplayBack, 0x0F);
    EXPECT_EQ(colInputData, 0x70);
    EXPECT_EQ(comPort, 0);
    WriteSetupFile();
    std::vector<uint8_t> want(80, 0);
    // Colours, mode 1 and port 0 fill the first twelve bytes, and zeros pad out the path fields.
    const uint8_t colors[12] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01, 1, 0};
    std::memcpy(want.data(), colors, 12);
    std::memcpy(want.data() + 12, "A:\\VCP58E\\DATA", 14);
    std::memcpy(want.data() + 40, "A:\\VCP58E", 9);
    EXPECT_EQ(Bytes(), want);
}

TEST_F(SettingsTest, ColourFileOnAColourDisplay) {
    WriteBytes(Record(0, 0));
    ReadSetupFile();
    EXPECT_EQ(displayMode, 0);
    EXPECT_EQ(colDisplayBack, 0x17);
    EXPECT_EQ(colError, 0x6A);
    // The error and warning roles both take colour byte 5, 0x6A.
    EXPECT_EQ(colWarning, 0x6A);
    EXPECT_EQ(colHelp, 0x08);
    EXPECT_EQ(colHotLetter, 0x0C);
    EXPECT_EQ(colShadow, 0x05);
    EXPECT_STREQ(dataPath, "C:\\RADIO");
    EXPECT_STREQ(helpPath, "C:\\HELP");
}

TEST_F(SettingsTest, ColourFileOnAMonochromeDisplay) {
    // A monochrome display keeps Black & White and its own colours whatever the file asks for.
    monoDisplay = 1;
    WriteBytes(Record(0, 0));
    ReadSetupFile();
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(colDisplayBack, 0x0F);
    EXPECT_EQ(colHighlight, 0x70);
    WriteSetupFile();
    std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(b[10], 1);
    EXPECT_EQ(b[0], 0x17);  // the stored colours survive for a colour display
}

TEST_F(SettingsTest, ShortFileChangesNothing) {
    std::vector<uint8_t> r = Record(0, 0);
    // One byte short of 80, so the whole record is ignored.
    r.resize(79);
    WriteBytes(r);
    ReadSetupFile();
    EXPECT_EQ(displayMode, 1);
    EXPECT_EQ(colDisplayBack, 0x0F);
    EXPECT_STREQ(dataPath, "A:\\VCP58E\\DATA");
}

TEST_F(SettingsTest, Com2WithoutASecondPortAndAForeignPortByteAreCom1) {
    WriteBytes(Record(1, 1));
    ReadSetupFile();
    EXPECT_EQ(comPort, 0);
    WriteSetupFile();
    EXPECT_EQ(Bytes()[11], 0);

    // Pointing VCP58E_COM2 at an existing file makes COM2 available.
    setenv("VCP58E_COM2", file.c_str(), 1);  // any existing device will do
    WriteBytes(Record(1, 1));
    ReadSetupFile();
    EXPECT_EQ(comPort, 1);

    // A byte from elsewhere names no port: kept, the port screen's bar
    // would stay on COM2 and every exchange would fail.
    WriteBytes(Record(1, 7));
    ReadSetupFile();
    EXPECT_EQ(comPort, 0);
}

TEST_F(SettingsTest, OnlyTwentyEightCharactersOfAPathReachTheFile) {
    // Twenty-nine characters, one more than the 28 bytes from 12 to 40.
    const char path29[] = "A:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX";
    ASSERT_EQ(std::strlen(path29), 29u);
    std::strcpy(dataPath, path29);
    WriteSetupFile();
    // The path in memory stays whole; only the copy in the file is cut.
    EXPECT_STREQ(dataPath, path29);
    std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 40), std::string(path29, 28));
    ReadSetupFile();
    EXPECT_EQ(std::string(dataPath), std::string(path29, 28));
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    std::vector<uint8_t> old = Record(0, 0);
    WriteBytes(old);
    // Files may grow to 40 bytes only: the record cannot be written whole.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // With a 40-byte limit the write stops partway. Ignoring SIGXFSZ turns that into a failing
    // write call instead of a killed process.
    small.rlim_cur = 40;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int error = WriteSetupFile();
    // The limit and the signal are put back before the checks.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Bytes(), old);
    // Not a write protection: the exit reports it as "Disk not inserted."
    EXPECT_EQ(error, 3);
    EXPECT_EQ(diskErrorCode, 0);
}

// As an ordinary user: a setup file made read-only is left alone without a
// word; one in a folder that takes no new file is written where it stands.
TEST_F(SettingsTest, ProtectionsOfTheSetupFileHold) {
    // The folder and file are handed to an ordinary user, since root would pass the permission
    // checks.
    chmod(home.path.c_str(), 0755);
    GiveToUser(home.path);
    std::vector<uint8_t> old = Record(0, 0);
    WriteBytes(old);
    chmod(file.c_str(), 0444);
    GiveToUser(file);
    AsOrdinaryUser([&] {
        EXPECT_EQ(WriteSetupFile(), 0);  // nothing to report
        EXPECT_EQ(Bytes(), old);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mode bits show the file was not made writable in order to replace it.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    });

    chmod(file.c_str(), 0644);
    // A folder with mode 0555 lets no new file be made there, but the file itself is writable
    // again.
    chmod(home.path.c_str(), 0555);
    AsOrdinaryUser([&] {
        displayMode = 0;
        EXPECT_EQ(WriteSetupFile(), 0);
        std::vector<uint8_t> now = Bytes();
        ASSERT_EQ(now.size(), 80u);
        // displayMode 0 reaches byte 10, showing the new record was written.
        EXPECT_EQ(now[10], 0);
        EXPECT_EQ(std::string(now.begin() + 12, now.begin() + 26), "A:\\VCP58E\\DATA");
    });
    chmod(home.path.c_str(), 0755);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.path)) names.push_back(e.path().filename());
    // Neither write left any other file behind in the folder.
    EXPECT_EQ(names, std::vector<std::string>{"VCP58E.BK"});
}

TEST_F(SettingsTest, ALinkedSetupFileStaysALink) {
    std::string real = home.path + "/real.bk";
    { std::ofstream(real) << "old"; }
    // The link is relative, pointing to real.bk in the same folder.
    ASSERT_EQ(symlink("real.bk", file.c_str()), 0);
    EXPECT_EQ(WriteSetupFile(), 0);
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(real, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    // The real file holds the new record, the same bytes as read through the link.
    EXPECT_EQ(b, Bytes());
    EXPECT_EQ(b.size(), 80u);
}

TEST_F(SettingsTest, SpecialFilesInPlaceOfTheSetupFileAreLeftAlone) {
    SpecialFiles special;
    // Each kind of special file is made at the setup file's path in turn.
    for (int kind = 0; kind < SpecialFiles::kKinds; kind++) {
        SCOPED_TRACE(SpecialFiles::kNames[kind]);
        special.Make(kind, file);
        Responsive([&] {
            // Both calls return 0 without changing the defaults.
            EXPECT_EQ(ReadSetupFile(), 0);
            EXPECT_EQ(displayMode, 1);  // the defaults
            EXPECT_STREQ(dataPath, "A:\\VCP58E\\DATA");
            EXPECT_EQ(WriteSetupFile(), 0);
        });
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        // The write did not replace the special file with a regular one.
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

}  // namespace
