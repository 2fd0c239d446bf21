// The terminal frontend: the text screens in a real terminal.
#pragma once
#include "host/pc/frontend.h"

// What opens a window for graphics mode, for the duration of graphics mode
// (deleted at graphics_end); nullptr (with why) when there is no display.
using graphicsopener = frontend* (*)(const char** why);

// The terminal on standard input and output, graphics mode in what
// graphics opens; nullptr with a message in why when there is no terminal.
frontend* terminal_open(const char** why, graphicsopener graphics);
// Give the terminal back as it was (also called on every exit path).
void terminal_close();
