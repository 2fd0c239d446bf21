// Fonts of today's files (FreeType's kinds, PSF, gzip): drawn or refused
// with a reason; what is drawn keeps every glyph pixel in a cell and in the
// font colours.
#include "convert/fontrender.h"
#include "fonteditor/crdfile.h"
#include "graphics/pcx.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the size and the styles; the rest is the font.
    int px = 4 + data[0] % 29;
    fontstyle style;
    style.outline = data[0] & 0x40, style.shadow = data[0] & 0x80;
    fontsheet s;
    std::string why;
    if (!font_render(data + 1, size - 1, px, style, s, why)) {
        FUZZ_CHECK(!why.empty() && s.pictures.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(s.pictures.size() == 1 || s.pictures.size() == 2, "%zu pictures", s.pictures.size());
    int w = s.crd.charx, h = s.crd.chary;
    FUZZ_CHECK(w > 0 && h > 0 && h <= pcxheight, "cells of %dx%d", w, h);
    std::vector<uint8_t> incell(pcxpixels * 2, 0);
    for (int k = 0; k < crdentries; ++k) {
        uint16_t x = crd_x(s.crd.crds, k);
        if (x == crdunset)
            continue;
        int p = x >= 320, left = x - p * 320, top = crd_y(s.crd.crds, k);
        FUZZ_CHECK(p < (int)s.pictures.size() && left + w <= pcxwidth && top + h <= pcxheight, "cell %d leaves", k);
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < w; ++c)
                incell[(size_t)p * pcxpixels + (size_t)(top + y) * pcxwidth + left + c] = 1;
    }
    for (size_t p = 0; p < s.pictures.size(); ++p)
        for (int i = 0; i < pcxpixels; ++i) {
            uint8_t v = s.pictures[p][(size_t)i];
            FUZZ_CHECK(v == 0 || (v >= fontfirstcolour && incell[p * pcxpixels + (size_t)i]),
                       "colour %d at pixel %d of picture %zu", v, i, p);
        }
    return 0;
}
