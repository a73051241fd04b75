// F1 opens help over every kind of dialog, and leaving help gives the
// dialog back whole: the same cells as before F1, the dialog still waiting
// for its key.
#include <cstring>
#include <functional>
#include <vector>

#include "files/file_dialogs.h"
#include "help/printing.h"
#include "help_fixture.h"
#include "link/clone_transfer.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"

namespace {

// The scripted host that keeps a copy of the screen each time the program
// takes a key: what the user saw when pressing it.
struct SnapshotHost : ScriptedHost {
    std::vector<std::vector<Cell>> shots;
    KeyEvent TakeKey() override {
        shots.emplace_back(video, video + kScreenCells);
        return ScriptedHost::TakeKey();
    }
    std::string RowOf(const std::vector<Cell>& shot, int row) const {
        std::string s;
        for (int c = 0; c < kScreenCols; c++) {
            uint8_t ch = shot[static_cast<size_t>(row * kScreenCols + c)].ch;
            s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
        }
        return s;
    }
};

bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    }
    return true;
}

struct HelpOverDialogsTest : HelpTest {
    SnapshotHost s;

    void SetUp() override {
        HelpTest::SetUp();
        ASSERT_EQ(Load(HelpFileBytes(50)), 0);
        helpNeedsLoad = 0;
        SetHost(&s);
        // A background that any window stands out from.
        SaveScreen(kSlotBase);
        FillChars(kSlotBase, '.');
        FillAttrs(kSlotBase, 0x1F);
        ShowScreen(kSlotBase);
        std::strcpy(currentFileName, "RADIO.U1T");
        std::strcpy(dataFileExt, ".U1T");
    }
};

TEST_F(HelpOverDialogsTest, F1InEveryDialogKindGivesTheDialogBackWhole) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"error box read through the key reader",
         [] {
             ErrorBox("COM1 port now selected.", 4);
             ReadKey();
         }},
        {"Ok/Cancel", [] { ConfirmBox(kSlotNewConfirm, colWarning, "Warning !!", "All data will be cleared.", 0); }},
        {"exit confirmation", [] { ConfirmBox(kSlotExitConfirm, colWindow, "Return to Dos !", "", 1); }},
        {"Retry/Cancel", [] { RetryBox(kSlotLinkRetry, colError, "Error !!", "Check Connection. Retry or Cancel ?"); }},
        {"clone Ok/Cancel at the model-warning slot",
         [] { ConfirmBox(kSlotModelWarning, colWarning, "Warning !!", "Model type is none. Overwrite ?", 0); }},
        {"clone model warning", [] { ModelWarningBox(0); }},
        {"field editor",
         [] {
             char text[9] = "ABC";
             EditField(30, 5, colWindow, 8, kFieldFileName, text);
         }},
        {"file name entry", [] { EnterSaveName(); }},
        {"print dialog", [] { PrintReport(kSlotPrint, kReportEditData, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.shots.clear();
        s.script.clear();
        helpContext = kHelpPageFile;
        helpItem = kHelpIndexItem;
        // F1, a key inside help, Alt leaves help, then Esc for the dialog.
        s.Key(0, scan::F1);
        s.Key(0, scan::Down);
        s.Tap(kFlagAlt);
        s.Key(27, scan::Esc);
        std::vector<Cell> end;
        EXPECT_NO_THROW(c.open());
        end.assign(s.video, s.video + kScreenCells);

        ASSERT_GE(s.shots.size(), 2u);
        // Help stood over the dialog.
        EXPECT_EQ(s.RowOf(s.shots[1], 8).substr(22, 16), "\xC9\xCD< File Index >");
        // The key after help (or the end, where the dialog was done with
        // F1's answer) finds the dialog as it was when F1 was pressed.
        const std::vector<Cell>& after = s.shots.size() > 2 ? s.shots[2] : end;
        EXPECT_TRUE(SameCells(s.shots[0], after)) << "before F1, row 10:\n"
                                                  << s.RowOf(s.shots[0], 10) << "\nafter help, row 10:\n"
                                                  << s.RowOf(after, 10) << "\nrow 1:\n"
                                                  << s.RowOf(after, 1);
        for (int level = kSlotHelpFirst; level < kSlotCount; level++) {
            EXPECT_FALSE(SlotOccupied(level)) << level;
        }
        EXPECT_EQ(activeHotKey, kHotKeyNone);
        ReleaseAllScreens();
        SaveScreen(kSlotBase);
        FillChars(kSlotBase, '.');
        FillAttrs(kSlotBase, 0x1F);
        ShowScreen(kSlotBase);
    }
}

}  // namespace
