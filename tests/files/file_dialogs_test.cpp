#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/radio_image.h"
#include "files/data_files.h"
#include "files/file_dialogs.h"
#include "support/data_drive.h"

namespace {

struct FileDialogsTest : DataDriveTest {
    void SetUp() override {
        DataDriveTest::SetUp();
        std::strcpy(currentFileName, "VCP58E.U1T");
    }
    void Make(const std::string& name, uint8_t fill = 0x22) { Write(name, Bytes(256, fill)); }
};

TEST_F(FileDialogsTest, DirectoryIsInByteOrderWithDataFilesOnly) {
    for (const char* n :
         {"ZETA.U1T", "9LIVES.U1T", "alpha.u1t", "B.U1T", "NOTE.TXT", ".HIDDEN.U1T", "TOOLONGNAME.U1T"}) {
        Make(n);
    }
    ASSERT_TRUE(ReadDirectory());
    ASSERT_EQ(dirCount, 4);
    EXPECT_STREQ(DirectoryList[0], "9LIVES.U1T");
    EXPECT_STREQ(DirectoryList[1], "ALPHA.U1T");
    EXPECT_STREQ(DirectoryList[2], "B.U1T");
    EXPECT_STREQ(DirectoryList[3], "ZETA.U1T");
}

TEST_F(FileDialogsTest, NoDataFileIsFileNotFound) {
    Press(key::Enter);
    EXPECT_FALSE(ReadDirectory());
    EXPECT_NE(h.Row(11).find("File not found. Press any key."), std::string::npos);
}

TEST_F(FileDialogsTest, ListMoves) {
    for (int i = 0; i < 25; i++) Make("F" + std::to_string(10 + i) + ".U1T");
    struct Case {
        int downs;  // from the top: selection = downs, top follows at the tenth row
        KeyEvent k;
        int wantTop, wantSel;
    } cases[] = {
        {12, key::Home, 0, 0},  {12, key::Right, 3, 12},  // other keys change nothing
        {0, key::PgDn, 10, 10}, {5, key::End, 15, 24},    {14, key::PgUp, 0, 0},      {22, key::PgUp, 3, 12},
        {3, key::Up, 0, 2},     {24, key::Space, 15, 24}, {10, key::ShiftF(2), 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downs << " downs, scan " << int(c.k.scan));
        for (int i = 0; i < c.downs; i++) Press(key::Down);
        Press(c.k, key::Esc);
        PickFromDirectory(FileLoad);
        EXPECT_EQ(dirTop, c.wantTop);
        EXPECT_EQ(dirSel, c.wantSel);
    }
}

TEST_F(FileDialogsTest, PageDownFromTopTenSelTwelve) {
    for (int i = 0; i < 25; i++) Make("F" + std::to_string(10 + i) + ".U1T");
    for (int i = 0; i < 19; i++) Press(key::Down);  // selection 19, top 10
    for (int i = 0; i < 7; i++) Press(key::Up);     // selection 12, top 10
    Press(key::PgDn);
    UntilScriptEnds([] { PickFromDirectory(FileLoad); });
    EXPECT_EQ(dirTop, 15);
    EXPECT_EQ(dirSel, 24);
    EXPECT_EQ(h.Text(59, 18, 12), "F34.U1T     ");
    EXPECT_EQ(h.Attr(59, 18), colHighlight);
    EXPECT_EQ(h.Char(73, 9), 0x1E);
    EXPECT_EQ(h.Char(73, 18), ' ');
}

TEST_F(FileDialogsTest, OneNameShowsTheShortKeyHelp) {
    Make("ONLY.U1T");
    UntilScriptEnds([] { PickFromDirectory(FileLoad); });
    EXPECT_EQ(h.Text(2, 24, 34), "Enter:Select  Alt:Abort  Esc:Main ");
    ReleaseAllScreens();
    Make("TWO.U1T");
    UntilScriptEnds([] { PickFromDirectory(FileLoad); });
    EXPECT_EQ(h.Text(2, 24, 17), "\x18,\x19,Spase,F2:Move");
}

TEST_F(FileDialogsTest, DeletingFilesRefreshesTheListAndTheLastGoesToTheMainScreen) {
    Make("A1.U1T");
    Make("A2.U1T");
    // Enter, then O in the delete confirmation (Cancel is preselected).
    Press(key::Enter, key::Char('o'));
    Press(key::Enter, key::Char('o'));
    PickFromDirectory(FileDelete);
    EXPECT_FALSE(Exists("A1.U1T"));
    EXPECT_FALSE(Exists("A2.U1T"));
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_TRUE(h.script.empty());
}

TEST_F(FileDialogsTest, LoadThroughTheWholeDialog) {
    Make("RADIO.U1T", 0x33);
    Press(key::Enter);              // the path as it stands
    Press(key::Enter, key::Enter);  // the file, Ok
    FileDialog(FileLoad);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_STREQ(currentFileName, "RADIO.U1T");
    EXPECT_EQ(WorkImage[0x40], 0x33);
}

TEST_F(FileDialogsTest, PathIsStoredOnlyAfterTheCheckAndNormalised) {
    mkdir((drive.path + "/OTHER").c_str(), 0755);
    struct Case {
        const char* typed;
        const char* stored;
        int keys;  // keys after Enter: the message box needs one
    } cases[] = {
        {"A:", "A:\\", 0},
        {"A:\\OTHER\\", "A:\\OTHER", 0},
        {"A:\\MISSING", "A:\\DATA", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::memset(dataPath, 0, sizeof dataPath);
        std::strcpy(dataPath, "A:\\DATA");
        for (int i = 0; i < 10; i++) Press(key::Del);  // the first Del keeps the text
        Type(c.typed);
        Press(key::Enter);
        if (c.keys) Press(key::Enter);
        Press(key::Esc);  // leaves the directory list or the path entry
        if (!c.keys) Press(key::Esc);
        FileDialog(FileLoad);
        EXPECT_STREQ(dataPath, c.stored);
        h.script.clear();
    }
}

TEST_F(FileDialogsTest, SaveAsWithF9AndABadName) {
    Make("PICKED.U1T", 0x44);
    Press(key::Enter);                                                              // path
    Press(key::Del, key::Del, key::Del, key::Del, key::Del, key::Del, key::Enter);  // emptied name
    Press(key::Enter);                                                              // "Bad file name. Press any key."
    Press(key::F(9), key::Enter);                                                   // the directory, pick PICKED.U1T
    Press(key::Enter);                                                              // the name as picked
    Press(key::Char('o'));                                                          // overwrite it
    FileDialog(FileSaveAs);
    EXPECT_EQ(lastKey, KeyEsc);
    EXPECT_STREQ(currentFileName, "PICKED.U1T");
    EXPECT_TRUE(h.script.empty());
    std::ifstream in(folder + "/PICKED.U1T", std::ios::binary);
    char first = 0;
    in.get(first);
    EXPECT_EQ(static_cast<uint8_t>(first), 0xFF);  // the new data, not 0x44
}

// No name that is not a DOS 8.3 name is ever written, whichever way it came.
TEST_F(FileDialogsTest, EmptyAndOverlongNamesAreBadFileNames) {
    // An empty folder: F9 finds nothing and leaves the emptied name as it was.
    Press(key::Enter);                                                             // path
    Press(key::Del, key::Del, key::Del, key::Del, key::Del, key::Del, key::F(9));  // emptied, directory
    Press(key::Enter);                                                             // "File not found. Press any key."
    Press(key::Enter);                                                             // Enter on the empty name
    UntilScriptEnds([] { FileDialog(FileSaveAs); });
    EXPECT_NE(h.Row(11).find("Bad file name. Press any key."), std::string::npos) << h.Row(11);
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // After the message the name entry is there again, with the current name.
    ReleaseAllScreens();
    h.script.clear();
    Press(key::Enter, key::Del, key::Del, key::Del, key::Del, key::Del, key::Del, key::F(9), key::Enter, key::Enter);
    Press(key::Enter);  // the message goes
    UntilScriptEnds([] { FileDialog(FileSaveAs); });
    EXPECT_NE(h.Row(8).find("Save file name : VCP58E"), std::string::npos) << h.Row(8);
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // F4 with a current name longer than eight characters.
    ReleaseAllScreens();
    h.script.clear();
    std::strcpy(currentFileName, "ABCDEFGHIJ.U1T");
    Press(key::Enter);  // the message
    EXPECT_EQ(RunFileOperation(FileSave), 1);
    EXPECT_NE(h.Row(11).find("Bad file name. Press any key."), std::string::npos) << h.Row(11);
    EXPECT_TRUE(h.script.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
