/*
 * Keeps the mouse in one global struct that both the program's INT 33h calls and the input fed by
 * a frontend change, and draws the pointer over a frontend's copy of the picture. Both sides move
 * the pointer through one routine that clamps and rounds it by the current video mode, so the mode
 * must be set before a reset or a move. Calls that look for input poll the host first, and that
 * poll may feed new events before the registers are filled.
 */
#include "host/pc/mousedrv.h"

#include <algorithm>
#include <cstring>

#include "host/pc/pc.h"

mousedriver mouse;

namespace {

// The driver's default graphics pointer: an arrow with its tip at 0, 0.
const uint16_t arrowscreen[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                  0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F};
const uint16_t arrowcursor[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                  0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

// Every mode number other than 13h and 6 counts as text and gets cell steps.
bool textmode() { return biosvideomode() != mode_vga256 && biosvideomode() != mode_cga_hires; }

// Where the device is, in 640x200 units, before ranges and cell steps.
int devx = 320, devy = 100;

// Clamps first, then rounds down to the step of the mode. In text mode 325, 103 becomes 320, 96,
// which is column 40, row 12; in mode 13h x 321 becomes 320, pixel 160.
void place(int x, int y)
{
    x = std::clamp(x, mouse.minx, mouse.maxx);
    y = std::clamp(y, mouse.miny, mouse.maxy);
    if (textmode()) {
        x &= ~7;
        y &= ~7;
    } else if (biosvideomode() == mode_vga256) {
        x &= ~1;
    }
    mouse.x = x;
    mouse.y = y;
}

void driverreset()
{
    // One show brings the counter to 0 and the pointer up; each further hide needs one more show.
    mouse.visible = -1;
    mouse.minx = 0;
    mouse.maxx = 639;
    mouse.miny = 0;
    mouse.maxy = 199;
    mouse.buttons = 0;
    for (int b = 0; b < 3; ++b) {
        mouse.presses[b] = mouse.releases[b] = 0;
        mouse.pressx[b] = mouse.pressy[b] = mouse.releasex[b] = mouse.releasey[b] = 0;
    }
    std::memcpy(mouse.screenmask, arrowscreen, sizeof arrowscreen);
    std::memcpy(mouse.cursormask, arrowcursor, sizeof arrowcursor);
    mouse.hotx = mouse.hoty = 0;
    mouse.textscreen = 0x77FF;
    mouse.textcursor = 0x7700;
    place(320, 100);
}

}  // namespace

void mouse_poweron(bool installed)
{
    mouse = mousedriver{};
    mouse.installed = installed;
    devx = 320;
    devy = 100;
    driverreset();
}

void int33(mouseregs& r)
{
    unsigned fn = r.ax;
    // Counted even when no driver is installed; numbers from 16 up have no slot.
    if (fn < 16)
        ++mouse.calls[fn];
    if (!mouse.installed)
        return;  // no driver: the interrupt returns what it was given
    switch (fn) {
    case mouse_reset:
        driverreset();
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
    case mouse_show:
        if (mouse.visible < 0)
            ++mouse.visible;
        break;
    case mouse_hide:
        --mouse.visible;
        break;
    case mouse_getstate:
        host_poll(0);
        r.bx = mouse.buttons;
        r.cx = (uint16_t)mouse.x;
        r.dx = (uint16_t)mouse.y;
        break;
    case mouse_setpos:
        // The registers are signed: FFFFh is -1, which the default ranges clamp to 0.
        place((int16_t)r.cx, (int16_t)r.dx);
        break;
    case mouse_presses:
    case mouse_releases: {
        // A button number above 2 is taken as button 0.
        unsigned b = r.bx < 3 ? r.bx : 0;
        if ((fn == mouse_presses ? mouse.presses[b] : mouse.releases[b]) == 0)
            host_poll(host_mousepoll_ms);  // nothing to report: a poll that finds nothing sleeps
        // Read after the poll, so a press that came in during the wait is reported by this same
        // call.
        r.ax = mouse.buttons;
        if (fn == mouse_presses) {
            r.bx = mouse.presses[b];
            r.cx = (uint16_t)mouse.pressx[b];
            r.dx = (uint16_t)mouse.pressy[b];
            mouse.presses[b] = 0;
        } else {
            r.bx = mouse.releases[b];
            r.cx = (uint16_t)mouse.releasex[b];
            r.dx = (uint16_t)mouse.releasey[b];
            mouse.releases[b] = 0;
        }
        break;
    }
    case mouse_xrange:
    case mouse_yrange: {
        int lo = (int16_t)r.cx, hi = (int16_t)r.dx;
        if (lo > hi)
            std::swap(lo, hi);
        if (fn == mouse_xrange) {
            mouse.minx = lo;
            mouse.maxx = hi;
        } else {
            mouse.miny = lo;
            mouse.maxy = hi;
        }
        // A pointer outside the new range is pulled in at once, not at the next move.
        place(mouse.x, mouse.y);
        break;
    }
    case mouse_setshape:
        mouse.hotx = (int16_t)r.bx;
        mouse.hoty = (int16_t)r.cx;
        // The buffer is 64 bytes, 16 screen words and then 16 cursor words, low byte first. With a
        // null pointer only the hot spot changes.
        if (r.esdx)
            for (int i = 0; i < 16; ++i) {
                mouse.screenmask[i] = (uint16_t)(r.esdx[i * 2] | r.esdx[i * 2 + 1] << 8);
                mouse.cursormask[i] = (uint16_t)(r.esdx[32 + i * 2] | r.esdx[32 + i * 2 + 1] << 8);
            }
        break;
    default:
        break;
    }
}

void mouse_feed_move(int x, int y)
{
    ++pc.inputs;
    devx = x;
    devy = y;
    place(x, y);
}

void mouse_feed_button(int button, bool down)
{
    if (button < 0 || button > 2)
        return;
    ++pc.inputs;
    // Function 4, a reset or a new range may have moved the pointer since the last move; the event
    // is recorded where the device is.
    place(devx, devy);
    uint16_t bit = (uint16_t)(1u << button);
    bool was = mouse.buttons & bit;
    // A repeated down or up is input, but no new press or release.
    if (down == was)
        return;
    if (down) {
        mouse.buttons |= bit;
        ++mouse.presses[button];
        mouse.pressx[button] = mouse.x;
        mouse.pressy[button] = mouse.y;
    } else {
        mouse.buttons &= (uint16_t)~bit;
        ++mouse.releases[button];
        mouse.releasex[button] = mouse.x;
        mouse.releasey[button] = mouse.y;
    }
}

bool mouse_shown()
{
    return mouse.installed && mouse.visible >= 0;
}

void mouse_overlay_text(uint8_t* cells)
{
    if (!mouse_shown())
        return;
    int col = mouse.x / 8, row = mouse.y / 8;
    if (col < 0 || col > 79 || row < 0 || row > 24)
        return;
    // The last cell starts at 24 * 160 + 79 * 2 = 3998, so both its bytes are inside the 4000.
    uint8_t* c = cells + row * 160 + col * 2;
    uint16_t w = (uint16_t)(c[0] | c[1] << 8);
    // With the default masks an A in attribute 07h, 0741h, becomes 7041h: the same character with
    // its colours swapped.
    w = (uint16_t)((w & mouse.textscreen) ^ mouse.textcursor);
    c[0] = w & 0xFF;
    c[1] = w >> 8;
}

void mouse_overlay_vga(uint8_t* pixels)
{
    if (!mouse_shown())
        return;
    // The hot spot falls on the pointer's pixel. Parts beyond an edge are skipped below, so the
    // shape is cut there and does not wrap.
    int px = mouse.x / 2 - mouse.hotx, py = mouse.y - mouse.hoty;
    for (int row = 0; row < 16; ++row) {
        int y = py + row;
        if (y < 0 || y > 199)
            continue;
        for (int col = 0; col < 16; ++col) {
            int x = px + col;
            if (x < 0 || x > 319)
                continue;
            uint16_t bit = (uint16_t)(0x8000u >> col);
            uint8_t& p = pixels[y * 320 + x];
            uint8_t s = (mouse.screenmask[row] & bit) ? 0xFF : 0x00;
            uint8_t k = (mouse.cursormask[row] & bit) ? 0x0F : 0x00;
            // Screen bit 0 gives colour 0 or, with the cursor bit, 15; screen bit 1 keeps the
            // pixel or, with the cursor bit, flips its low four bits.
            p = (uint8_t)((p & s) ^ k);
        }
    }
}
