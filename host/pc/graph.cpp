// The BGI-style graphics library over the emulated VGA. One mode exists:
// 320x200 with 256 colours, the frame buffer of segment A000h as mode 13h
// lays it out, so that pixels written here and pixels written straight into
// the frame buffer are the same pixels.
#include "host/pc/graph.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/pc/frontend.h"
#include "host/pc/pc.h"

namespace {

constexpr int scrw = 320, scrh = 200;
constexpr int maxdrivers = 10;

struct userdriver {
    char name[9];
    int (*detect)();
};

// Everything the library remembers between calls except the pixels, which stay in the PC's frame
// buffer. The viewport edges are inclusive screen coordinates, while cpx and cpy count from the
// viewport's top left corner.
struct graphstate {
    userdriver drivers[maxdrivers];
    int ndrivers;
    bool active;
    int mode;
    int result;
    int color, bkcolor;
    int fillstyle, fillcolor;
    uint8_t userpattern[8];
    viewporttype vp;
    int cpx, cpy;
};

graphstate gs;

// The fill styles 0 to 11; 12 is the user pattern.
const uint8_t fillpatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty: background only
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaved
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

uint8_t* frame() { return pc.vga; }

// Ignores case and looks at eight characters at most, to match the truncation in
// installuserdriver: longer names that differ only from the ninth character on count as the same
// driver.
bool samename(const char* a, const char* b)
{
    for (int i = 0; i < 8; ++i, ++a, ++b) {
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b))
            return false;
        if (!*a)
            return true;
    }
    return true;
}

// The clip rectangle in screen coordinates: the viewport when clipping is
// on, always within the screen.
void cliprect(int& x0, int& y0, int& x1, int& y1)
{
    if (gs.vp.clip) {
        x0 = gs.vp.left, y0 = gs.vp.top, x1 = gs.vp.right, y1 = gs.vp.bottom;
    } else {
        // With clipping off the screen still bounds the drawing, so the offset plot computes stays
        // within 0 to 63999.
        x0 = 0, y0 = 0, x1 = scrw - 1, y1 = scrh - 1;
    }
}

// One pixel in screen coordinates, clipped.
void plot(int ax, int ay, int color)
{
    int x0, y0, x1, y1;
    cliprect(x0, y0, x1, y1);
    if (ax < x0 || ax > x1 || ay < y0 || ay > y1)
        return;
    frame()[ay * scrw + ax] = (uint8_t)color;
}

const uint8_t* currentpattern()
{
    // The table index stays within 0 to 11 because setfillstyle refuses styles outside EMPTY_FILL
    // to USER_FILL, and USER_FILL itself is answered from gs.userpattern.
    return gs.fillstyle == USER_FILL ? gs.userpattern : fillpatterns[gs.fillstyle];
}

// Fill a rectangle given in screen coordinates with the fill style; the
// pattern is aligned to the screen, its 0 bits in the background colour.
void fillrect(int ax0, int ay0, int ax1, int ay1)
{
    int x0, y0, x1, y1;
    cliprect(x0, y0, x1, y1);
    // Clipping once here lets the loops store without a test per pixel. For a rectangle wholly
    // outside, a start passes its end and nothing is drawn.
    ax0 = std::max(ax0, x0), ay0 = std::max(ay0, y0);
    ax1 = std::min(ax1, x1), ay1 = std::min(ay1, y1);
    const uint8_t* pat = currentpattern();
    for (int y = ay0; y <= ay1; ++y) {
        uint8_t* row = frame() + y * scrw;
        uint8_t bits = pat[y & 7];
        // Bit 7 is the leftmost pixel of the pattern: at x = 10, x & 7 is 2 and the mask is 0x20,
        // the third pixel.
        for (int x = ax0; x <= ax1; ++x)
            row[x] = (uint8_t)((bits & (0x80 >> (x & 7))) ? gs.fillcolor : gs.bkcolor);
    }
}

// Each byte up to the terminator is drawn as a glyph, so a newline neither moves down nor returns
// to the left, and long text does not wrap. Going through plot cuts glyphs at the clip edge pixel
// by pixel.
void drawtext(int x, int y, const char* text)
{
    int ax = gs.vp.left + x, ay = gs.vp.top + y;
    for (const char* p = text; *p; ++p, ax += 8) {
        // The cast keeps characters from 80h up from giving a negative index where char is signed.
        // 'A' (65) starts at byte 520 of the font.
        const uint8_t* glyph = graphfont8x8 + (uint8_t)*p * 8;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyph[r] & (0x80 >> c))
                    plot(ax + c, ay + r, gs.color);
    }
}

}  // namespace

