// What the global keys F1, F3, F4 and F5 do. Each action belongs to the
// screen that owns it; the key reader reaches them through its table.
#include "app/global_actions.h"

#include "app/menu_bar.h"
#include "files/data_files.h"
#include "help/help_viewer.h"
#include "help/printing.h"
#include "ui/keyboard.h"

namespace {
constexpr int kPrintLevel = 93;
}

void InstallGlobalActions() {
    globalActions.help = [] { ShowHelp(); };
    globalActions.exit = [] { ConfirmExit(); };
    globalActions.save = [] { RunFileOperation(FileSave); };
    globalActions.print = [](int reportKind) { PrintReport(kPrintLevel, reportKind, 0); };
}
