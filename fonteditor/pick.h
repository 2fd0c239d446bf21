// The two graphics commands of the coordinate editor: cell picking (a
// printable key) and size selection (Alt-Z), in the 320x200 mode with 256
// colours. Mouse x from the driver counts half pixels and is halved; x handed
// to the driver is doubled.
#pragma once
#include <cstdint>

#include "fonteditor/crdfile.h"

extern int16_t ix, iy;    // the cell box's top-left corner; the first corner of a drag
extern int16_t ix1, iy1;  // the dragged box's bottom-right corner

// The detection routine of the "SVGA256" driver: mode 0, 320x200x256.
int DetectVGA256();

// Invert the outline of the box (x, y)-(x1, y1) through the graphics library;
// drawing the same box again restores every pixel.
void xorbox(int x, int y, int x1, int y1);

// Show the font picture with a box of the cell size under the pointer; a left
// press stores the entry of character code c (x + 320 with font picture Y).
// Esc ends it without storing; other keys stay waiting.
void pickchar(crdfile& t, int c);

// Drag a box over a glyph; its width and height, at most 255 each, become the
// cell size. Esc ends it with the size unchanged.
void pickcellsize(crdfile& t);
