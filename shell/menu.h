// Start-up and the main menu.
#pragma once
#include "shell/keys.h"

extern scan sc;  // the key code that the main menu read last

void pmenu();
// The system as DOS starts it: choose the text buffer, reset the project,
// paint the desktop and the menu, set up the mouse, run the menu until Esc.
// With loaded, the project in memory was loaded from a file named at start:
// it is kept, and the project editor opens on it at once, as if A had been
// pressed; Esc there leads to the menu as usual.
void dosmain(bool loaded = false);
