// Pictures from PCX files straight into the frame buffer or into a bitmap,
// by the row walk: each code's pixels go to the current row, a code that
// ends on column 319 moves to the next row, and the walk ends after a code
// that reaches past the end of a row or after the last row, or at the end
// of the file.
#pragma once
#include <cstdint>

// Store one pixel at offset y * 320 + x of segment A000h, the offset taken
// in 16 bits; no clipping.
void ppixel(int16_t x, int16_t y, uint8_t color);

// Draw the picture of file into the frame buffer. A file that can't be
// opened leaves the screen as it was.
void draw_pcx(const char* file);

// Cut the rectangle x1..x2 by y1..y2 (inclusive) out of the picture of file
// into bitmap: width - 1, height - 1, then the pixels row by row. bitmap
// holds 2 + width * height bytes; nothing is written past them. A file that
// can't be opened: "File not found." in graphics mode, a key, and the
// bitmap stays as it was.
void getimage_pcx(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* bitmap, const char* file);
