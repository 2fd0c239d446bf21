/*
 * Renders ANSI art into a text screen of character and attribute pairs. ansi_render blanks the
 * screen, leaves off a trailing SAUCE record, then walks the bytes up to the first Ctrl-Z and
 * draws through a painter, which holds the cursor, the colours and the count of rows. Escape
 * sequences are parsed in that loop and carried out by painter::sequence. Rows below the screen
 * are followed but not stored, so the returned count can exceed the screen's height.
 */
#include "convert/ansiart.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t esc = 27, sub = 26;
constexpr int maxrow = 1 << 20;  // rows past the screen only count, up to here
constexpr int maxparams = 16;
constexpr size_t maxsequence = 64;  // bytes after ESC [; a longer sequence is dropped
// ANSI's colour numbers (1 red, 4 blue) to the PC's (1 blue, 4 red).
constexpr int pccolour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct painter {
    uint8_t* screen;
    int row = 0, col = 0, savedrow = 0, savedcol = 0;
    int fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false;
    // Only glyph raises this; erasing and moving the cursor don't, so blank rows after the last
    // character are not counted.
    int rows = 0;  // rows drawn on

    uint8_t attr() const
    {
        // Reverse swaps the colours but leaves bold on the foreground: bold red on black is 0x0C,
        // and with reverse added it becomes 0x48.
        int f = reverse ? bg : fg, b = reverse ? fg : bg;
        return (uint8_t)((blink ? 0x80 : 0) | b << 4 | (bold ? 8 : 0) | f);
    }
    void put(int r, int c, uint8_t ch, uint8_t a)
    {
        if (r < ansirows) {
            screen[(r * ansicols + c) * 2] = ch;
            screen[(r * ansicols + c) * 2 + 1] = a;
        }
    }
    void newline()
    {
        col = 0;
        row = std::min(row + 1, maxrow);
    }
    void glyph(uint8_t ch)
    {
        put(row, col, ch, attr());
        rows = std::max(rows, row + 1);
        // Wrapping at once keeps col below ansicols, which put needs because it checks only the
        // row.
        if (++col == ansicols)
            newline();
    }
    // Blanks in the current colours from cell (r, c0) to (r, c1), both included.
    void erase(int r, int c0, int c1)
    {
        for (int c = c0; c <= c1; ++c)
            put(r, c, ' ', attr());
    }
    void sgr(const int* p, int n)
    {
        static const int none[1] = {0};
        if (n == 0)
            p = none, n = 1;  // no parameter: 0
        for (int i = 0; i < n; ++i) {
            int v = p[i];
            if (v == 0)
                fg = 7, bg = 0, bold = blink = reverse = false;
            else if (v == 1)
                bold = true;
            else if (v == 22)
                bold = false;
            else if (v == 5 || v == 6)
                blink = true;
            else if (v == 25)
                blink = false;
            else if (v == 7)
                reverse = true;
            else if (v == 27)
                reverse = false;
            else if (v >= 30 && v <= 37)
                fg = pccolour[v - 30];
            else if (v == 39)
                fg = 7;
            else if (v >= 40 && v <= 47)
                bg = pccolour[v - 40];
            else if (v == 49)
                bg = 0;
        }
    }
    void sequence(uint8_t final, const int* p, int n)
    {
        int a = n > 0 ? p[0] : 0;
        int by = std::max(a, 1);  // a count of 0 or none moves by one
        switch (final) {
        case 'A': row = std::max(row - by, 0); break;
        case 'B': row = std::min(row + by, maxrow); break;
        case 'C': col = std::min(col + by, ansicols - 1); break;
        case 'D': col = std::max(col - by, 0); break;
        case 'H':
        case 'f':
            // Positions in the sequence count from 1 and a missing or 0 one means 1: ESC [ 5 ; 10
            // H goes to row 4, column 9.
            row = std::min(std::max(a, 1), maxrow) - 1;
            col = std::min(std::max(n > 1 ? p[1] : 1, 1), ansicols) - 1;
            break;
        case 'J':
            if (a == 2) {
                for (int r = 0; r < ansirows; ++r)
                    erase(r, 0, ansicols - 1);
                // A full clear also homes the cursor and restarts the row count, so earlier frames
                // don't add to the height.
                row = col = rows = 0;
            } else if (a == 0) {
                erase(row, col, ansicols - 1);
                for (int r = row + 1; r < ansirows; ++r)
                    erase(r, 0, ansicols - 1);
            } else if (a == 1) {
                for (int r = 0; r < row && r < ansirows; ++r)
                    erase(r, 0, ansicols - 1);
                erase(row, 0, col);
            }
            break;
        case 'K':
            if (a == 0)
                erase(row, col, ansicols - 1);
            else if (a == 1)
                erase(row, 0, col);
            else if (a == 2)
                erase(row, 0, ansicols - 1);
            break;
        case 'm': sgr(p, n); break;
        case 's': savedrow = row, savedcol = col; break;
        case 'u': row = savedrow, col = savedcol; break;
        default: break;  // modes, cursor shape, true colour: nothing on a text screen
        }
    }
};

}  // namespace

