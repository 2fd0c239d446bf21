/*
 * Checks that the grid of 95 cells lies inside the picture and only then fills the table, so a
 * refusal leaves c as it was.
 */
#include "convert/fontgrid.h"

#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"

bool fontgrid_table(const fontgrid& g, crdfile& c, std::string& why)
{
    auto say = [&](const std::string& s) {
        why = s;
        return false;
    };
    if (g.w < 1 || g.w > 255 || g.h < 1 || g.h > 255)
        return say("a cell is 1 to 255 pixels each way");
    if (g.x < 0 || g.x >= pcxwidth || g.y < 0 || g.y >= pcxheight)
        return say("the origin lies outside the 320x200 picture");
    // Only whole cells count: from x 10 with cells of 16 pixels, 310 / 16 gives 19.
    int fit = (pcxwidth - g.x) / g.w;
    if (fit < 1)
        return say("not one cell of " + std::to_string(g.w) + " pixels fits across from x " + std::to_string(g.x));
    if (g.columns < 0 || g.columns > fit)
        return say(std::to_string(g.columns) + " columns of " + std::to_string(g.w) + " pixels from x " +
                   std::to_string(g.x) + " leave the picture: at most " + std::to_string(fit) + " fit");
    int cols = g.columns ? g.columns : fit;
    // Rounded up for a last row that is part filled: 20 columns give (95 + 19) / 20 = 5 rows.
    int rows = (crdentries + cols - 1) / cols;
    if (g.y + rows * g.h > pcxheight)
        return say("the 95 characters take " + std::to_string(rows) + " rows of " + std::to_string(g.h) +
                   " pixels in " + std::to_string(cols) + " columns: from y " + std::to_string(g.y) +
                   " they leave the picture at row " + std::to_string(g.y + rows * g.h - 1));
    // The checks above keep the casts below from losing bits.
    crd_fresh(c);
    c.charx = (uint8_t)g.w;
    c.chary = (uint8_t)g.h;
    // In 20 columns, k = 21 is column 1 of row 1.
    for (int k = 0; k < crdentries; ++k)
        crd_set(c.crds, k, (uint16_t)(g.x + k % cols * g.w), (uint8_t)(g.y + k / cols * g.h));
    c.crds[crdtablesize - 1] = 0;
    return true;
}
