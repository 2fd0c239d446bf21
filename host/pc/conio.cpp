/*
 * Text console calls over the shared pc state: the cursor, the 80x25 text page and a queue of
 * 16-bit key words. Keys are taken from the queue, and getch splits a key without a character over
 * two calls by parking its scan code in getch_pending, where -1 means none.
 */
#include <algorithm>
#include <cstring>

#include "host/pc/dos.h"
#include "host/pc/pc.h"

void clrscr()
{
    uint8_t* t = activetext();
    for (int i = 0; i < 2000; ++i) {
        t[i * 2] = ' ';
        t[i * 2 + 1] = pc.normalattr & 0x7F;
    }
    pc.curx = pc.cury = 1;
}

void gotoxy(int x, int y)
{
    if (x < 1 || x > 80 || y < 1 || y > 25)
        return;  // the console ignores a place off the screen
    pc.curx = x;
    pc.cury = y;
}

int wherex() { return pc.curx; }
int wherey() { return pc.cury; }

int kbhit()
{
    if (pc.getch_pending >= 0 || !pc.keys.empty())
        return 1;
    // The host is polled only when nothing waits already.
    host_poll(host_keypoll_ms);
    return pc.getch_pending >= 0 || !pc.keys.empty();
}

uint16_t bios_readkey()
{
    // Checked again after each wait, which may end without a key.
    while (pc.keys.empty())
        host_wait(host_forever);
    uint16_t k = pc.keys.front();
    pc.keys.pop_front();
    return k;
}

bool bios_takechar(uint8_t ch)
{
    auto k = std::find_if(pc.keys.begin(), pc.keys.end(), [ch](uint16_t w) { return (w & 0xFF) == ch; });
    if (k == pc.keys.end())
        return false;
    pc.keys.erase(k);
    return true;
}

void bios_flushkeys()
{
    pc.keys.clear();
    pc.getch_pending = -1;
}

int getch()
{
    if (pc.getch_pending >= 0) {
        int s = pc.getch_pending;
        pc.getch_pending = -1;
        return s;
    }
    uint16_t k = bios_readkey();
    uint8_t ch = k & 0xFF, scan = k >> 8;
    // A key without a character, the cursor block's E0h included, reads as 0
    // and then its scan code.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        // Key word 4800h returns 0 now and 48h on the next call.
        pc.getch_pending = scan;
        return 0;
    }
    return ch;
}

void putch(int c)
{
    if (c == 7)
        ++pc.bells;
}
