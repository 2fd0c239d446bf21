// The mouse driver behind INT 33h, functions 0 to 9 (int33fn).
// Positions are in driver units: x 0 to 639 and y 0 to 199 on every screen
// the system uses; in text modes both move in steps of 8 (one cell), in the
// 320x200 mode x counts half pixels.
#pragma once
#include <cstdint>

// The functions of INT 33h (AX).
enum int33fn : uint16_t {
    mouse_reset = 0,      // reset the driver: AX FFFFh and BX 2 buttons when installed
    mouse_show = 1,       // show the pointer (the counter up to 0)
    mouse_hide = 2,       // hide it (the counter down)
    mouse_getstate = 3,   // BX buttons, CX x, DX y
    mouse_setpos = 4,     // move the pointer to CX, DX
    mouse_presses = 5,    // presses of button BX since the last call, and where the last was
    mouse_releases = 6,   // releases likewise
    mouse_xrange = 7,     // CX to DX
    mouse_yrange = 8,     // CX to DX
    mouse_setshape = 9,   // graphics pointer: hot spot BX, CX, masks at ES:DX
};

struct mouseregs {
    uint16_t ax, bx, cx, dx;
    const uint8_t* esdx;  // ES:DX, the mask buffer of function 9
};

void int33(mouseregs& r);

struct mousedriver {
    bool installed;         // a driver and a mouse are there
    int visible;            // show/hide counter; the pointer shows at 0
    int x, y;               // pointer position, inside the ranges
    int minx, maxx, miny, maxy;
    uint16_t buttons;       // bit 0 left, bit 1 right, bit 2 middle
    uint16_t presses[3], releases[3];
    int pressx[3], pressy[3], releasex[3], releasey[3];
    uint16_t screenmask[16], cursormask[16];  // graphics pointer
    int hotx, hoty;
    uint16_t textscreen, textcursor;          // text pointer: cell AND screen, XOR cursor
    uint32_t calls[16];                       // INT 33h calls by function, for tests
};

extern mousedriver mouse;

// Power on (pc_poweron): installed or not; everything else as after function 0.
void mouse_poweron(bool installed);

// From a frontend: the device moved to a point given in the units of a
// 640x200 screen (text cell col, row is col*8, row*8; pixel px, py of the
// 320x200 mode is px*2, py), or a button went down or up.
void mouse_feed_move(int x, int y);
void mouse_feed_button(int button, bool down);

// What the pointer changes on screen, for frontends. They draw it over a copy
// of the picture, never into the program's memory.
bool mouse_shown();
void mouse_overlay_text(uint8_t* cells);     // 4000 bytes, character and attribute
void mouse_overlay_vga(uint8_t* pixels);     // 64000 bytes, mode 13h
