// Start-up and the main menu.
#pragma once
#include "shell/keys.h"

extern scan sc;  // the key code that the main menu read last

void pmenu();
// The system as DOS starts it: choose the text buffer, reset the project,
// paint the desktop and the menu, set up the mouse, run the menu until Esc.
void dosmain();
