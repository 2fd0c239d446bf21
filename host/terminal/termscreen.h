// The PC text screen as terminal output: code page 437 as UTF-8, attributes
// as SGR colours, only the cells that changed since the last frame.
// Pure: cells in, bytes out.
#pragma once
#include <cstdint>
#include <string>

// What the terminal can show.
enum termcolors : uint8_t { term_16, term_256, term_24bit };

// From TERM and COLORTERM, unless QZ_COLORS ("16", "256", "24bit") says;
// nullptr for an unset variable.
termcolors termcolors_detect(const char* term, const char* colorterm, const char* qzcolors);

// VGA text colours 0 to 15 as 0xRRGGBB.
extern const uint32_t vga_rgb[16];

// How a cell's attribute looks: foreground and background as VGA colours.
struct termpen {
    uint8_t fg, bg;
    bool underline;
    bool operator==(const termpen&) const = default;
};
// Colour: low nibble foreground, high nibble background (bit 7 a bright
// background, not blink). Mono (mode 7): normal, bright, reverse, underline
// and invisible, in the greys of the palette.
termpen termpen_of(uint8_t attr, bool mono);

// The terminal as our output left it.
struct termscreen {
    termcolors colors = term_16;
    bool painted = false;      // last holds what the terminal shows
    bool lastmono = false;
    uint8_t last[4000];
    int tx = -1, ty = -1;      // the terminal's cursor; -1 when not known
    bool penknown = false;
    termpen pen{};
    bool cursorshown = false;  // the terminal's cursor is known to be visible
};

// Append the bytes that make the terminal show cells (80x25, character then
// attribute) with the cursor at column cx, row cy (from 0). Nothing when
// nothing changed.
void termscreen_frame(termscreen& t, const uint8_t* cells, bool mono, int cx, int cy, std::string& out);

// Forget what the terminal shows: the next frame clears it and paints every cell.
void termscreen_invalidate(termscreen& t);

// The message shown while the terminal is smaller than 80x25: cleared,
// lines centred in cols x rows. Invalidates t.
void termscreen_toosmall(termscreen& t, int cols, int rows, std::string& out);
