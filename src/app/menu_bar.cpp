/*
 * Draws and runs the pull-down menus of the top bar. RunMenuBar moves between the five menus with
 * Left and Right, and RunPullDown moves the bar within one menu and hands the chosen item to
 * RunItem. Which items the Program menu shows depends on factoryMode and memoryMapMode, so
 * ItemCount, ItemAt and BottomRow work it out on each call. menuIndex and currentItem keep the
 * open menu and each menu's bar position between visits. lastKey carries the result of an item
 * back up and decides whether the menus close.
 */
#include "app/menu_bar.h"

#include <cstring>

#include "app/setup_screens.h"
#include "core/program.h"
#include "edit/key_features.h"
#include "files/data_files.h"
#include "files/file_dialogs.h"
#include "link/clone_transfer.h"
#include "platform/host.h"
#include "service/frequency_table.h"
#include "service/memory_map.h"
#include "service/radio_function.h"
#include "service/test_mode.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

enum MenuId { kFile, kEdit, kProgram, kSetup, kHelp, kMenuCount };

// hot is the key that selects the item and is redrawn at column hotCol; row is the screen row of
// the item.
struct MenuItem {
    const char* text;
    char hot;
    int hotCol;
    int row;
};

// boxCol and boxWidth place the box of items; barCol and barWidth give the highlight bar drawn on
// the current item's row.
struct Menu {
    const char* title;  // the title box in row 0
    int titleCol;
    int boxCol, boxWidth;
    const char* joinRow;  // row 1, joining the title box to the items
    int barCol, barWidth;
    const MenuItem* items;
    int separators[2];  // rows of separator lines (0: none)
};

// Rows 7 and 9 are left empty here; File's entry in kMenus draws its separators on them.
const MenuItem kFileItems[] = {
    {"New", 'N', 2, 2},    {"Load", 'L', 2, 3},       {"Save(=F4)", 'S', 2, 4},  {"save As", 'A', 7, 5},
    {"Delete", 'D', 2, 6}, {"Print(=F5)", 'P', 2, 8}, {"Go to dos", 'G', 2, 10}, {"eXit (=F3)", 'X', 3, 11},
};
const MenuItem kEditItems[] = {
    {"Key assignment", 'K', 8, 2},
    {"Optional feature", 'O', 8, 3},
};
// Rows 5 and 6 are the service items of "vexil"; "Memory map" follows them.
const MenuItem kProgramItems[] = {
    {"Read from radio", 'R', 14, 2},    {"Write to radio", 'W', 14, 3}, {"Test mode", 'T', 14, 4},
    {"rF frequency table", 'F', 15, 5}, {"rAdio function", 'A', 15, 6}, {"Memory map", 'M', 14, 0},
};
const MenuItem kSetupItems[] = {
    {"Communication port", 'C', 23, 2},
    {"Display color", 'D', 23, 3},
    {"Help path", 'H', 23, 4},
};
const MenuItem kHelpItems[] = {
    {"General help", 'G', 64, 2},
    {"Keyboard help", 'K', 64, 3},
};

// Indexed by MenuId. The item arrays carry no count; ItemCount supplies it, and each array must
// hold at least that many items.
const Menu kMenus[kMenuCount] = {
    {"File", 0, 0, 14, "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xBF", 2, 10, kFileItems, {7, 9}},
    {"Edit",
     6,
     6,
     20,
     "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
     8,
     16,
     kEditItems,
     {0, 0}},
    {"Program",
     12,
     12,
     27,
     "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
     14,
     23,
     kProgramItems,
     {0, 0}},
    {"Setup",
     21,
     21,
     22,
     "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
     23,
     18,
     kSetupItems,
     {0, 0}},
    {"F1=Help",
     68,
     62,
     17,
     "\xDA\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
     64,
     13,
     kHelpItems,
     {0, 0}},
};

// The open menu, and for each menu the item its bar stands on. They are kept between visits, so a
// menu reopens where it was left.
uint8_t menuIndex;
uint8_t currentItem[kMenuCount];

