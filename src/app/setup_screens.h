// The Setup menu's screens: communication port, display colour mode with
// the colour of each screen role, and the help file's drive and path.
// Every change takes effect at once; the setup file keeps it at exit.
#pragma once

void SetupComPort();
void SetupDisplayMode();
// The colour set-up screen; returns with lastKey Esc or Alt.
void SetupColors();
// Recolours the base screen in slot 0 and, in Color mode, rebuilds the
// picture behind the colour window (the Setup menu and the mode window).
void RedrawColorBackground(int role);
void SetupHelpPath();
