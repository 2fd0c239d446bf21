#include "graphics/gtext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/pc/dos.h"
#include "host/pc/graph.h"

namespace {

// Formats into buf (never beyond its gtextbuf bytes); the count formatted,
// cut to what the buffer holds.
int format(char* buf, const char* fmt, va_list ap)
{
    int n = std::vsnprintf(buf, gtextbuf, fmt, ap);
    if (n < 0) {
        buf[0] = 0;
        return 0;
    }
    return std::min(n, gtextbuf - 1);
}

// Lays text on a bar of the background colour and draws it, at (x, y) or,
// when atcp, at the current position (which then moves behind it). The fill
// state, a user pattern included, is as before afterwards.
int gwrite(const char* text, int count, bool atcp, int x, int y)
{
    if (!*text)
        return 0;
    if (atcp)
        x = getx(), y = gety();
    fillsettingstype fs;
    getfillsettings(&fs);
    char pattern[8];
    if (fs.pattern == USER_FILL)
        getfillpattern(pattern);
    setfillstyle(SOLID_FILL, getbkcolor());
    bar(x, y, x + textwidth(text), y + textheight("H"));
    if (fs.pattern == USER_FILL)
        setfillpattern(pattern, fs.color);
    else
        setfillstyle(fs.pattern, fs.color);
    if (atcp)
        outtext(text);
    else
        outtextxy(x, y, text);
    return count;
}

// The line input's cursor at the current position; the position stays.
void gcursor(bool shown)
{
    int color = getcolor();
    if (!shown)
        setcolor(getbkcolor());
    gprintfxy(getx(), gety(), "_");
    setcolor(color);
}

}  // namespace

int gprintfxy(int xloc, int yloc, const char* fmt, ...)
{
    char buf[gtextbuf];
    va_list ap;
    va_start(ap, fmt);
    int n = format(buf, fmt, ap);
    va_end(ap);
    return gwrite(buf, n, false, xloc, yloc);
}

int gprintf(const char* fmt, ...)
{
    char buf[gtextbuf];
    va_list ap;
    va_start(ap, fmt);
    int n = format(buf, fmt, ap);
    va_end(ap);
    return gwrite(buf, n, true, 0, 0);
}

int gputch(int c)
{
    char one[2] = {(char)c, 0};
    gwrite(one, 1, true, 0, 0);
    return c;
}

int ggetche()
{
    int c = getch();
    gprintf("%c", c);
    return (signed char)c;
}

char* ggets(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return nullptr;
    buffer[0] = 0;
    viewporttype vp;
    getviewsettings(&vp);
    int maxchars = (vp.right - vp.left + 1 - getx()) / textwidth("M") - 1;
    if (maxchars <= 0)
        return nullptr;
    if ((size_t)maxchars > size - 1)
        maxchars = (int)(size - 1);
    if (maxchars == 0)
        return nullptr;

    gcursor(true);
    int currloc = 0;
    for (int c; (c = getch()) != 13;) {
        if (c == 8) {
            if (currloc > 0) {
                --currloc;
                // Back over the character and the cursor behind it; a zero
                // byte took no room, so the position stays for it.
                char last[2] = {buffer[currloc], 0};
                int w = textwidth(last);
                int color = getcolor();
                setcolor(getbkcolor());
                gprintfxy(getx() - w, gety(), "%c_", buffer[currloc]);
                setcolor(color);
                moveto(getx() - w, gety());
            }
        } else if (currloc < maxchars) {
            gcursor(false);
            buffer[currloc++] = (char)c;
            gputch(c);
        } else {
            putch(7);
        }
        if (currloc < maxchars)
            gcursor(true);
    }
    gcursor(false);
    buffer[currloc] = 0;
    return buffer;
}

namespace {

int gscanline(const char* fmt, va_list ap)
{
    char buf[gtextbuf];
    if (!ggets(buf, sizeof buf))
        buf[0] = 0;
    return std::vsscanf(buf, fmt, ap);
}

}  // namespace

int gscanf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = gscanline(fmt, ap);
    va_end(ap);
    return n;
}

int gscanfxy(int xloc, int yloc, const char* fmt, ...)
{
    moveto(xloc, yloc);
    va_list ap;
    va_start(ap, fmt);
    int n = gscanline(fmt, ap);
    va_end(ap);
    moveto(xloc, yloc);
    return n;
}
