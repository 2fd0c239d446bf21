/*
 * Copies one glyph cell out of a decoded font picture, with the entry's x choosing which picture.
 */
#include "compiler/cells.h"

#include "fonteditor/crdfile.h"
#include "graphics/pcx.h"

void cutcell(const uint8_t* crds, int k, int w, int h, const uint8_t* pictx, const uint8_t* picty, uint8_t* cell)
{
    uint16_t x = crd_x(crds, k);
    unsigned y = crd_y(crds, k);
    const uint8_t* pict = nullptr;
    unsigned left = 0;
    if (x == crdunset || x >= 640)
        pict = nullptr;
    else if (x >= 320)
        pict = picty, left = x - 320u;
    else
        pict = pictx, left = x;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            // Columns past 319 run on into the next row: left 318 with col 2 reads column 0 there.
            unsigned at = (y + (unsigned)row) * pcxwidth + left + (unsigned)col;
            *cell++ = pict && at < (unsigned)pcxpixels ? pict[at] : 0;
        }
}
