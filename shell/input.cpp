/*
 * Edits one line in place: s stays zero-terminated and is reprinted from its first cell after a
 * change; the cursor is moved separately, because scrnprint only writes cells.
 */
#include "shell/input.h"

#include <cstring>

#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "shell/screen.h"

unsigned char upcase(unsigned char ch)
{
    return ch >= 'a' && ch <= 'z' ? (unsigned char)(ch - 32) : ch;
}

void input(char* s, int len, int mode, uint8_t color)
{
    // Cursor positions count from 1, screen cells from 0.
    int x = wherex() - 1, y = wherey() - 1;
    scrnprint(s, x, y, color);
    int n = (int)std::strlen(s);
    gotoxy(x + 1 + n, y + 1);
    for (;;) {
        unsigned char ch = (unsigned char)getch();
        bool refused = false;
        if (mode == input_upper)
            ch = upcase(ch);
        else if (mode == input_digits)
            refused = ch < '0' || ch > '9';
        if (ch >= 32 && ch <= 127) {
            if (n < len && !refused) {
                s[n++] = (char)ch;
                s[n] = 0;
                scrnprint(s, x, y, color);
                gotoxy(wherex() + 1, wherey());
            }
        } else if (ch == 8) {
            if (n > 0) {
                // The blank is printed before the string is cut, or the erased character would
                // stay on the screen.
                s[n - 1] = ' ';
                scrnprint(s, x, y, color);
                s[--n] = 0;
                gotoxy(wherex() - 1, wherey());
            }
        } else if (ch == 13) {
            break;
        } else if (ch == 27) {
            // Esc gives an empty string; Enter keeps what was typed.
            s[0] = 0;
            break;
        }
    }
    showp();
}
