/*
 * Talks to the mouse driver through INT 33h: a function number and up to three arguments go out in
 * four registers, and the replies come back in the same variables. The flag pon mirrors whether
 * the pointer is on screen, so hiding and showing reach the driver only on a change. initmouse
 * comes first, as it resets the driver and shows the pointer. The pointer shapes all pass through
 * setshape, which packs two masks into mouseptr.
 */
#include "graphics/mouse.h"

#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"

int pon;
uint8_t mouseptr[65];

static void call33(uint16_t& m1, uint16_t& m2, uint16_t& m3, uint16_t& m4, const uint8_t* esdx)
{
    mouseregs r{m1, m2, m3, m4, esdx};
    int33(r);
    m1 = r.ax;
    m2 = r.bx;
    m3 = r.cx;
    m4 = r.dx;
}

void mouseintr(uint16_t& m1, uint16_t& m2, uint16_t& m3, uint16_t& m4)
{
    call33(m1, m2, m3, m4, nullptr);
}

uint16_t reset()
{
    uint16_t a = mouse_reset, b = 0, c = 0, d = 0;
    mouseintr(a, b, c, d);
    // A driver reset hides the pointer, so the flag must follow or the next showp would do
    // nothing.
    pon = 0;
    return a;
}

int initmouse()
{
    if (reset() == 0)
        return 0;
    // 0040:0049 is the BIOS's current video mode byte. The second reset follows the write so that
    // the driver starts over with the new value in place.
    if (getgraphmode() == 0) {
        *MK_FP(0x0040, 0x49) = 6;
        reset();
    }
    pon = 0;
    showp();
    return 1;
}

void hidep()
{
    // The driver counts hides, and two of them would need two shows. This test keeps the count
    // balanced however often hidep is called.
    if (pon == 1) {
        uint16_t a = mouse_hide, b = 0, c = 0, d = 0;
        mouseintr(a, b, c, d);
        pon = 0;
    }
}

void showp()
{
    if (pon == 0) {
        uint16_t a = mouse_show, b = 0, c = 0, d = 0;
        mouseintr(a, b, c, d);
        pon = 1;
    }
}

void move(int x, int y)
{
    // On a 320-pixel screen the driver still counts 640 columns: x 100 is sent as 200, and
    // getcoords halves 200 back to 100.
    if (getmaxx() == 319)
        x *= 2;
    uint16_t a = mouse_setpos, b = 0, c = (uint16_t)x, d = (uint16_t)y;
    mouseintr(a, b, c, d);
}

void getcoords(int& x, int& y)
{
    uint16_t a = mouse_getstate, b = 0, c = 0, d = 0;
    mouseintr(a, b, c, d);
    x = (int16_t)c;
    y = (int16_t)d;
    if (getmaxx() == 319)
        x /= 2;
}

// testtype goes to the driver as its function number, and the reply in b is a count. With
// whichbutton 2 a hit on button 0 returns at once, so button 1's count stays pending.
int testbutton(int testtype, int whichbutton)
{
    if (whichbutton == 0 || whichbutton == 2) {
        uint16_t a = (uint16_t)testtype, b = 0, c = 0, d = 0;
        mouseintr(a, b, c, d);
        if (b != 0)
            return 1;
    }
    if (whichbutton == 1 || whichbutton == 2) {
        uint16_t a = (uint16_t)testtype, b = 1, c = 0, d = 0;
        mouseintr(a, b, c, d);
        if (b != 0)
            return 1;
    }
    return 0;
}

int inbox(int left, int top, int right, int bottom, int x, int y)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

void flushlb()
{
    uint16_t a = mouse_presses, b = 0, c = 0, d = 0;
    mouseintr(a, b, c, d);
}

void flushrb()
{
    uint16_t a = mouse_presses, b = 1, c = 0, d = 0;
    mouseintr(a, b, c, d);
}

void mousesvc::pause()
{
    // Old keys and presses are dropped first, so only new input ends the wait. A key that ends it
    // stays unread, since kbhit only looks.
    bios_flushkeys();
    flushlb();
    flushrb();
    for (;;) {
        if (kbhit())
            return;
        uint16_t a = mouse_presses, b = 0, c = 0, d = 0;
        mouseintr(a, b, c, d);
        if (b)
            return;
        // The previous call overwrote all four variables with its replies, so they are loaded
        // again.
        a = mouse_presses, b = 1, c = 0, d = 0;
        mouseintr(a, b, c, d);
        if (b)
            return;
    }
}