// Items of a menu as they stand: the Program menu has the service items
// only in the service modes.
int ItemCount(int menu) {
    // For Program, with factoryMode and memoryMapMode each 0 or 1 as ExamineCommandLine sets them:
    // only factoryMode gives 3 + 2 = 5 items, only memoryMapMode gives 4, and both give 6.
    switch (menu) {
        case kFile: return 8;
        case kEdit: return 2;
        case kProgram: return 3 + 2 * factoryMode + memoryMapMode;
        case kSetup: return 3;
        default: return 2;
    }
}

// Past item 2 of Program, the two service items come from the table only in factoryMode. Every
// other position is Memory map, moved to row 5, or to row 7 when the service items occupy rows 5
// and 6.
MenuItem ItemAt(int menu, int i) {
    if (menu != kProgram || i < 3) return kMenus[menu].items[i];
    if (factoryMode && i < 5) return kProgramItems[i];
    MenuItem m = kProgramItems[5];
    m.row = 5 + 2 * factoryMode;
    return m;
}

// The row of the bottom edge, one below the last item: File's last item is on row 11, so 12. For
// Program it is 5 + 2 × factoryMode + memoryMapMode; with both modes that is 8, just below Memory
// map on row 7.
int BottomRow(int menu) {
    if (menu == kProgram) return 5 + 2 * factoryMode + memoryMapMode;
    return ItemAt(menu, ItemCount(menu) - 1).row + 1;
}

// Points the help viewer at the topic of the item under the bar. File, Edit and Help follow the
// item's position. Program goes by hot letter because its positions shift with the modes: only
// Test mode has its own page, and only Read and Write have their own topics.
void SetHelpTopic(int menu, int i) {
    switch (menu) {
        case kFile:
            helpContext = kHelpPageFile;
            helpItem = static_cast<int16_t>(kHelpTopicNew + i);
            break;
        case kEdit:
            helpContext = static_cast<int16_t>(kHelpPageKeyAssign + i);
            helpItem = kHelpIndexItem;
            break;
        case kProgram: {
            const char hot = ItemAt(menu, i).hot;
            helpContext = hot == 'T' ? kHelpPageTestMode : kHelpPageProgram;
            helpItem = hot == 'R' ? kHelpTopicReadRadio : hot == 'W' ? kHelpTopicWriteRadio : kHelpIndexItem;
            break;
        }
        case kSetup:
            helpContext = i == 1 ? kHelpPageDisplay : kHelpPageSetup;
            helpItem = i == 0 ? kHelpTopicComPort : i == 1 ? kHelpIndexItem : kHelpTopicHelpPath;
            break;
        default:
            helpContext = kHelpPageHelp;
            helpItem = static_cast<int16_t>(kHelpItemHelpMenu + i);
            break;
    }
}

// The pull-down menu with the bar on item, drawn into a slot.
void DrawPullDownInto(int level, int menu, int item) {
    const Menu& m = kMenus[menu];
    // A border byte on each side of the title. The longest title, "F1=Help", needs 7 + 4 bytes
    // plus the nul, which fits in 16.
    char title[16] = "\xB3 ";
    std::strcat(title, m.title);
    std::strcat(title, " \xB3");
    PutTextAttr(level, m.titleCol, 0, colMenu, title);
    PutTextAttr(level, m.boxCol, 1, colMenu, m.joinRow);

    int count = ItemCount(menu);
    for (int i = 0; i < count; i++) {
        MenuItem it = ItemAt(menu, i);
        // Filled with spaces first, so the gap between the text and the right border is blank.
        // boxWidth is at most 27, and the longest text is 18 characters starting at column 2, so
        // both fit in 32.
        char line[32];
        std::memset(line, ' ', sizeof line);
        line[0] = '\xB3';
        std::memcpy(line + 2, it.text, std::strlen(it.text));
        line[m.boxWidth - 1] = '\xB3';
        line[m.boxWidth] = 0;
        PutTextAttr(level, m.boxCol, it.row, colMenu, line);
    }
    // A separator row of 0 means no separator.
    for (int row : m.separators) {
        if (row) DrawEdgeRowAttr(level, m.boxCol, row, colMenu, m.boxWidth, "\xC3\xC4\xB4");
    }
    int bottom = BottomRow(menu);
    DrawEdgeRowAttr(level, m.boxCol, bottom, colMenu, m.boxWidth, "\xC0\xC4\xD9");
    // Hot letters are drawn after the item lines and separators so those do not cover them. The
    // bar then recolours the current item's row, and the shadow comes last, from row 1 to the
    // bottom edge.
    for (int i = 0; i < count; i++) {
        MenuItem it = ItemAt(menu, i);
        PutHotLetter(level, it.hotCol, it.row, colMenu, it.hot);
    }
    FillAttrRun(level, m.barCol, ItemAt(menu, item).row, colHighlight, m.barWidth);
    DrawShadow(level, m.boxCol, 1, m.boxWidth, bottom);
}