size_t ansi_withoutsauce(const uint8_t* art, size_t n)
{
    constexpr size_t sauce = 128, comment = 64;
    if (n < sauce || std::memcmp(art + n - sauce, "SAUCE00", 7) != 0)
        return n;
    size_t end = n - sauce;
    size_t lines = art[n - sauce + 104];
    // The comment block stands before the record: 2 lines make 5 + 128 = 133 bytes. It is cut only
    // when it fits and its COMNT mark is found, otherwise just the record goes.
    size_t block = 5 + lines * comment;
    if (lines > 0 && end >= block && std::memcmp(art + end - block, "COMNT", 5) == 0)
        end -= block;
    return end;
}

int ansi_render(const uint8_t* art, size_t n, uint8_t (&screen)[ansiscreensize])
{
    for (int i = 0; i < ansicols * ansirows; ++i)
        screen[2 * i] = ' ', screen[2 * i + 1] = 0x07;
    painter p{screen};
    n = ansi_withoutsauce(art, n);
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = art[i];
        if (b == sub)
            break;
        if (b == '\r')
            p.col = 0;
        else if (b == '\n')
            p.newline();
        else if (b == '\t') {
            // Column 5 goes to 8, and column 8 to 16; the cells passed over keep their content.
            p.col = (p.col / 8 + 1) * 8;
            if (p.col >= ansicols)
                p.newline();
        } else if (b != esc)
            p.glyph(b);
        else if (i + 1 < n && art[i + 1] == '[') {
            // ESC [ parameters (digits and ';', private marks ignored),
            // intermediates, then the final byte.
            int params[maxparams] = {}, count = 0;
            size_t j = i + 2;
            for (; j < n && j - (i + 2) < maxsequence; ++j) {
                uint8_t c = art[j];
                if (c >= '0' && c <= '9') {
                    if (count == 0)
                        count = 1;
                    // Parameters past the sixteenth are read but not stored, and the cap at 99999
                    // keeps a long run of digits from overflowing.
                    if (count <= maxparams)
                        params[count - 1] = std::min(params[count - 1] * 10 + (c - '0'), 99999);
                } else if (c == ';') {
                    // A leading ';' stands for an empty first parameter: ESC [ ; 5 H gives 0 and
                    // 5.
                    if (count == 0)
                        count = 1;
                    ++count;
                } else if (c >= 0x20 && c <= 0x3F)
                    continue;
                else
                    break;
            }
            // Without a final byte in this range nothing is carried out.
            if (j < n && art[j] >= 0x40 && art[j] <= 0x7E) {
                p.sequence(art[j], params, std::min(count, maxparams));
                i = j;
            } else
                i = j - 1;  // broken or cut off: dropped, the byte that broke it read as text
        }
        // A lone ESC is dropped.
    }
    // A glyph drawn on row maxrow makes rows maxrow + 1, so the count is capped here.
    return std::min(p.rows, maxrow);
}
