/*
 * Runs the screen program from start to finish. StartUp gives every shared setting its default and
 * then reads the saved setup. The banner shows while the folders are prepared, and the top-level
 * loop then alternates between the channel editor and the menu bar until exitRequested is set.
 * ExitProgram saves the setup and restores the screen and cursor.
 */
#include "app/program.h"

#include <cstring>

#include "app/global_actions.h"
#include "app/menu_bar.h"
#include "core/program.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/channel_editor.h"
#include "files/data_files.h"
#include "link/serial_link.h"
#include "platform/drives.h"
#include "platform/host.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Zero-fills the whole field first, so the copied text always ends in a nul and is cut to size − 1
// characters if it is longer.
void SetText(char* field, int size, const char* text) {
    std::memset(field, 0, static_cast<size_t>(size));
    std::strncpy(field, text, static_cast<size_t>(size) - 1);
}

}  // namespace

void ExamineCommandLine(int argc, char** argv) {
    memoryMapMode = 0;
    factoryMode = 0;
    // Only the first two words after the program name are checked, in any order, and both modes
    // can be on at once.
    for (int i = 1; i <= 2 && i < argc; i++) {
        if (std::strcmp(argv[i], "hexvue") == 0) memoryMapMode = 1;
        if (std::strcmp(argv[i], "vexil") == 0) factoryMode = 1;
    }
}

void StartUp(int argc, char** argv) {
    SaveCursorShape();
    DetectMonochrome();
    SetText(dataPath, sizeof dataPath, "A:\\VCP58E\\DATA");
    SetText(currentFileName, sizeof currentFileName, "VCP58E.810");
    SetText(helpPath, sizeof helpPath, "A:\\VCP58E");
    SetText(helpFileName, sizeof helpFileName, "VCP58E.HLP");
    comPort = 0;
    exitRequested = 0;
    displayMode = 1;
    SetColorDefaults();
    SetMonoColors();
    InstallLinkTickHook();
    InstallGlobalActions();
    HideCursor();
    BuildNumberTexts();
    ClearRadioImage();
    std::strcpy(dataFileExt, ".U1T");
    SetToneFrequency(1000);
    AllocHelpBuffer();
    ExamineCommandLine(argc, argv);
    oldTypeData = 0;
    // Read last, so the saved setup replaces the defaults set above. A failure only shows a disk
    // error, and start-up continues with the defaults.
    if (int error = ReadSetupFile()) ShowDiskError(error);
}

// Once the banner shows, so the first frame waits for nothing: the default
// folders and the help file, where the default paths expect them, the first
// time the program runs on this machine; and what a killed run left in the
// folders the program writes.
void PrepareFolders() {
    FirstStartSetup();
    // One byte larger than dataPath and zeroed, so the copy ends in a nul even when dataPath fills
    // its whole array.
    char folder[sizeof dataPath + 1] = {};
    std::memcpy(folder, dataPath, sizeof dataPath);
    RemoveStartDebris(folder);
}

void ShowBanner() {
    SaveScreen(kSlotBase);
    FillAttrs(kSlotBase, colDisplayBack);
    FillChars(kSlotBase, ' ');
    DrawScreenFrame(kSlotBase, 0, 24);
    PutText(kSlotBase, 21, 5, "VCP-58E RADIO PROGRAMMING SOFTWARE");
    PutText(kSlotBase, 24, 7, "FOR LR-150/450 SERIES RADIO");
    PutText(kSlotBase, 28, 11, "VERSION    2.00");
    PutText(kSlotBase, 28, 12, "RELEASE    12/01/1997");
    PutText(kSlotBase, 27, 20, "Press any key to start.");
    ShowScreen(kSlotBase);
}

void PrepareMainScreen() {
    SaveScreen(kSlotBase);
    FillAttrs(kSlotBase, colDisplayBack);
    FillChars(kSlotBase, 0);
    SetNewData(0);
    hotKeyBusy = 0;
    DrawMenuBar(kSlotBase);
    DrawMainFrame(kSlotBase);
    ShowScreen(kSlotBase);
}

void RunTopLevelLoop() {
    // Starts in the editor. exitRequested is checked after each turn of the editor or the menu
    // bar, and if it is still zero the other one runs next.
    bool editorState = true;
    for (;;) {
        if (editorState) {
            RunChannelEditor();
            helpItem = kHelpIndexItem;
        } else {
            // The menus draw over a saved copy of the base screen. That copy is shown again when
            // the bar closes, and the main status is redrawn on top of it.
            SaveScreen(kSlotBase);
            RunMenuBar();
            ShowScreen(kSlotBase);
            SaveScreen(kSlotMainScreen);
            DrawMainStatus(kSlotMainScreen);
            ShowScreen(kSlotMainScreen);
        }
        if (exitRequested) return;
        editorState = !editorState;
    }
}

void ExitProgram() {
    SetToneFrequency(664);
    FreeHelpBuffer();
    ReleaseAllScreens();
    // A failed setup write is shown and waits for a key, because the screen is cleared right
    // after.
    if (int error = WriteSetupFile()) {
        ShowDiskError(error);
        WaitAnyKey();
    }
    SaveScreen(kSlotBase);
    FillChars(kSlotBase, 0);
    FillAttrs(kSlotBase, 0x07);
    ShowScreen(kSlotBase);
    RestoreCursorShape();
    RemoveLinkTickHook();
    SetCursor(0, 0);
    host().Present();
}

void RunProgram(int argc, char** argv) {
    StartUp(argc, argv);
    ShowBanner();
    host().Present();  // the banner first: the folders' work follows it
    PrepareFolders();
    WaitAnyKey();
    PrepareMainScreen();
    RunTopLevelLoop();
    ExitProgram();
}