// Each menu is drawn over the base screen kept in slot 0, so any other open
// menu disappears.
void DrawPullDown(int menu) {
    SaveScreen(kSlotMenu);
    CopyScreen(kSlotMenu, kSlotBase);
    DrawPullDownInto(kSlotMenu, menu, currentItem[menu]);
    DrawKeyHelp(kSlotMenu, "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotMenu);
    // The help topic follows the bar, so pressing F1 from here opens the current item's topic.
    SetHelpTopic(menu, currentItem[menu]);
}

// Save, Print and eXit run exactly like their global keys F4, F5 and F3.
template <typename Action>
void RunAsHotKey(uint8_t hotKey, Action action) {
    // A hot key started while another one is running is ignored. hotKeyBusy and activeHotKey are
    // reset only after the action returns.
    if (hotKeyBusy == 1) return;
    hotKeyBusy = 1;
    activeHotKey = hotKey;
    action();
    hotKeyBusy = 0;
    activeHotKey = kHotKeyNone;
}

// Program items are dispatched by hot letter, because their positions depend on the modes.
void RunItem(int menu, int i) {
    switch (menu) {
        case kFile:
            switch (i) {
                case 0: NewData(); break;
                case 1: FileDialog(FileLoad); break;
                case 2: RunAsHotKey(kHotKeySave, RunSaveAction); break;
                case 3: FileDialog(FileSaveAs); break;
                case 4: FileDialog(FileDelete); break;
                case 5: RunAsHotKey(kHotKeyPrint, [] { RunPrintAction(kReportEditData); }); break;
                case 6:
                    GoToDos();
                    // KeyEsc makes RunPullDown, and then RunMenuBar, return once the shell ends,
                    // so control goes back to the editor.
                    lastKey = KeyEsc;
                    break;
                default: RunAsHotKey(kHotKeyExit, ConfirmExit); break;
            }
            break;
        case kEdit:
            if (i == 0)
                EditKeyAssignment();
            else
                EditOptionalFeatures();
            break;
        case kProgram:
            switch (ItemAt(menu, i).hot) {
                case 'R': RunCloneTransfer(kTransferRead); break;
                case 'W': RunCloneTransfer(kTransferWrite); break;
                case 'T':
                    // Test mode draws over the screen, so the menu slot is saved before it and
                    // shown again after it.
                    SaveScreen(kSlotMenu);
                    RunTestMode();
                    ShowScreen(kSlotMenu);
                    break;
                case 'F': EditFrequencyTable(); break;
                case 'A': EditRadioFunction(); break;
                case 'M': RunMemoryMap(); break;
                default: break;
            }
            break;
        case kSetup:
            if (i == 0)
                SetupComPort();
            else if (i == 1)
                SetupDisplayMode();
            else
                SetupHelpPath();
            break;
        case kHelp:
            // Help runs as if F1 had been pressed, through the global key handling.
            lastKey = KeyF(1);
            HandleGlobalKeys();
            break;
    }
}

// One pull-down menu until the user leaves it.
void RunPullDown(int menu) {
    // count stays fixed for this visit. A stored item at or past count goes back to the first
    // item.
    const int count = ItemCount(menu);
    if (currentItem[menu] >= count) currentItem[menu] = 0;
    for (;;) {
        DrawPullDown(menu);
        ReadKey();
        // A key equal to an item's hot letter moves the bar to that item and is then handled as
        // Enter.
        for (int i = 0; i < count; i++) {
            if (lastChar == static_cast<uint8_t>(ItemAt(menu, i).hot)) {
                currentItem[menu] = static_cast<uint8_t>(i);
                lastKey = KeyEnter;
            }
        }
        switch (lastKey) {
            case KeyEsc:
            case KeyAlt:
            case KeyLeft:
            case KeyRight: return;
            // Up from item 0 of 3 gives (0 + 3 − 1) % 3 = 2, the last item. Down wraps the same
            // way, from the last item back to 0.
            case KeyUp: currentItem[menu] = static_cast<uint8_t>((currentItem[menu] + count - 1) % count); break;
            case KeyDown: currentItem[menu] = static_cast<uint8_t>((currentItem[menu] + 1) % count); break;
            case KeyEnter:
                // Redrawn first, so the bar shows the chosen item while it runs. Afterwards KeyEsc
                // closes the menus, and any other key keeps this menu open.
                DrawPullDown(menu);
                RunItem(menu, currentItem[menu]);
                if (lastKey == KeyEsc) return;
                break;
            default: break;
        }
    }
}

}  // namespace

