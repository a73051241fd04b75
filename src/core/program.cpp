#include "core/program.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/radio_image.h"
#include "core/settings.h"
#include "edit/channel_editor.h"
#include "files/data_files.h"
#include "link/serial_link.h"
#include "platform/drives.h"
#include "platform/host.h"
#include "ui/keyboard.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"

uint8_t memoryMapMode;
uint8_t factoryMode;
uint8_t exitRequested;
char currentFileName[15];
char helpFileName[15];
uint8_t diskErrorCode;
uint8_t* helpBuffer;
uint8_t helpBufferMissing;
char numberTexts[129][4];
uint8_t clockSecond;
uint16_t toneDivisor;

namespace {

void SetText(char* field, int size, const char* text) {
    std::memset(field, 0, static_cast<size_t>(size));
    std::strncpy(field, text, static_cast<size_t>(size) - 1);
}

}  // namespace

void RecordDiskError(uint8_t kind) {
    if (diskErrorCode == 0) diskErrorCode = kind;
}

void SetToneFrequency(int hz) {
    // The divisor the PC's tone generator takes; the terminal's bell has
    // no pitch, but the value is kept as the speaker was given it.
    toneDivisor = static_cast<uint16_t>(1193180u / static_cast<unsigned>(hz));
}

void AllocHelpBuffer() {
    helpBuffer = new (std::nothrow) uint8_t[kHelpBufferSize];
    helpBufferMissing = helpBuffer ? 0 : 1;
}

void FreeHelpBuffer() {
    delete[] helpBuffer;
    helpBuffer = nullptr;
}

void BuildNumberTexts() {
    for (int n = 0; n <= 128; n++) std::snprintf(numberTexts[n], sizeof numberTexts[n], "%3d", n);
}

void ShowClock(int mode) {
    LocalTime t = host().Now();
    if (mode == 1) {
        if (t.second == clockSecond) return;
        clockSecond = static_cast<uint8_t>(t.second);
    }
    // The colon blinks: shown on odd seconds, blank on even ones.
    char text[32];
    std::snprintf(text, sizeof text, "[ %02d/%02d/%4d %02d%c%02d ]", t.month % 100, t.day % 100, t.year % 10000,
                  t.hour % 100, t.second % 2 ? ':' : ' ', t.minute % 100);
    PutTextDirect(30, 23, text);
}

void ExamineCommandLine(int argc, char** argv) {
    memoryMapMode = 0;
    factoryMode = 0;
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
    HideCursor();
    BuildNumberTexts();
    ClearRadioImage();
    std::strcpy(dataFileExt, ".U1T");
    SetToneFrequency(1000);
    AllocHelpBuffer();
    ExamineCommandLine(argc, argv);
    oldTypeData = 0;
    // The default folders and the help file, where the default paths
    // expect them, the first time the program runs on this machine.
    FirstStartSetup();
    ReadSetupFile();
    // The data folder the user works in may hold what a killed save left.
    char folder[sizeof dataPath + 1] = {};
    std::memcpy(folder, dataPath, sizeof dataPath);
    RemoveStaleTemporaries(folder);
}

void ShowBanner() {
    SaveScreen(0);
    FillAttrs(0, colDisplayBack);
    FillChars(0, ' ');
    DrawScreenFrame(0, 0, 24);
    PutText(0, 21, 5, "VCP-58E RADIO PROGRAMMING SOFTWARE");
    PutText(0, 24, 7, "FOR LR-150/450 SERIES RADIO");
    PutText(0, 28, 11, "VERSION    2.00");
    PutText(0, 28, 12, "RELEASE    12/01/1997");
    PutText(0, 27, 20, "Press any key to start.");
    ShowScreen(0);
}

void PrepareMainScreen() {
    SaveScreen(0);
    FillAttrs(0, colDisplayBack);
    FillChars(0, 0);
    SetNewData(0);
    DrawMenuBar(0);
    DrawMainFrame(0);
    ShowScreen(0);
}

void RunTopLevelLoop() {
    bool editorState = true;
    for (;;) {
        if (editorState) {
            RunChannelEditor();
            helpItem = 1000;
        } else {
            SaveScreen(0);
            RunMenuBar();
            ShowScreen(0);
            SaveScreen(10);
            DrawMainStatus(10);
            ShowScreen(10);
        }
        if (exitRequested) return;
        editorState = !editorState;
    }
}

void ExitProgram() {
    SetToneFrequency(664);
    FreeHelpBuffer();
    ReleaseAllScreens();
    WriteSetupFile();
    SaveScreen(0);
    FillChars(0, 0);
    FillAttrs(0, 0x07);
    ShowScreen(0);
    RestoreCursorShape();
    RemoveLinkTickHook();
    SetCursor(0, 0);
    host().Present();
}

void RunProgram(int argc, char** argv) {
    StartUp(argc, argv);
    ShowBanner();
    WaitAnyKey();
    PrepareMainScreen();
    RunTopLevelLoop();
    ExitProgram();
}
