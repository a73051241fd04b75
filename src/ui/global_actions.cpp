// What the global keys F1, F3, F4 and F5 do. Each action belongs to the
// screen that owns it; this is where the key reader reaches them.
#include "files/data_files.h"
#include "help/help_viewer.h"
#include "help/printing.h"
#include "ui/keyboard.h"
#include "ui/menu_bar.h"

namespace {
constexpr int kPrintLevel = 93;
}

void RunHelpAction() { ShowHelp(); }

void RunExitAction() { ConfirmExit(); }

void RunSaveAction() { RunFileOperation(FileSave); }

void RunPrintAction(int reportKind) { PrintReport(kPrintLevel, reportKind, 0); }