namespace {
struct shape {
    int hotx, hoty;
    uint16_t screen[16], cursor[16];
};

void setshape(const shape& s)
{
    // Words are stored low byte first: 0xDFFF becomes FF, DF. The screen mask fills bytes 0 to 31
    // and the cursor mask bytes 32 to 63.
    for (int i = 0; i < 16; ++i) {
        mouseptr[i * 2] = s.screen[i] & 0xFF;
        mouseptr[i * 2 + 1] = s.screen[i] >> 8;
        mouseptr[32 + i * 2] = s.cursor[i] & 0xFF;
        mouseptr[32 + i * 2 + 1] = s.cursor[i] >> 8;
    }
    uint16_t a = mouse_setshape, b = (uint16_t)s.hotx, c = (uint16_t)s.hoty, d = 0;
    call33(a, b, c, d, mouseptr);
}

// The driver ANDs the screen mask with the picture, so all ones keep the background and the cursor
// mask's XOR merely inverts it.
const uint16_t allset[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                             0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
}  // namespace

void marrow()
{
    setshape({2, 0,
              {0xDFFF, 0xCFFF, 0xC7FF, 0xC3FF, 0xC1FF, 0xC0FF, 0xC07F, 0xC03F, 0xC01F, 0xC00F, 0xC007,
               0xC003, 0xF81F, 0xF80F, 0xF807, 0xF803},
              {0x0000, 0x0000, 0x1000, 0x1800, 0x1C00, 0x1E00, 0x1F00, 0x1F80, 0x1FC0, 0x1FE0, 0x1FF0,
               0x0380, 0x03C0, 0x03E0, 0x03F0, 0x0000}});
}

void marrows()
{
    shape s{7, 7, {}, {0x0100, 0x0100, 0x0100, 0x07C0, 0x0380, 0x1110, 0x1830, 0xFC7E, 0x1830, 0x1110,
                       0x0380, 0x07C0, 0x0100, 0x0100, 0x0100, 0x0000}};
    for (int i = 0; i < 16; ++i)
        s.screen[i] = allset[i];
    setshape(s);
}

void mclock()
{
    setshape({7, 8,
              {0xFFFF, 0xF83F, 0xE00F, 0xC007, 0x8003, 0x8003, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001,
               0x8003, 0x8003, 0xC007, 0xE00F, 0xF83F},
              {0x0000, 0x0000, 0x06C0, 0x17D0, 0x3EF8, 0x1EF0, 0x7EFC, 0x7EFC, 0x3E18, 0x7FFC, 0x7FFC,
               0x1FF0, 0x3FF8, 0x17D0, 0x06C0, 0x0000}});
}

void mtarget()
{
    shape s{7, 7, {}, {0x0100, 0x0100, 0x0100, 0x07C0, 0x0820, 0x1010, 0x1110, 0xF39E, 0x1110, 0x1010,
                       0x0820, 0x07C0, 0x0100, 0x0100, 0x0100, 0x0000}};
    for (int i = 0; i < 16; ++i)
        s.screen[i] = allset[i];
    setshape(s);
}

void mxhair()
{
    shape s{8, 7, {}, {0x0000, 0x0000, 0x0000, 0x0080, 0x0080, 0x0000, 0x0000, 0x0C98, 0x0000, 0x0000,
                       0x0080, 0x0080, 0x0000, 0x0000, 0x0000, 0x0000}};
    for (int i = 0; i < 16; ++i)
        s.screen[i] = allset[i];
    // Bit 15 is the leftmost column, so this clears column 8 of row 7, the hot spot.
    s.screen[7] = 0xFF7F;
    setshape(s);
}

void mhourglass()
{
    setshape({7, 7,
              {0xE00F, 0xC007, 0xC007, 0xC007, 0xE00F, 0xF01F, 0xF83F, 0xFC7F, 0xFC7F, 0xF83F, 0xF01F,
               0xE00F, 0xC007, 0xC007, 0xC007, 0xE00F},
              {0x0000, 0x1FF0, 0x1FF0, 0x1FF0, 0x07C0, 0x0100, 0x0000, 0x0000, 0x0000, 0x0280, 0x06C0,
               0x0EE0, 0x1C70, 0x1830, 0x1010, 0x0000}});
}
