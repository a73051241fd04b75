// The program fills the key reader's table of global actions (F1, F3, F4,
// F5) at start-up; every test runs with the table filled the same way.
#include "app/global_actions.h"

namespace {
const bool installed = (InstallGlobalActions(), true);
}
