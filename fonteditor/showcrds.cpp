/*
 * Draws the table in text mode by cell position, and serves the graphics commands with palette
 * loading and a message strip. read_palette uses clearinput before it reports a missing file.
 */
#include "fonteditor/showcrds.h"

#include <cstdio>
#include <string>

#include "fonteditor/crdfile.h"
#include "graphics/pcx.h"
#include "graphics/vgaregs.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "shell/keys.h"
#include "shell/screen.h"

void showcrds(const uint8_t* crds, uint8_t charx, uint8_t chary)
{
    for (int i = 32; i <= 126; ++i) {
        // Columns hold 16 characters and are 5 cells wide. "A" has n = 33, so it stands at column
        // 3 + 5 * 2 = 13, row 3 + 1 = 4.
        int n = i - 32, c = 3 + 5 * (n / 16), r = 3 + n % 16;
        scrn[(r * 80 + c) * 2] = (uint8_t)i;
        scrn[(r * 80 + c) * 2 + 1] = 0x0F;
        static const char* marks[] = {"[ ]", "[X]", "[Y]"};
        // The value of crd_which is the index, so marks must keep the order of the crdfont enum.
        scrnprint(marks[crd_which(crd_x(crds, n))], c + 1, r, 0x0F);
        scrnprint(std::to_string(n % 16).c_str(), 0, r, 0x0F);
        if (n % 16 == 15)
            scrnprint(std::to_string(i - 15).c_str(), c + 1, 2, 0x0F);
    }
    char size[40];
    std::snprintf(size, sizeof size, "Character Size %d X %d", charx, chary);
    scrnprint(size, 0, 23, 0x0F);
    scrnprint("[Alt-L]oad [Alt-S]ave [Alt-Z]size [Alt-X][Alt-Y]use font file X/Y [PgUp] [PgDn]", 0, 24,
              0x0F);
}

void read_palette(const char* file)
{
    FILE* f = dos_fopen(file, "rb");
    if (!f) {
        clearinput();
        outtextxy(0, 0, "File not found.");
        get_key();
        return;
    }
    uint8_t pal[pcxpalsize];
    pcx_palette(f, pal);
    std::fclose(f);
    // This must come before the SETRGB loop, as the registers take 6 bits: 255 becomes 63.
    pcx_dacpalette(pal);
    for (int i = 0; i < 256; ++i)
        SETRGB((uint16_t)i, pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]);
}

void clearinput()
{
    bar(0, 0, 320, textheight("H") * 5 / 4);
    moveto(0, 0);
}
