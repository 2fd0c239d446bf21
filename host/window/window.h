// The SDL2 window frontend.
#pragma once
#include "host/pc/frontend.h"

// A window that shows the whole PC (text screens and graphics mode); nullptr
// with a message in why when no display can be opened.
frontend* window_open(const char** why);

// A window for graphics mode only, opened by a terminal frontend at its
// first graphics_begin, shown by graphics_begin and hidden by graphics_end;
// nullptr (with why) when there is no display. A lost display, or the
// window closed, ends the graphics command as Esc does.
frontend* window_graphics_open(const char** why);
