// A small BGI-style graphics library over the emulated VGA: the 320x200 mode
// with 256 colours, one byte a pixel in segment A000h at y * 320 + x.
#pragma once
#include <cstdint>

enum { DETECT = 0 };
enum {
    grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3, grInvalidDriver = -4,
    grInvalidMode = -10, grError = -11
};
enum fill_patterns {
    EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL, LTBKSLASH_FILL,
    HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL, USER_FILL
};

struct fillsettingstype {
    int pattern;
    int color;
};
struct viewporttype {
    int left, top, right, bottom;
    int clip;
};

// Drivers and modes. User drivers are numbered from 11 on (the numbers below
// belong to the classic built-in drivers, which this library has no files
// for). The program's detect routine answers the mode to use, or a negative
// number when its hardware is absent; mode 0 of a user driver is 320x200x256.
constexpr int first_user_driver = 11;
int installuserdriver(const char* name, int (*detect)());
// Enters graphics mode. Driver 0 (DETECT) asks the installed detect routines
// in the order they were installed. The chosen driver and mode are written
// back; when no routine answers, *graphdriver gets grNotDetected. When the
// frontend can't show graphics, the mode is not entered and graphresult()
// gives grNotDetected.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // the last error, reset to grOk by reading it
void closegraph();  // back to the text mode the PC started in
int getgraphmode();  // -1 outside graphics mode
bool graph_active();  // graphics mode entered and not left (the BIOS byte may say otherwise)
int getmaxx();
int getmaxy();
int getmaxcolor();
void graphdefaults();
// Power on: no drivers installed, text mode, the defaults in force.
void graph_poweron();

// Colours and fills. The background colour is the pixel value that clears the
// screen and that a fill pattern's 0 bits draw (0 by default).
void setcolor(int color);
int getcolor();
void setbkcolor(int color);
int getbkcolor();
void setfillstyle(int pattern, int color);
void getfillsettings(fillsettingstype* fs);
// The user pattern (style 12): 8 rows, bit 7 the leftmost pixel, aligned to
// the screen's 8x8 grid.
void setfillpattern(const char* upattern, int color);
void getfillpattern(char* upattern);  // 8 bytes

// Drawing, in viewport coordinates. Pixels outside the viewport (with clip on)
// or the screen are not drawn; a read there gives 0. Drawing calls do nothing
// outside graphics mode.
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* vp);
void cleardevice();  // the whole screen to the background colour; position 0, 0
void clearviewport();
unsigned getpixel(int x, int y);
void putpixel(int x, int y, int color);
void bar(int left, int top, int right, int bottom);        // filled, corners included
void rectangle(int left, int top, int right, int bottom);  // outline in the drawing colour
void line(int x1, int y1, int x2, int y2);

// Text in the default 8x8 font, drawn in the drawing colour, top-left at the
// point; the pixels between the strokes are left as they were.
void outtextxy(int x, int y, const char* text);
void outtext(const char* text);  // at the current position, which moves past the text
int textheight(const char* text);
int textwidth(const char* text);
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();

// The default font: 256 glyphs of 8 rows, one byte a row, bit 7 leftmost.
// Taken from a console font of Debian's console-data at build time.
extern const uint8_t graphfont8x8[256 * 8];
