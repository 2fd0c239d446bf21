// The SDL2 window frontend.
#pragma once
#include "host/pc/frontend.h"

// A window that shows the whole PC (text screens and graphics mode); nullptr
// with a message in why when no display can be opened.
frontend* window_open(const char** why);

// A window for graphics mode only, opened by a terminal frontend at
// graphics_begin and deleted at graphics_end; nullptr (with why) when there
// is no display.
frontend* window_graphics_open(const char** why);
