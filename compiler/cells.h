// The glyph cells of the font block, cut from the decoded font pictures by
// the coordinate table: the compile writes them, the input check reads their
// colours.
#pragma once
#include <cstdint>

// Cell k (character 32 + k) of w x h pixels into cell: pixel (col, row) is the
// linear address (y + row) * 320 + left + col of the picture that x names
// (x below 320: pictx at column x; 320 to 639: picty at column x - 320); 0
// where the entry is not set, names no picture, or the address passes the
// picture's end.
void cutcell(const uint8_t* crds, int k, int w, int h, const uint8_t* pictx, const uint8_t* picty, uint8_t* cell);
