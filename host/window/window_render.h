// What the window shows, drawn into 32-bit pixels (00RRGGBBh) with no SDL:
// the frame buffer through the DAC, the text screen in the VGA 8x16 font,
// and the scaling of either to the window at 4:3.
#pragma once
#include <cstdint>
#include <vector>

// The VGA 8x16 text font: 256 glyphs of 16 rows, one byte a row, bit 7 the
// leftmost pixel. Taken from console-data's default8x16 at build time.
extern const uint8_t textfont8x16[256 * 16];

// A 6-bit DAC component as 8 bits.
inline uint8_t dac8(uint8_t v)
{
    v &= 63;
    return (uint8_t)(v << 2 | v >> 4);
}

struct winrect {
    int x, y, w, h;
};

// Where a picture of srcw x srch pixels shows in an output of outw x outh:
// at 4:3, the largest whole multiple of (srcw, srcw * 3 / 4) that fits,
// centred; an output too small for one multiple gets the largest 4:3 area.
winrect window_layout(int outw, int outh, int srcw, int srch);

// The picture of the emulated screen before scaling: 320x200 in graphics
// mode, 640x400 (80x25 cells of 8x16) in the text modes.
struct winscreen {
    int w = 0, h = 0;
    std::vector<uint32_t> px = std::vector<uint32_t>(640 * 400);
};

// Mode 13h: 64000 pixels through the 256 DAC registers (with rows, only
// the flagged rows of 320).
void render_vga(winscreen& s, const uint8_t* pixels, const uint8_t* dac, const bool* rows = nullptr);

// A text screen of 4000 bytes (character, attribute), each cell in the
// colours of text_pen (host/pc/text.h), mono in mode 7. The cursor, at 0-based cell curx, cury (none when off
// the screen), is the cell's two bottom rows in its foreground colour.
void render_text(winscreen& s, const uint8_t* cells, bool mono, int curx, int cury);

// Scale s into out (outw x outh pixels, pitch pixels a row) at r, nearest
// neighbour (each output pixel shows the picture pixel under its centre);
// everything outside r is black. With rows (one flag a picture row), only
// the output rows of the flagged picture rows are drawn, the rest left as
// they are.
void render_scale(const winscreen& s, uint32_t* out, int outw, int outh, int pitch, winrect r,
                  const bool* rows = nullptr);

// An output point back to the picture pixel shown there, clamped to the picture.
void window_unmap(winrect r, int srcw, int srch, int ox, int oy, int& sx, int& sy);