void DrawSetupMenu(int level, int item) { DrawPullDownInto(level, kSetup, item); }

void ResetMenuBar() {
    menuIndex = kFile;
    std::memset(currentItem, 0, sizeof currentItem);
}

void RunMenuBar() {
    for (;;) {
        RunPullDown(menuIndex);
        if (lastKey == KeyEsc || lastKey == KeyAlt) return;
        // Adding 4 steps one back modulo 5: from File (0) to Help (4).
        if (lastKey == KeyLeft) menuIndex = static_cast<uint8_t>((menuIndex + 4) % kMenuCount);
        if (lastKey == KeyRight) menuIndex = static_cast<uint8_t>((menuIndex + 1) % kMenuCount);
    }
}

// Draws a framed message in its own slot and puts the cursor on row 5, below the frame, with the
// saved cursor shape. It then runs the host's shell and hides the cursor once the shell returns.
void GoToDos() {
    SaveScreen(kSlotGoToDos);
    FillChars(kSlotGoToDos, 0);
    FillAttrs(kSlotGoToDos, 0x07);
    DrawEdgeRow(kSlotGoToDos, 20, 0, 40, frame::kDoubleTop);
    DrawEdgeRow(kSlotGoToDos, 20, 1, 40, frame::kDoubleSide);
    DrawEdgeRow(kSlotGoToDos, 20, 2, 40, frame::kDoubleSide);
    PutText(kSlotGoToDos, 21, 2, "    Type EXIT to return to VCP-58E    ");
    DrawEdgeRow(kSlotGoToDos, 20, 3, 40, frame::kDoubleSide);
    DrawEdgeRow(kSlotGoToDos, 20, 4, 40, frame::kDoubleBottom);
    ShowScreen(kSlotGoToDos);
    SetCursor(0, 5);
    RestoreCursorShape();
    host().RunShell();
    HideCursor();
}

// The help topic is set before the box opens, so F1 inside the box shows the exit topic.
// exitRequested takes the box's result, and RunTopLevelLoop stops when it is non-zero. A result of
// 1, or Esc in the box, sets lastKey to KeyEsc so every open menu unwinds; any other result sets
// KeyHandled.
int ConfirmExit() {
    exitRequested = 0;
    helpContext = kHelpPageFile;
    helpItem = kHelpTopicExit;
    int r = ConfirmBox(kSlotExitConfirm, colWindow, "Return to Dos !", "", 1);
    exitRequested = static_cast<uint8_t>(r);
    lastKey = (r == 1 || lastKey == KeyEsc) ? KeyEsc : KeyHandled;
    return r;
}
