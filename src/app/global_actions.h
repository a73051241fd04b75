// What the global keys F1, F3, F4 and F5 do, handed to the key reader.
#pragma once

// Fills the key reader's table of global actions: help, the exit
// confirmation, Save and Print.
void InstallGlobalActions();