void graph_poweron()
{
    // Zeroing forgets the drivers and marks graphics as inactive, without telling the frontend or
    // changing the video mode. The defaults that aren't zero have to be set after it.
    gs = graphstate{};
    graphdefaults();
}

int installuserdriver(const char* name, int (*detect)())
{
    // A missing name is reported by the return value alone; unlike a full table, it leaves
    // graphresult() unchanged.
    if (!name || !*name)
        return grInvalidDriver;
    for (int i = 0; i < gs.ndrivers; ++i)
        if (samename(gs.drivers[i].name, name)) {
            // Installing a known name again swaps its detect routine and keeps its number, so
            // numbers already handed out stay valid.
            gs.drivers[i].detect = detect;
            return first_user_driver + i;
        }
    if (gs.ndrivers == maxdrivers) {
        gs.result = grError;
        return grError;
    }
    userdriver& d = gs.drivers[gs.ndrivers];
    // strncpy writes no terminator when the name has eight characters or more, so the ninth byte
    // is set separately.
    std::strncpy(d.name, name, 8);
    d.name[8] = 0;
    d.detect = detect;
    // The count before the increment gives the number: the first driver is 11, the tenth 20.
    return first_user_driver + gs.ndrivers++;
}

void initgraph(int* graphdriver, int* graphmode, const char*)
{
    int driver = *graphdriver, mode = *graphmode;
    if (driver == DETECT) {
        driver = grNotDetected;
        // driver stays negative until a routine answers 0 or more, which ends the search, so later
        // routines are not called. An entry without a routine counts as absent.
        for (int i = 0; i < gs.ndrivers && driver < 0; ++i) {
            int m = gs.drivers[i].detect ? gs.drivers[i].detect() : -1;
            if (m >= 0)
                driver = first_user_driver + i, mode = m;
        }
        if (driver < 0) {
            *graphdriver = gs.result = grNotDetected;
            return;
        }
    } else if (driver < first_user_driver || driver >= first_user_driver + gs.ndrivers) {
        // The classic drivers would be loaded from .BGI files; none is here.
        gs.result = (driver > 0 && driver < first_user_driver) ? grFileNotFound : grInvalidDriver;
        *graphdriver = gs.result;
        return;
    }
    // A detect routine that answers 2, for example, also ends here: the search doesn't resume, and
    // the caller's driver and mode variables keep their values.
    if (mode != 0) {
        gs.result = grInvalidMode;
        return;
    }
    *graphdriver = driver;
    *graphmode = mode;
    // The frontend is asked before the video mode changes, so a refusal leaves the PC's mode
    // alone. When graphics is already active it isn't asked again, which keeps one graphics_begin
    // to one graphics_end. Having no frontend attached is no error.
    if (!gs.active && pc.fe && !pc.fe->graphics_begin()) {
        gs.result = grNotDetected;
        return;
    }
    int10_setmode(mode_vga256);
    gs.active = true;
    gs.mode = mode;
    // Colours, fill, viewport and position set before initgraph are lost here.
    graphdefaults();
    gs.result = grOk;
}

int graphresult()
{
    int r = gs.result;
    gs.result = grOk;
    return r;
}

void closegraph()
{
    // Keeps a second call from setting the text mode again or sending the frontend an unmatched
    // graphics_end. The installed drivers survive closing.
    if (!gs.active)
        return;
    gs.active = false;
    int10_setmode(pc.textmode);
    if (pc.fe)
        pc.fe->graphics_end();
}

// gs.mode keeps its old value after closegraph, hence the test of gs.active.
int getgraphmode() { return gs.active ? gs.mode : -1; }

bool graph_active() { return gs.active; }
int getmaxx() { return scrw - 1; }
int getmaxy() { return scrh - 1; }
int getmaxcolor() { return 255; }

// Resets settings only: the pixels, the drivers and the stored result are untouched, so initgraph
// can call it before it sets its own result.
void graphdefaults()
{
    gs.vp = viewporttype{0, 0, scrw - 1, scrh - 1, 1};
    gs.cpx = gs.cpy = 0;
    gs.color = getmaxcolor();
    gs.bkcolor = 0;
    gs.fillstyle = SOLID_FILL;
    gs.fillcolor = getmaxcolor();
    std::memset(gs.userpattern, 0xFF, sizeof gs.userpattern);
}

// A pixel is one byte, so just the low eight bits are kept: 256 becomes 0.
void setcolor(int color) { gs.color = color & 0xFF; }
int getcolor() { return gs.color; }
void setbkcolor(int color) { gs.bkcolor = color & 0xFF; }
int getbkcolor() { return gs.bkcolor; }

