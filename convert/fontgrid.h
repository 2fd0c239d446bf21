// A font's cells on a regular grid of one picture: the coordinate table for
// the 95 characters 32 to 126 in code order, row by row.
#pragma once
#include <string>

#include "fonteditor/crdfile.h"

struct fontgrid {
    int w, h;        // the cell size, 1 to 255 each
    int x = 0, y = 0;  // the top-left corner of the first cell
    int columns = 0;   // 0: as many as fit across the picture
};

// The table of the grid in c (in font picture X; spare byte 0); false, with
// the reason in why, when a cell would leave the 320x200 picture.
bool fontgrid_table(const fontgrid& g, crdfile& c, std::string& why);
