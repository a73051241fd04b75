// The menu bar in row 0, its pull-down menus, and the two small actions of
// the File menu: "Go to dos" and the "Return to Dos !" exit confirmation.
#pragma once

void RunMenuBar();
// The open menu and each menu's current item back to their start values.
void ResetMenuBar();
// The Setup menu with the bar on item, drawn into a slot (the colour set-up
// shows it behind its window).
void DrawSetupMenu(int level, int item);
void GoToDos();
int ConfirmExit();