void setfillstyle(int pattern, int color)
{
    if (pattern < EMPTY_FILL || pattern > USER_FILL) {
        gs.result = grError;
        return;
    }
    gs.fillstyle = pattern;
    gs.fillcolor = color & 0xFF;
}

void getfillsettings(fillsettingstype* fs)
{
    fs->pattern = gs.fillstyle;
    fs->color = gs.fillcolor;
}

void setfillpattern(const char* upattern, int color)
{
    // Copies exactly eight bytes, zeros included; upattern needs no terminator but must have all
    // eight.
    std::memcpy(gs.userpattern, upattern, sizeof gs.userpattern);
    gs.fillstyle = USER_FILL;
    gs.fillcolor = color & 0xFF;
}

void getfillpattern(char* upattern) { std::memcpy(upattern, gs.userpattern, sizeof gs.userpattern); }

void setviewport(int left, int top, int right, int bottom, int clip)
{
    // A refused viewport leaves the old one and the position in force. cliprect and clearviewport
    // rely on this check to stay inside the frame buffer. A viewport one pixel wide or high is
    // accepted.
    if (left < 0 || top < 0 || right >= scrw || bottom >= scrh || left > right || top > bottom) {
        gs.result = grError;
        return;
    }
    gs.vp = viewporttype{left, top, right, bottom, clip};
    gs.cpx = gs.cpy = 0;
}

void getviewsettings(viewporttype* vp) { *vp = gs.vp; }

void cleardevice()
{
    if (!gs.active)
        return;
    std::memset(frame(), gs.bkcolor, scrw * scrh);
    gs.cpx = gs.cpy = 0;
}

void clearviewport()
{
    if (!gs.active)
        return;
    // The rows are cleared separately because the viewport may be narrower than the screen. The
    // clip flag plays no part here.
    for (int y = gs.vp.top; y <= gs.vp.bottom; ++y)
        std::memset(frame() + y * scrw + gs.vp.left, gs.bkcolor, gs.vp.right - gs.vp.left + 1);
    gs.cpx = gs.cpy = 0;
}

unsigned getpixel(int x, int y)
{
    if (!gs.active)
        return 0;
    int ax = gs.vp.left + x, ay = gs.vp.top + y;
    int x0, y0, x1, y1;
    cliprect(x0, y0, x1, y1);
    // A pixel that can't be read looks the same as one of colour 0.
    if (ax < x0 || ax > x1 || ay < y0 || ay > y1)
        return 0;
    return frame()[ay * scrw + ax];
}

void putpixel(int x, int y, int color)
{
    if (gs.active)
        plot(gs.vp.left + x, gs.vp.top + y, color);
}

void bar(int left, int top, int right, int bottom)
{
    if (!gs.active)
        return;
    // fillrect's loops run upwards only, so corners given in reverse would otherwise draw nothing.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    fillrect(gs.vp.left + left, gs.vp.top + top, gs.vp.left + right, gs.vp.top + bottom);
}

void line(int x1, int y1, int x2, int y2)
{
    if (!gs.active)
        return;
    // Bresenham, both end points drawn.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // dy is held negative, and both tests use the same e2, so one pass may step in both
    // directions. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1),
    // (3,1). Equal end points give one pixel.
    int err = dx + dy;
    for (;;) {
        plot(gs.vp.left + x1, gs.vp.top + y1, gs.color);
        if (x1 == x2 && y1 == y2)
            break;
        int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x1 += sx;
        if (e2 <= dx)
            err += dx, y1 += sy;
    }
}

void rectangle(int left, int top, int right, int bottom)
{
    // Adjoining sides share their corners, which are drawn twice; plot stores the colour plainly,
    // so this doesn't show.
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void outtextxy(int x, int y, const char* text)
{
    if (gs.active && text)
        drawtext(x, y, text);
}

void outtext(const char* text)
{
    if (!gs.active || !text)
        return;
    drawtext(gs.cpx, gs.cpy, text);
    // The position moves by the full width even if part of the text was clipped; the row stays the
    // same.
    gs.cpx += textwidth(text);
}

int textheight(const char* text) { return text ? 8 : 0; }
int textwidth(const char* text) { return text ? 8 * (int)std::strlen(text) : 0; }

void moveto(int x, int y)
{
    // There is no range check: a position outside the viewport is kept, and later text is clipped
    // as it is drawn.
    gs.cpx = x;
    gs.cpy = y;
}

void moverel(int dx, int dy)
{
    gs.cpx += dx;
    gs.cpy += dy;
}

int getx() { return gs.cpx; }
int gety() { return gs.cpy; }
