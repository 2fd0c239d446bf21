#include "shell/screen.h"

#include <algorithm>
#include <string>

uint8_t* scrn;

// Columns strictly between x and x1; none when the window is that narrow.
static size_t inner(int x, int x1) { return (size_t)std::max(0, x1 - x - 1); }

// The buffer holds 80x25 cells; a string that runs past the last cell stops
// there rather than writing outside the buffer.
static void putcell(int x, int y, uint8_t ch, uint8_t attr)
{
    int at = y * 160 + x * 2;
    if (!scrn || at < 0 || at > 3998)
        return;
    scrn[at] = ch;
    scrn[at + 1] = attr;
}

void scrnprint(const char* s, int x, int y, uint8_t attr)
{
    int n = 0;
    for (int i = 0; i < 255 && s[i] != 0; ++i) {
        if (s[i] == colorescape) {
            ++i;  // the next byte is the attribute, 0 included
            attr = (uint8_t)s[i];
        } else {
            putcell(x + n, y, (uint8_t)s[i], attr);
            ++n;
        }
    }
}

void colorprint(int x, int x1, int y, uint8_t attr)
{
    for (int i = x; i <= x1; ++i) {
        int at = y * 160 + i * 2 + 1;
        if (scrn && at > 0 && at < 4000)
            scrn[at] = attr;
    }
}

void clearwindow(int x, int y, int x1, int y1)
{
    std::string line((size_t)std::max(0, x1 - x + 1), '\xB0');
    for (int row = y; row <= y1; ++row)
        scrnprint(line.c_str(), x, row, 0x78);
}

void makewindow(int x, int y, int x1, int y1)
{
    std::string top = "\xC9\xCD[\x03\x7F\xFE\x03\x78]";
    for (int i = x + 5; i <= x1 - 1; ++i)
        top += '\xCD';
    top += '\xBB';
    scrnprint(top.c_str(), x, y, 0x78);
    std::string mid = "\xBA" + std::string(inner(x, x1), ' ') + "\xBA";
    for (int row = y + 1; row <= y1 - 1; ++row)
        scrnprint(mid.c_str(), x, row, 0x78);
    std::string bottom = "\xC8" + std::string(inner(x, x1), '\xCD') + "\xBC";
    scrnprint(bottom.c_str(), x, y1, 0x78);
}
