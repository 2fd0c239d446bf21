#include "fonteditor/pick.h"

#include <algorithm>

#include "fonteditor/crdedit.h"
#include "fonteditor/showcrds.h"
#include "graphics/mouse.h"
#include "graphics/pcxdraw.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "shell/keys.h"
#include "shell/screen.h"

int16_t ix, iy, ix1, iy1;

int DetectVGA256() { return 0; }

namespace {

void invert(int x, int y) { putpixel(x, y, (int)(getpixel(x, y) ^ 0xFF)); }

// The position and the left button.
void pointer(int& x, int& y, bool& left)
{
    uint16_t ax = mouse_getstate, bx = 0, cx = 0, dx = 0;
    mouseintr(ax, bx, cx, dx);
    x = cx >> 1;
    y = (int16_t)dx;
    left = bx & 1;
}

// The left button's presses since the last ask, and where the last of them
// was.
int leftpresses(int& x, int& y)
{
    uint16_t ax = mouse_presses, bx = 0, cx = 0, dx = 0;
    mouseintr(ax, bx, cx, dx);
    x = cx >> 1;
    y = (int16_t)dx;
    return bx;
}

void confine(uint16_t minx, uint16_t maxx, uint16_t miny, uint16_t maxy)
{
    uint16_t ax = mouse_xrange, bx = 0;
    mouseintr(ax, bx, minx, maxx);
    ax = mouse_yrange;
    mouseintr(ax, bx, miny, maxy);
}

// A text-screen message for a command that can't run; a key, then the table.
void cantrun(const char* why, const crdfile& t)
{
    scrnprint(why, 0, 0, 0x0F);
    get_key();
    clrscr();
    showcrds(t.crds, t.charx, t.chary);
}

// Whether INT 33h has a driver behind it. Asked of the driver's state, like a
// look at the interrupt vector: function 0 would reset the press counters,
// and a press made before the command counts.
bool mousethere() { return mouse.installed; }

// Both commands start here: a mouse, then the graphics mode with the font
// picture and its palette. False (with the message shown) when either is
// missing.
bool startgraphics(const crdfile& t)
{
    if (!mousethere()) {
        cantrun("Mouse not found.", t);
        return false;
    }
    installuserdriver("SVGA256", DetectVGA256);
    int gd = Gd, gm = Gm;
    initgraph(&Gd, &Gm, "");
    if (graphresult() != grOk) {
        Gd = gd;  // a failed entry writes an error code back: detect again next time
        Gm = gm;
        cantrun("Graphics mode is not available.", t);
        return false;
    }
    setcolor(15);
    setfillstyle(SOLID_FILL, 0);
    cleardevice();
    read_palette(pcxfile);
    draw_pcx(pcxfile);
    return true;
}

// An Esc anywhere in the keyboard buffer, taken out of it; the keys before
// and after it stay, in their order, for the command loop. Looking past the
// first key matters: a key typed before the Esc would otherwise hide it, and
// without a button press cell picking could then never end.
bool escwaiting()
{
    if (!kbhit())
        return false;
    return bios_takechar(27);
}

}  // namespace

void xorbox(int x, int y, int x1, int y1)
{
    for (int c = x; c <= x1; ++c) {
        invert(c, y);
        invert(c, y1);
    }
    for (int r = y + 1; r <= y1 - 1; ++r) {
        invert(x, r);
        invert(x1, r);
    }
}

void pickchar(crdfile& t, int c)
{
    if (!startgraphics(t))
        return;
    auto box = [&] { xorbox(ix, iy, ix + t.charx - 1, iy + t.chary - 1); };
    int x, y;
    bool down;
    pointer(x, y, down);
    ix = (int16_t)x;
    iy = (int16_t)y;
    box();
    for (;;) {
        if (escwaiting())
            break;
        pointer(x, y, down);
        if (x != ix || y != iy) {
            box();
            ix = (int16_t)x;
            iy = (int16_t)y;
            box();
        }
        if (leftpresses(x, y) != 0) {
            crd_set(t.crds, c - 32, (uint16_t)(x + (whichfont == 1 ? 320 : 0)), (uint8_t)y);
            break;
        }
    }
    closegraph();
    showcrds(t.crds, t.charx, t.chary);
}

void pickcellsize(crdfile& t)
{
    if (!startgraphics(t)) {
        showp();  // the size selection ends with the pointer shown, whatever happened
        return;
    }
    ix = iy = ix1 = iy1 = 0;
    bool abort = false;
    mxhair();
    showp();
    int x, y;
    bool down;
    for (;;) {
        int n = leftpresses(x, y);
        if (kbhit() && (get_key() & 0xFF) == 27) {
            abort = true;
            break;
        }
        if (n != 0) {
            ix = ix1 = (int16_t)x;
            iy = iy1 = (int16_t)y;
            break;
        }
    }
    if (!abort) {
        // Right of and below the first corner, and no more than 255 pixels
        // on: the cell size has 8 bits.
        confine((uint16_t)(2 * ix), (uint16_t)std::min(638, 2 * (ix + 254)), (uint16_t)iy,
                (uint16_t)std::min(199, iy + 254));
        hidep();
        xorbox(ix, iy, ix1, iy1);
        showp();
        for (;;) {
            if (kbhit() && (get_key() & 0xFF) == 27) {
                abort = true;
                break;
            }
            pointer(x, y, down);
            if (!down)
                break;
            x = std::clamp(x, (int)ix, ix + 254);  // as confined, whatever the driver did
            y = std::clamp(y, (int)iy, iy + 254);
            if (x == ix1 && y == iy1)
                continue;
            hidep();
            xorbox(ix, iy, ix1, iy1);
            ix1 = (int16_t)x;
            iy1 = (int16_t)y;
            xorbox(ix, iy, ix1, iy1);
            showp();
        }
        confine(0, 638, 0, 199);
        hidep();
        xorbox(ix, iy, ix1, iy1);
        showp();
    }
    hidep();
    if (!abort) {
        t.charx = (uint8_t)(ix1 - ix + 1);
        t.chary = (uint8_t)(iy1 - iy + 1);
    }
    marrow();
    closegraph();
    showcrds(t.crds, t.charx, t.chary);
    showp();
}
