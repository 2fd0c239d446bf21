#include "graphics/pcxdraw.h"

#include <cstdio>

#include "graphics/pcx.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/pc.h"

namespace {

// Walk the codes of an open PCX file row by row, handing every covered
// pixel to put(x, y, value). Ends early at the end of the file.
template <class F>
void rowwalk(FILE* f, F put)
{
    pcxreader r;
    pcx_start(r, f);
    int x = 0, y = 0;
    uint8_t v;
    int c;
    for (;;) {
        if (!pcx_code(r, v, c))
            return;
        for (int i = 0; i < c; ++i)
            put(x + i, y, v);
        int e = x + c - 1;
        if (e == 319 && y < 199) {
            x = 0;
            ++y;
        } else {
            x = e + 1;
            if (x >= 320)
                return;
        }
    }
}

}  // namespace

void ppixel(int16_t x, int16_t y, uint8_t color)
{
    uint16_t off = (uint16_t)(y * 320 + x);
    *MK_FP(0xA000, off) = color;
}

void draw_pcx(const char* file)
{
    FILE* f = dos_fopen(file, "rb");
    if (!f)
        return;
    rowwalk(f, [](int x, int y, uint8_t v) { ppixel((int16_t)x, (int16_t)y, v); });
    std::fclose(f);
}

void getimage_pcx(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* bitmap, const char* file)
{
    FILE* f = dos_fopen(file, "rb");
    if (!f) {
        outtextxy(0, 0, "File not found.");
        bios_readkey();
        return;
    }
    bitmap[0] = (uint8_t)(x2 - x1);
    bitmap[1] = (uint8_t)(y2 - y1);
    // The caller's buffer holds the rectangle's pixels and no more.
    long room = x2 < x1 || y2 < y1 ? 0 : (long)(x2 - x1 + 1) * (y2 - y1 + 1);
    long n = 0;
    rowwalk(f, [&](int x, int y, uint8_t v) {
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2 && n < room)
            bitmap[2 + n++] = v;
    });
    std::fclose(f);
}
