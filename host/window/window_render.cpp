/*
 * Draws the PC's screen in two stages: render_vga or render_text fills a winscreen at the screen's
 * own size, then render_scale enlarges it into the window's pixels. window_layout chooses the
 * rectangle both for drawing and for window_unmap, which takes a mouse position back to a screen
 * pixel, so the two must be given the same layout to agree. When only some rows are redrawn, the
 * winscreen and the output must still hold the previous frame.
 */
#include "host/window/window_render.h"

#include <algorithm>
#include <cstring>

#include "host/pc/text.h"

winrect window_layout(int outw, int outh, int srcw, int srch)
{
    (void)srch;  // every picture shows at 4:3, whatever its height
    const int bw = srcw, bh = srcw * 3 / 4;
    // The largest whole multiple that fits, centred: a 320-wide picture in 1000x700 gets k =
    // min(3, 2) = 2, so 640x480 at (180, 110).
    int k = std::min(outw / bw, outh / bh), w, h;
    if (k >= 1) {
        w = bw * k;
        h = bh * k;
    } else if (outw * 3 <= outh * 4) {
        w = outw;
        h = outw * 3 / 4;
    } else {
        // Too small for even one multiple, and wider than 4:3: 300x200 gives a picture of 266x200.
        h = outh;
        w = outh * 4 / 3;
    }
    // At least one pixel each way, since the scaling divides by both.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(outw - w) / 2, (outh - h) / 2, w, h};
}

// A null rows draws everything; otherwise unmarked rows keep the pixels already in s.
void render_vga(winscreen& s, const uint8_t* pixels, const uint8_t* dac, const bool* rows)
{
    uint32_t pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = (uint32_t)dac8(dac[i * 3]) << 16 | (uint32_t)dac8(dac[i * 3 + 1]) << 8 |
                 dac8(dac[i * 3 + 2]);
    s.w = 320;
    s.h = 200;
    for (int y = 0; y < 200; ++y)
        if (!rows || rows[y])
            for (int i = y * 320; i < y * 320 + 320; ++i)
                s.px[i] = pal[pixels[i]];
}

// curx and cury count from 0; -1 matches no cell and so hides the cursor.
void render_text(winscreen& s, const uint8_t* cells, bool mono, int curx, int cury)
{
    // Each glyph row as eight all-ones or all-zero masks: a pixel is then
    // bg ^ ((fg ^ bg) & mask), with no branch.
    static const auto masks = [] {
        std::vector<uint32_t> m(256 * 8);
        for (int b = 0; b < 256; ++b)
            for (int x = 0; x < 8; ++x)
                m[b * 8 + x] = (b & (0x80 >> x)) ? ~0u : 0u;
        return m;
    }();
    s.w = 640;
    s.h = 400;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            uint8_t ch = cells[(row * 80 + col) * 2], a = cells[(row * 80 + col) * 2 + 1];
            const textpen c = text_pen(a, mono);
            const uint32_t bg = text_rgb[c.bg], diff = text_rgb[c.fg] ^ bg;
            const uint8_t* glyph = textfont8x16 + ch * 16;
            const bool cursor = col == curx && row == cury;
            uint32_t* p = s.px.data() + row * 16 * 640 + col * 8;
            for (int y = 0; y < 16; ++y, p += 640) {
                uint8_t bits = glyph[y];
                // The cursor fills the bottom two lines of the cell, an underline only the last,
                // both in the foreground colour.
                if ((cursor && y >= 14) || (c.underline && y == 15))
                    bits = 0xFF;
                const uint32_t* m = masks.data() + bits * 8;
                for (int x = 0; x < 8; ++x)
                    p[x] = bg ^ (diff & m[x]);
            }
        }
}

namespace {

// One picture row into k output pixels a pixel.
template <int K>
void widen(const uint32_t* src, int n, uint32_t* o)
{
    for (int sx = 0; sx < n; ++sx, o += K)
        for (int j = 0; j < K; ++j)
            o[j] = src[sx];
}

}  // namespace

// pitch counts pixels, not bytes. With rows given, the borders above and below and the lines of
// unmarked rows are left as they were.
void render_scale(const winscreen& s, uint32_t* out, int outw, int outh, int pitch, winrect r, const bool* rows)
{
    r.w = std::min(r.w, outw - r.x);
    r.h = std::min(r.h, outh - r.y);
    const int kx = r.w % s.w == 0 ? r.w / s.w : 0;  // a whole multiple: no table
    // Kept between calls so that a frame needn't allocate it again.
    static thread_local std::vector<int> xmap;
    if (!kx) {
        xmap.resize((size_t)std::max(r.w, 0));
        // Shrinking 320 to 266 takes output pixel 0 from 0 and pixel 265 from 531 * 320 / 532 =
        // 319, so the index stays inside the row.
        for (int ox = 0; ox < r.w; ++ox)
            xmap[ox] = (int)((2 * (int64_t)ox + 1) * s.w / (2 * r.w));  // at pixel centres
    }
    int lastsy = -1;
    const uint32_t* lastrow = nullptr;
    for (int oy = 0; oy < outh; ++oy) {
        uint32_t* row = out + (size_t)oy * pitch;
        if (oy < r.y || oy >= r.y + r.h) {
            if (!rows)
                std::fill(row, row + outw, 0u);
            continue;
        }
        int sy = (int)((2 * (int64_t)(oy - r.y) + 1) * s.h / (2 * r.h));
        if (rows && !rows[sy])
            continue;
        // sy never decreases, so repeats are adjacent; lastrow was drawn in this call and already
        // has its side borders.
        if (sy == lastsy) {
            std::memcpy(row, lastrow, (size_t)outw * 4);  // a repeated line
            continue;
        }
        std::fill(row, row + r.x, 0u);
        std::fill(row + r.x + r.w, row + outw, 0u);
        const uint32_t* src = s.px.data() + (size_t)sy * s.w;
        uint32_t* o = row + r.x;
        if (kx == 1) {
            std::memcpy(o, src, (size_t)s.w * 4);
        } else if (kx == 2) {
            widen<2>(src, s.w, o);
        } else if (kx == 3) {
            widen<3>(src, s.w, o);
        } else if (kx == 4) {
            widen<4>(src, s.w, o);
        } else if (kx) {
            for (int sx = 0; sx < s.w; ++sx)
                for (int j = 0; j < kx; ++j)
                    *o++ = src[sx];
        } else {
            for (int ox = 0; ox < r.w; ++ox)
                o[ox] = src[xmap[ox]];
        }
        lastsy = sy;
        lastrow = row;
    }
}

// The same centre formula as render_scale, so the pointer lands on the pixel seen under it. With
// 320x200 shown as 640x480 at (180, 110), the point (500, 350) gives (160, 100). Points in the
// borders go to the nearest edge.
void window_unmap(winrect r, int srcw, int srch, int ox, int oy, int& sx, int& sy)
{
    sx = ox < r.x ? 0 : (int)((2 * (int64_t)(ox - r.x) + 1) * srcw / (2 * r.w));
    sy = oy < r.y ? 0 : (int)((2 * (int64_t)(oy - r.y) + 1) * srch / (2 * r.h));
    sx = std::clamp(sx, 0, srcw - 1);
    sy = std::clamp(sy, 0, srch - 1);
}
