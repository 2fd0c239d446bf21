// The PC text screen as terminal output: code page 437 as UTF-8, attributes
// as SGR colours, only the cells that changed since the last frame.
// Pure: cells in, bytes out.
#pragma once
#include <cstdint>
#include <string>

#include "host/pc/text.h"

// What the terminal can show.
enum termcolors : uint8_t { term_16, term_256, term_24bit };

// From TERM and COLORTERM, unless QZ_COLORS ("16", "256", "24bit") says;
// nullptr for an unset variable.
termcolors termcolors_detect(const char* term, const char* colorterm, const char* qzcolors);

// Whether the program runs inside GNU screen, from TERM, STY and TMUX
// (nullptr for an unset variable): STY set, or TERM screen* outside tmux
// (whose TERM is often screen too). While a program has mouse reports on,
// screen holds a lone Esc back until the next byte comes, and it reads 24-bit
// colours as other attributes: there the program asks for neither.
bool term_inscreen(const char* term, const char* sty, const char* tmux);

// The terminal as our output left it.
struct termscreen {
    termcolors colors = term_16;
    bool painted = false;      // last holds what the terminal shows
    bool lastmono = false;
    uint8_t last[4000];
    int tx = -1, ty = -1;      // the terminal's cursor; -1 when not known
    bool penknown = false;
    textpen pen{};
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
