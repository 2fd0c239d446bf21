// A terminal for tests: libvterm reads our output back as cells, colours and
// the cursor, as a real terminal would show them.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>

#include "host/pc/cp437.h"

// Wraps a libvterm terminal so that a test can feed it bytes and read back what is shown. Cells
// are decoded afresh from the emulator on each call, so a read reflects everything fed so far.
struct vtcolour {
    bool rgb;
    uint32_t value;  // 0xRRGGBB, or the palette index
    bool operator==(const vtcolour&) const = default;
};

struct vtcell {
    char32_t ch;
    vtcolour fg, bg;
    bool underline;
};

struct vtscreen {
    VTerm* vt;
    VTermScreen* screen;
    int rows, cols;

    vtscreen(int r = 25, int c = 80) : rows(r), cols(c)
    {
        vt = vterm_new(rows, cols);
        // Without this the emulator would not join the bytes of a multi-byte glyph into one
        // character.
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~vtscreen() { vterm_free(vt); }
    // A copy would free the same terminal twice.
    vtscreen(const vtscreen&) = delete;
    vtscreen& operator=(const vtscreen&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    static vtcolour colour(const VTermColor& c)
    {
        // Kept as an index, not turned into RGB, so tests can tell which form was sent.
        if (VTERM_COLOR_IS_INDEXED(&c))
            return {false, c.indexed.idx};
        return {true, (uint32_t)c.rgb.red << 16 | (uint32_t)c.rgb.green << 8 | c.rgb.blue};
    }

    vtcell cell(int col, int row) const
    {
        VTermScreenCell c;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
        // An erased cell holds no character and reads as a blank.
        return {c.chars[0] ? (char32_t)c.chars[0] : U' ', colour(c.fg), colour(c.bg), c.attrs.underline != 0};
    }

    // The row as UTF-8 text.
    std::string text(int row) const
    {
        std::string s;
        for (int x = 0; x < cols; ++x) {
            // Four bytes hold the longest UTF-8 character; the returned length says how many to
            // append.
            char b[4];
            s.append(b, utf8_encode(cell(x, row).ch, b));
        }
        return s;
    }

    void cursor(int& col, int& row) const
    {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
        col = p.col;
        row = p.row;
    }
};
