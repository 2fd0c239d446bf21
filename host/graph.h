// A small BGI-style graphics library over the emulated VGA: the 320x200 mode
// with 256 colours, one byte a pixel in segment A000h.
#pragma once
#include <cstdint>

enum { DETECT = 0 };
enum { grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3 };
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

// Drivers and modes. The one user driver is "SVGA256"; its mode 0 is 320x200x256.
int installuserdriver(const char* name, int (*detect)());
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();
void closegraph();
int getgraphmode();  // -1 outside graphics mode
int getmaxx();
int getmaxy();

// Colours and fills.
void setcolor(int color);
int getcolor();
void setbkcolor(int color);
int getbkcolor();
void setfillstyle(int pattern, int color);
void getfillsettings(fillsettingstype* fs);
void setfillpattern(const char* upattern, int color);
void getfillpattern(char* upattern);  // 8 bytes

// Drawing. Pixels outside the viewport are not drawn; a read there gives 0.
void cleardevice();
unsigned getpixel(int x, int y);
void putpixel(int x, int y, int color);
void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void getviewsettings(viewporttype* vp);

// Text in the default 8x8 font.
void outtextxy(int x, int y, const char* text);
void outtext(const char* text);
int textheight(const char* text);
int textwidth(const char* text);
void moveto(int x, int y);
int getx();
int gety();
