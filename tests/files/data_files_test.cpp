/*
 * Tests loading, saving, creating and deleting the 256-byte radio data files on a temporary data
 * drive. Keys pressed before each call answer the dialogs that call opens, and the files are then
 * read back from the drive. The fixture builds two images: a current-layout one whose bytes all
 * differ, so any byte written at the wrong offset shows, and an older-layout one that load must
 * unpack into WorkImage and save must write back in its own layout. Several tests make writes fail
 * with a file size limit, an immutable flag or an ordinary user's permissions. They check that the
 * old file stays whole and that the expected message appears. An empty key script afterwards shows
 * that every queued key was consumed.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/codes.h"
#include "files/data_files.h"
#include "platform/drives.h"
#include "support/child_process.h"
#include "support/data_drive.h"
#include "support/fresh_home.h"
#include "support/special_files.h"

namespace fs = std::filesystem;

namespace {

struct DataFilesTest : DataDriveTest {
    // The drive and its data folder handed to the ordinary user.
    void GiveDrive() {
        // The ordinary user must be able to pass through the drive folder to reach the data
        // folder, so the drive gets search permission for everyone.
        chmod(drive.path.c_str(), 0755);
        GiveToUser(drive.path);
        GiveToUser(folder);
    }
    // Returns the permission bits, including setuid, setgid and sticky through the 07777 mask, or
    // 0 when stat fails, so a missing file reads as mode 0.
    mode_t Mode(const std::string& name) {
        struct stat st;
        return stat((folder + "/" + name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Temporary files in the data folder.
    int Hidden() {
        int n = 0;
        // Any name starting with a dot counts as a temporary file, so a nonzero count after a save
        // means one was left behind.
        for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
        return n;
    }
    static Bytes ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A path that cannot be opened yields an empty vector, which never equals a 256-byte
        // image.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A current-layout LR-450 image with every byte of its own.
    static Bytes CurrentImage() {
        Bytes b(256);
        // Because 7 is odd, i * 7 + 3 taken modulo 256 gives 256 different bytes. For example, i =
        // 0 gives 3, i = 1 gives 10, and i = 37 gives 262, which wraps to 6.
        for (int i = 0; i < 256; i++) b[i] = static_cast<uint8_t>(i * 7 + 3);
        std::memcpy(b.data() + kModelCode, "0540P", 5);
        for (int c = 0; c < 4; c++) {
            for (int k = 0; k < 9; k++) {
                // The first eight codes of a channel lie two bytes apart in a 16-byte block from
                // kChCodes, and the ninth sits in a separate table at kChCode9. For c = 1 this
                // fills kChCodes + 16 to + 31 and kChCode9 + 2.
                int o = k < 8 ? kChCodes + 16 * c + 2 * k : kChCode9 + 2 * c;
                // Every code gets the same non-empty value, so load has nothing to replace and the
                // round trip can stay byte for byte.
                b[o] = 0x48;
                b[o + 1] = 0x09;
            }
        }
        // The time must be nonzero: when kTotTime is 0, load clears the pre-alert, rekey and reset
        // bytes (see LoadRepairsEmptyCodesAndTimerSettings).
        b[kTotTime] = 3;
        return b;
    }
    static Bytes OlderImage() {
        // Every byte not set below stays 0xFF.
        Bytes b(256, 0xFF);
        std::memcpy(b.data() + kModelCode, "3737P", 5);
        const uint8_t f1[4] = {0x50, 0x62, 0x12, 0x46}, f2[4] = {0x00, 0x75, 0x14, 0x46},
                      f3[4] = {0x50, 0x87, 0x14, 0x46};
        // OlderLayoutIsUnpackedAndWrittenBack expects entries 0 and 2, at 0x1C and 0x3C, to format
        // as the frequencies it names, and expects their bytes back unchanged after a save.
        std::memcpy(b.data() + 0x1C, f1, 4);
        std::memcpy(b.data() + 0x2C, f2, 4);
        std::memcpy(b.data() + 0x3C, f3, 4);
        // These three bytes must still be 0 in the saved file.
        b[0xD0] = b[0xD1] = b[0xD2] = 0;
        b[kChFreqNo] = 1;
        b[kChCodeSelect] = 1;
        b[kTotTime] = 2;
        return b;
    }
};

TEST_F(DataFilesTest, CurrentLayoutRoundTripsByteForByte) {
    Bytes image = CurrentImage();
    Write("ONE.U1T", image);
    // A successful load returns 0, makes the file current and leaves lastKey at KeyEsc.
    ASSERT_EQ(LoadDataFile("ONE.U1T"), 0);
    EXPECT_STREQ(currentFileName, "ONE.U1T");
    EXPECT_EQ(lastKey, KeyEsc);
    ASSERT_EQ(SaveDataFile("TWO.U1T"), 0);
    EXPECT_EQ(Read("TWO.U1T"), image);
    // Byte 0xFF is the last of the 256, so a match shows that RadioImage received the whole file.
    EXPECT_EQ(RadioImage[0xFF], image[0xFF]);
}

TEST_F(DataFilesTest, LoadRepairsEmptyCodesAndTimerSettings) {
    Bytes image = CurrentImage();
    image[kChCodes + 16 + 2] = 0xFF;  // channel 2, No.2: no code
    image[kChCodes + 16 + 3] = 0xFF;
    image[kChCodes + 4] = 0xFF;  // channel 1, No.3: the other no-code form
    image[kChCodes + 5] = 0x7F;
    image[kChCodeSelect + 2] = 4;
    image[kTotTime] = 0;
    image[kTotPreAlert] = 9;
    Write("A.U1T", image);
    ASSERT_EQ(LoadDataFile("A.U1T"), 0);
    // GetCode takes zero-based channel and code indexes, so (1, 1) is channel 2, No.2. Its 0xFF
    // 0xFF pair is replaced by the default table entry.
    EXPECT_EQ(GetCode(1, 1), DefaultCodeTable[1][1]);
    // The select byte of 4 comes back as 1.
    EXPECT_EQ(WorkImage[kChCodeSelect + 2], 1);
    // The pair 0xFF, 0x7F, low byte first, reads as 0x7FFF and is kept.
    EXPECT_EQ(GetCode(0, 2), 0x7FFF);
    // With kTotTime 0, the pre-alert of 9 and the rekey and reset bytes all end up 0.
    EXPECT_EQ(WorkImage[kTotPreAlert], 0);
    EXPECT_EQ(WorkImage[kTotRekeyTime], 0);
    EXPECT_EQ(WorkImage[kTotResetTime], 0);
}

TEST_F(DataFilesTest, OlderLayoutIsUnpackedAndWrittenBack) {
    Bytes older = OlderImage();
    Write("OLD.U1T", older);
    ASSERT_EQ(LoadDataFile("OLD.U1T"), 0);
    // oldTypeData set to 1 marks the older layout, which the save below writes back.
    EXPECT_EQ(oldTypeData, 1);
    EXPECT_EQ(modelIndex, 0);
    char text[kFreqTextSize];
    FormatFrequency(0, text);
    EXPECT_STREQ(text, "461.26250");
    FormatFrequency(2, text);
    EXPECT_STREQ(text, "461.48750");
    EXPECT_STREQ(StepText(WorkImage[kFreqStep]), "6.25k");
    EXPECT_STREQ(StepText(WorkImage[kFreqStep + 2]), "6.25k");
    EXPECT_FALSE(FreqEntryIsSet(3));
    EXPECT_FALSE(FreqEntryIsSet(7));
    EXPECT_EQ(WorkImage[kRadioType2 + 1], 'T');
    EXPECT_EQ(WorkImage[kRadioType2], ' ');

    ASSERT_EQ(SaveDataFile("OLD2.U1T"), 0);
    Bytes saved = Read("OLD2.U1T");
    ASSERT_EQ(saved.size(), 256u);
    // The first and third entries come back in their original four bytes.
    EXPECT_EQ(Bytes(saved.begin() + 0x1C, saved.begin() + 0x20), Bytes(older.begin() + 0x1C, older.begin() + 0x20));
    EXPECT_EQ(Bytes(saved.begin() + 0x3C, saved.begin() + 0x40), Bytes(older.begin() + 0x3C, older.begin() + 0x40));
    // The bytes between the entries, and 0x10 to 0x12, stay 0xFF.
    EXPECT_EQ(Bytes(saved.begin() + 0x20, saved.begin() + 0x2C), Bytes(12, 0xFF));
    EXPECT_EQ(Bytes(saved.begin() + 0x10, saved.begin() + 0x13), Bytes(3, 0xFF));
    EXPECT_EQ(Bytes(saved.begin() + 0xD0, saved.begin() + 0xD3), Bytes(3, 0x00));

    // Load, save, load again: nothing moves any more.
    ASSERT_EQ(LoadDataFile("OLD2.U1T"), 0);
    ASSERT_EQ(SaveDataFile("OLD3.U1T"), 0);
    EXPECT_EQ(Read("OLD3.U1T"), saved);
}

TEST_F(DataFilesTest, ShortFileLoadsAndLeavesTheRest) {
    // A marker placed beyond the 16 bytes the short file supplies must survive the load.
    RadioImage[0xFF] = 0x5A;
    Write("S.U1T", Bytes(16, 0x01));
    ASSERT_EQ(LoadDataFile("S.U1T"), 0);
    // Only the first 16 bytes, up to 0x0F, come from the file.
    EXPECT_EQ(WorkImage[0x0F], 0x01);
    EXPECT_EQ(RadioImage[0xFF], 0x5A);
    // A name that matches no file returns 2.
    EXPECT_EQ(LoadDataFile("NONE.U1T"), 2);
}

TEST_F(DataFilesTest, NamesMatchWithoutCaseAndNewFilesAreUpperCase) {
    // The lower-case name on disk is found through the upper-case name.
    Write("mixed.u1t", CurrentImage());
    ASSERT_EQ(LoadDataFile("MIXED.U1T"), 0);
    ASSERT_EQ(SaveDataFile("NEWNAME.U1T"), 0);
    EXPECT_EQ(Read("NEWNAME.U1T").size(), 256u);
}

TEST_F(DataFilesTest, AFailedSaveKeepsTheOldFileWhole) {
    Bytes old = CurrentImage();
    Write("KEEP.U1T", old);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // With a 100-byte size limit, the 256-byte write fails partway.
    small.rlim_cur = 100;  // the new file cannot grow to 256 bytes
    // SIGXFSZ is ignored so the oversized write returns an error instead of killing the test
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // Enter dismisses the error message the failed save shows.
    Press(key::Enter);
    int r = SaveDataFile("KEEP.U1T");
    // The limit and the signal handler are restored before any check runs.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(r, 1);
    // The old file must still hold all 256 of its bytes, so the failed save cannot have cut it
    // short.
    EXPECT_EQ(Read("KEEP.U1T"), old);
    EXPECT_EQ(h.beeps, 2);
    EXPECT_TRUE(h.script.empty());
}

TEST_F(DataFilesTest, ASaveThatIsRefusedIsWriteProtect) {
    // A folder that refuses new files even to root.
    setenv("VCP58E_DRIVE_A", "/sys", 1);
    // A: is mapped to /sys, where new files are refused even to root. The save returns 1 with the
    // Write Protect message.
    std::strcpy(dataPath, "A:\\KERNEL");
    Press(key::Enter);
    EXPECT_EQ(SaveDataFile("X.U1T"), 1);
    EXPECT_NE(h.Row(11).find("Write Protect. Press any key."), std::string::npos) << h.Row(11);
}

TEST_F(DataFilesTest, AFileInAnImmutableFolderIsSavedInPlace) {
    Bytes old = Bytes(256, 0x42);
    Write("OLD.U1T", old);
    // An immutable folder refuses new files and renames even to root; the
    // file in it can still be written.
    if (std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "the file system has no immutable flag";
    }
    // The destructor clears the flag again, even when ASSERT_EQ below returns early, so the
    // temporary folder can still be removed.
    struct Mutable {
        std::string f;
        ~Mutable() { std::system(("chattr -i '" + f + "'").c_str()); }
    } undo{folder};
    Press(key::Enter);  // for a message that must not come
    EXPECT_EQ(SaveDataFile("OLD.U1T"), 0);
    EXPECT_EQ(h.beeps, 0);
    Bytes now = Read("OLD.U1T");
    ASSERT_EQ(now.size(), 256u);
    EXPECT_EQ(now[0], 0xFF);  // the new data
    // Writing in place must leave no dot-named file beside the data file.
    EXPECT_EQ(Hidden(), 0);
}

// As an ordinary user: the protections the user set hold.
TEST_F(DataFilesTest, AReadOnlyFileSurvivesSaveF4AndDelete) {
    Bytes old = CurrentImage();
    Write("RO.U1T", old);
    // Root would write despite the mode, so the checks run as the ordinary user, who owns the
    // file.
    chmod((folder + "/RO.U1T").c_str(), 0444);
    GiveToUser(folder + "/RO.U1T");
    GiveDrive();
    AsOrdinaryUser([&] {
        Press(key::Enter);
        EXPECT_EQ(SaveDataFile("RO.U1T"), 1);
        EXPECT_NE(h.Row(11).find("Write Protect. Press any key."), std::string::npos) << h.Row(11);

        // RunFileOperation(FileSave) saves under currentFileName. Here 'o' answers the overwrite
        // question and Enter dismisses the Write Protect message.
        std::strcpy(currentFileName, "RO.U1T");  // F4
        Press(key::Char('o'), key::Enter);
        EXPECT_EQ(RunFileOperation(FileSave), 1);
        EXPECT_STREQ(currentFileName, "RO.U1T");

        Press(key::Enter);
        EXPECT_EQ(DeleteDataFile("RO.U1T"), 1);
        EXPECT_NE(h.Row(11).find("Write Protect. Press any key."), std::string::npos) << h.Row(11);
        EXPECT_TRUE(h.script.empty());
        EXPECT_EQ(Read("RO.U1T"), old);
        // The mode must still be 0444, so the file cannot have been replaced by a new one.
        EXPECT_EQ(Mode("RO.U1T"), 0444u);
        EXPECT_EQ(Hidden(), 0);
    });
}

TEST_F(DataFilesTest, AWritableFileInAReadOnlyFolderIsSaved) {
    Write("OLD.U1T", Bytes(256, 0x42));
    GiveToUser(folder + "/OLD.U1T");
    GiveDrive();
    // A 0555 folder refuses new files but not writes to the existing file the user owns, so this
    // save has to write in place.
    chmod(folder.c_str(), 0555);
    AsOrdinaryUser([&] {
        EXPECT_EQ(SaveDataFile("OLD.U1T"), 0);
        EXPECT_EQ(Read("OLD.U1T"), Bytes(RadioImage, RadioImage + 256));
        EXPECT_EQ(Hidden(), 0);
        // A new file cannot be made there: write protect.
        Press(key::Enter);
        EXPECT_EQ(SaveDataFile("NEW.U1T"), 1);
        EXPECT_NE(h.Row(11).find("Write Protect. Press any key."), std::string::npos) << h.Row(11);
    });
    // The folder is made writable again so it can be removed.
    chmod(folder.c_str(), 0755);
}

TEST_F(DataFilesTest, ALinkedFileStaysALink) {
    // The link and the file it leads to both lie inside the drive.
    mkdir((drive.path + "/STORE").c_str(), 0755);
    std::ofstream(drive.path + "/STORE/REAL.BIN", std::ios::binary) << std::string(256, 'x');
    // The link uses a relative target that stays inside the drive.
    ASSERT_EQ(symlink("../STORE/REAL.BIN", (folder + "/LINK.U1T").c_str()), 0);
    WorkImage[kChFreqNo] = 2;
    ASSERT_EQ(SaveDataFile("LINK.U1T"), 0);
    struct stat st;
    // lstat examines the link itself. It must still be a link, with the new image written through
    // it into REAL.BIN.
    ASSERT_EQ(lstat((folder + "/LINK.U1T").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(drive.path + "/STORE/REAL.BIN", std::ios::binary);
    Bytes real{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(real, Bytes(RadioImage, RadioImage + 256));
    EXPECT_EQ(real[kChFreqNo], 2);
}

TEST_F(DataFilesTest, SpecialFilesInPlaceOfADataFileDoNotOpen) {
    SpecialFiles special;
    // Each kind of special file takes the place of ODD.U1T in turn.
    for (int kind = 0; kind < SpecialFiles::kKinds; kind++) {
        SCOPED_TRACE(SpecialFiles::kNames[kind]);
        special.Make(kind, folder + "/ODD.U1T");
        Responsive([&] {
            WorkImage[kChFreqNo] = 3;
            EXPECT_EQ(LoadDataFile("ODD.U1T"), 2);
            EXPECT_EQ(WorkImage[kChFreqNo], 3);  // nothing was loaded
            // Save returns 2 and delete returns 1, with no beep. The lstat below checks that the
            // special file is still there and not a regular file.
            EXPECT_EQ(SaveDataFile("ODD.U1T"), 2);
            EXPECT_EQ(DeleteDataFile("ODD.U1T"), 1);
            EXPECT_EQ(h.beeps, 0);
        });
        struct stat st;
        ASSERT_EQ(lstat((folder + "/ODD.U1T").c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

// A save killed at any moment leaves the old file or the new one, whole;
// what it left behind is gone after the next start.
TEST_F(DataFilesTest, KilledSavesLeaveAWholeFileAndNoDebris) {
    FreshHome home;
    setenv("VCP58E_DRIVE_A", drive.path.c_str(), 1);
    std::string data = drive.path + "/VCP58E/DATA";
    fs::create_directories(data);
    std::strcpy(dataPath, "A:\\VCP58E\\DATA");
    Bytes versions[2];
    // The two versions differ only in kChFreqNo (1 and 2). They are snapshots of RadioImage after
    // each save, so every killed save must leave exactly one of them.
    for (int v = 0; v < 2; v++) {
        WorkImage[kChFreqNo] = static_cast<uint8_t>(v + 1);
        ASSERT_EQ(SaveDataFile("LOOP.U1T"), 0);
        versions[v] = Bytes(RadioImage, RadioImage + 256);
    }
    // A third save, with kChFreqNo still 2, starts the loop from version 2.
    ASSERT_EQ(SaveDataFile("LOOP.U1T"), 0);
    WriteSetupFile();
    std::string setup = home.path + "/VCP58E.BK";
    Bytes record = ReadAll(setup);
    // WriteSetupFile writes an 80-byte record, and every killed run must leave it unchanged.
    ASSERT_EQ(record.size(), 80u);

    // A fixed seed makes the kill points repeat each time the test runs.
    unsigned seed = 12345;
    int killedMidway = 0;
    for (int run = 0; run < 60; run++) {
        int i = 0;
        KilledMidway(&seed, 2000, 8000, [&] {
            // i alternates the value: i = 0 gives 1 and i = 1 gives 2, so each save writes one of
            // the known versions.
            WorkImage[kChFreqNo] = static_cast<uint8_t>(i++ % 2 + 1);
            SaveDataFile("LOOP.U1T");
            WriteSetupFile();
        });
        Bytes now = Read("../VCP58E/DATA/LOOP.U1T");
        EXPECT_TRUE(now == versions[0] || now == versions[1]) << "run " << run << ": " << now.size() << " bytes";
        EXPECT_EQ(ReadAll(setup), record) << "run " << run;
        // Dot-named files seen before the next start count as runs killed partway through a write.
        for (const auto& f : {data, home.path})
            for (const auto& e : fs::directory_iterator(f)) killedMidway += e.path().filename().string()[0] == '.';
        // The next start must remove every dot-named file from both the data folder and the home
        // folder.
        FirstStartSetup();  // the next start
        RemoveStartDebris("A:\\VCP58E\\DATA");
        for (const auto& f : {data, home.path}) {
            for (const auto& e : fs::directory_iterator(f))
                EXPECT_NE(e.path().filename().string()[0], '.') << "run " << run << ": " << e.path();
        }
    }
    // The runs were killed in the middle of writing, not only between.
    std::printf("%d temporary files left by 60 killed runs\n", killedMidway);
    // At least one run must have been killed mid-write, or the test proved nothing about partial
    // saves.
    EXPECT_GT(killedMidway, 0);
}

TEST_F(DataFilesTest, NewKeepsTheModelIdAndAsksFirst) {
    WorkImage[kModelCode] = 'Q';
    WorkImage[kRadioType2] = 'Z';
    WorkImage[kChFreqNo] = 3;
    modelIndex = 1;
    std::strcpy(currentFileName, "OTHER.U1T");
    Press(key::Enter);  // Cancel is preselected
    // With Cancel chosen, the image is left alone.
    NewData();
    EXPECT_EQ(WorkImage[kChFreqNo], 3);
    Press(key::Char('o'));
    // After 'o' confirms, the image is cleared to 0xFF except the model code and kRadioType2.
    // kMoniKey becomes 3, modelIndex stays 1, and the name becomes VCP58E.810.
    NewData();
    EXPECT_EQ(WorkImage[kChFreqNo], 0xFF);
    EXPECT_EQ(WorkImage[kModelCode], 'Q');
    EXPECT_EQ(WorkImage[kRadioType2], 'Z');
    EXPECT_EQ(WorkImage[kMoniKey], 3);
    EXPECT_EQ(modelIndex, 1);
    EXPECT_STREQ(currentFileName, "VCP58E.810");
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_EQ(h.beeps, 4);
}

TEST_F(DataFilesTest, SaveConfirmationsAndTheirAnswers) {
    // Each case gives whether CUR.U1T exists, the answer given, and the expected result, lastKey
    // and whether the file was written.
    struct Case {
        const char* name;
        bool exists;
        KeyEvent answer;
        int result;
        int16_t lastKey;
        bool written;
    } cases[] = {
        {"new name, Ok", false, key::Enter, 0, KeyEsc, true},
        {"overwrite, Cancel preselected", true, key::Enter, 1, KeyEnter, false},
        {"overwrite, O", true, key::Char('o'), 0, KeyEsc, true},
        {"Esc", false, key::Esc, 0, KeyEsc, false},
        {"Alt", false, {0, 0}, 1, KeyAlt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((folder + "/CUR.U1T").c_str());
        if (c.exists) Write("CUR.U1T", Bytes(256, 0x11));
        // The current name ends in .810, yet the file checked is CUR.U1T, so the save uses the
        // .U1T extension.
        std::strcpy(currentFileName, "CUR.810");
        // A zero scan code marks the Alt case, which taps the Alt flag instead of pressing a key.
        if (c.answer.scan) {
            Press(c.answer);
        } else {
            h.Tap(kFlagAlt);
        }
        EXPECT_EQ(RunFileOperation(FileSave), c.result);
        EXPECT_EQ(lastKey, c.lastKey);
        Bytes b = Read("CUR.U1T");
        // Written means 256 bytes whose first byte is not the old file's 0x11. A missing file
        // reads as empty.
        EXPECT_EQ(c.written, b.size() == 256u && b[0] != 0x11) << b.size();
        EXPECT_TRUE(h.script.empty());
        // Clearing the script stops keys left over from a failing case from feeding the next one.
        h.script.clear();
    }
}

TEST_F(DataFilesTest, ASaveToCNeedsNoDriveA) {
    // A:'s folder is gone (no diskette in it); C: is there.
    TempDir c;
    // A: points to a folder that does not exist, yet the save to C:\DATA must succeed.
    setenv("VCP58E_DRIVE_A", (drive.path + "/absent").c_str(), 1);
    setenv("VCP58E_DRIVE_C", c.path.c_str(), 1);
    mkdir((c.path + "/DATA").c_str(), 0755);
    std::strcpy(dataPath, "C:\\DATA");
    std::strcpy(currentFileName, "NEW.810");
    Press(key::Enter);  // Ok
    EXPECT_EQ(RunFileOperation(FileSave), 0);
    // The C: mapping is removed so it does not carry into later tests.
    unsetenv("VCP58E_DRIVE_C");
    struct stat st;
    ASSERT_EQ(stat((c.path + "/DATA/NEW.U1T").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 256);
    EXPECT_TRUE(h.script.empty());
}

}  // namespace
