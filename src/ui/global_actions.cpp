// What the global keys F1, F3, F4 and F5 do. Each action belongs to the
// screen that owns it; this is where the key reader reaches them.
#include "files/data_files.h"
#include "ui/keyboard.h"
#include "ui/menu_bar.h"

// The help viewer arrives with the help file; until then F1 changes nothing.
void RunHelpAction() {}

void RunExitAction() { ConfirmExit(); }

void RunSaveAction() { RunFileOperation(FileSave); }

// Printing arrives with the printer; until then F5 changes nothing.
void RunPrintAction(int) {}
