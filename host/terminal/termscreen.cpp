/*
 * Turns an 80x25 screen of character and attribute bytes into the escape sequences that bring a
 * terminal up to date. The termscreen remembers the cells last sent, the cursor position and the
 * pen, and each frame is compared with that memory. For a cell that differs, the cursor is moved,
 * the pen set and the character written, in that order, and the memory is updated as the bytes are
 * appended. So the output must reach the terminal complete and in order, or else
 * termscreen_invalidate has to come before the next frame.
 */
#include "host/terminal/termscreen.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/pc/cp437.h"

namespace {

constexpr int cols = 80, rows = 25;

bool contains(const char* s, const char* what) { return s && std::strstr(s, what); }

// The colour of the xterm 256-colour cube and grey ramp (16 to 255) nearest
// to a VGA colour; the first 16 follow the terminal's theme and are avoided.
uint8_t nearest256(uint32_t rgb)
{
    // Cube levels are 0, 95, 135, 175, 215 and 255. For 0xAA0000 the nearest red level is 175
    // (step 3), which gives entry 16 + 36 * 3 = 124.
    auto comp = [](int n) { return n == 0 ? 0 : 55 + 40 * n; };
    int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    int best = 16;
    long bestd = -1;
    for (int i = 16; i < 256; ++i) {
        int cr, cg, cb;
        if (i < 232) {
            cr = comp((i - 16) / 36);
            cg = comp((i - 16) / 6 % 6);
            cb = comp((i - 16) % 6);
        } else {
            cr = cg = cb = 8 + 10 * (i - 232);
        }
        long d = (long)(r - cr) * (r - cr) + (long)(g - cg) * (g - cg) + (long)(b - cb) * (b - cb);
        // Strictly less, so on a tie the lower index stays.
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = i;
        }
    }
    return (uint8_t)best;
}

// VGA colour order is blue, green, red from bit 0; ANSI's is red, green, blue.
int ansiof(int vga) { return (vga & 2) | (vga & 1) << 2 | (vga & 4) >> 2; }

void addnum(std::string& out, int n) { out += std::to_string(n); }

void colourparams(std::string& out, termcolors c, int vga, bool bg)
{
    if (c == term_24bit) {
        uint32_t rgb = text_rgb[vga];
        out += bg ? "48;2;" : "38;2;";
        addnum(out, (int)(rgb >> 16));
        out += ';';
        addnum(out, (int)(rgb >> 8 & 0xFF));
        out += ';';
        addnum(out, (int)(rgb & 0xFF));
    } else if (c == term_256) {
        static const std::array<uint8_t, 16> table = [] {
            std::array<uint8_t, 16> t{};
            for (int i = 0; i < 16; ++i)
                t[i] = nearest256(text_rgb[i]);
            return t;
        }();
        out += bg ? "48;5;" : "38;5;";
        addnum(out, table[vga]);
    } else {
        // Colours 8 to 15 use the bright ranges. Foreground 12 gives 90 + ansiof(4) = 91,
        // background 1 gives 40 + ansiof(1) = 44.
        addnum(out, (vga < 8 ? (bg ? 40 : 30) : (bg ? 100 : 90)) + ansiof(vga & 7));
    }
}

// Sends only the attributes that differ from the pen in force. With an unknown pen it starts from
// a reset (0) and states both colours, and underline only when on, since the reset has cleared it.
void setpen(termscreen& t, const textpen& p, std::string& out)
{
    if (t.penknown && t.pen == p)
        return;
    std::string s = "\x1b[";
    bool all = !t.penknown;
    auto sep = [&] {
        // The two bytes already there are the Esc and the bracket, so the first parameter gets no
        // semicolon.
        if (s.size() > 2)
            s += ';';
    };
    if (all)
        s += '0';
    if (all ? p.underline : p.underline != t.pen.underline) {
        sep();
        s += p.underline ? "4" : "24";
    }
    if (all || p.fg != t.pen.fg) {
        sep();
        colourparams(s, t.colors, p.fg, false);
    }
    if (all || p.bg != t.pen.bg) {
        sep();
        colourparams(s, t.colors, p.bg, true);
    }
    s += 'm';
    out += s;
    t.pen = p;
    t.penknown = true;
}

// A count or column of 1 is the default of these sequences and is left out to save a byte.
std::string csi(int n, char fin)
{
    std::string s = "\x1b[";
    if (n != 1)
        addnum(s, n);
    s += fin;
    return s;
}

// Put the terminal's cursor on (col, row) by the shortest way: absolute,
// along the row, to the next row, or by writing the cells in between again
// when they have the current pen.
void moveto(termscreen& t, int col, int row, const uint8_t* cells, bool mono, std::string& out)
{
    if (t.tx == col && t.ty == row)
        return;
    // The absolute move works from any state, so it is the candidate to beat. Trailing parameters
    // equal to 1 are dropped: the top left corner is just Esc [ H.
    std::string best = "\x1b[";
    if (row != 0 || col != 0) {
        addnum(best, row + 1);
        if (col != 0) {
            best += ';';
            addnum(best, col + 1);
        }
    }
    best += 'H';
    auto consider = [&](std::string s) {
        if (s.size() < best.size())
            best = std::move(s);
    };
    if (t.ty == row && t.tx >= 0) {
        consider(col == 0 ? std::string("\r") : csi(col + 1, 'G'));
        if (col > t.tx) {
            consider(csi(col - t.tx, 'C'));
            // An absolute move takes at most eight bytes (Esc [25;80H), so writing more than eight
            // cells again could not be shorter. One cell to the right costs one byte for an ASCII
            // character against three for Esc [C.
            if (t.penknown && col - t.tx <= 8) {
                std::string again;
                for (int x = t.tx; x < col; ++x) {
                    const uint8_t* c = cells + (row * cols + x) * 2;
                    // The cells passed over already show this frame's content, because frames are
                    // painted left to right and top to bottom. Writing them again changes nothing
                    // as long as the pen matches; one mismatch gives the idea up.
                    if (!(text_pen(c[1], mono) == t.pen)) {
                        again.clear();
                        break;
                    }
                    again += cp437_utf8(c[0]);
                }
                if (!again.empty())
                    consider(again);
            }
        } else if (col < t.tx) {
            consider(csi(t.tx - col, 'D'));
        }
    } else if (t.ty >= 0 && t.tx == col) {
        // Also not reached with tx at -1, after a write in the last column: then only the absolute
        // move is left.
        consider(row > t.ty ? csi(row - t.ty, 'B') : csi(t.ty - row, 'A'));
    } else if (t.ty >= 0 && t.tx >= 0 && row == t.ty + 1 && col == 0) {
        consider("\r\n");
    }
    out += best;
    t.tx = col;
    t.ty = row;
}

}  // namespace

termcolors termcolors_detect(const char* term, const char* colorterm, const char* qzcolors)
{
    // An unrecognised value is ignored and detection goes on as if it were unset.
    if (qzcolors) {
        std::string_view q = qzcolors;
        if (q == "24bit" || q == "truecolor")
            return term_24bit;
        if (q == "256")
            return term_256;
        if (q == "16")
            return term_16;
    }
    if (contains(colorterm, "truecolor") || contains(colorterm, "24bit") || contains(term, "direct"))
        return term_24bit;
    if (contains(term, "256color"))
        return term_256;
    return term_16;
}

bool term_inscreen(const char* term, const char* sty, const char* tmux)
{
    if (sty && *sty)
        return true;
    // Only the prefix is compared, so screen-256color counts too. An empty STY or TMUX is treated
    // like an unset one.
    return term && std::strncmp(term, "screen", 6) == 0 && !(tmux && *tmux);
}

// Writes nothing itself. The cells in last stay but are not consulted while painted is false.
void termscreen_invalidate(termscreen& t)
{
    t.painted = false;
    t.penknown = false;
    t.tx = t.ty = -1;
    t.cursorshown = false;
}

void termscreen_frame(termscreen& t, const uint8_t* cells, bool mono, int cx, int cy, std::string& out)
{
    // A change of mono repaints everything, because the same attribute byte then gives another pen
    // and comparing bytes would miss it.
    const bool full = !t.painted || mono != t.lastmono;
    if (full) {
        // The reset comes first because many terminals fill the erased cells with the current
        // background colour.
        out += "\x1b[0m\x1b[2J";
        t.penknown = false;
        t.tx = t.ty = -1;
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            int i = (row * cols + col) * 2;
            if (!full && cells[i] == t.last[i] && cells[i + 1] == t.last[i + 1])
                continue;
            moveto(t, col, row, cells, mono, out);
            setpen(t, text_pen(cells[i + 1], mono), out);
            out += cp437_utf8(cells[i]);
            // Some wrap at once, some wait for the next character. With tx at -1 the next move is
            // absolute and doesn't depend on it.
            t.tx = col + 1 < cols ? col + 1 : -1;  // at the right edge the terminals differ
        }
    std::memcpy(t.last, cells, sizeof t.last);
    t.painted = true;
    t.lastmono = mono;
    if (cx >= 0 && cx < cols && cy >= 0 && cy < rows) {
        moveto(t, cx, cy, cells, mono, out);
        // The show sequence is sent once, then not again until an invalidate, which keeps an
        // unchanged frame empty.
        if (!t.cursorshown) {
            out += "\x1b[?25h";
            t.cursorshown = true;
        }
    }
}

void termscreen_toosmall(termscreen& t, int tcols, int trows, std::string& out)
{
    // Also clears cursorshown, so the next frame that places the cursor undoes the hiding at the
    // end of this function.
    termscreen_invalidate(t);
    std::string size = std::to_string(tcols) + "x" + std::to_string(trows);
    std::string text = "qz needs a terminal of at least 80x25 characters; this one is " + size +
                       ". Make it larger to go on.";
    // Words wrapped to the width.
    std::vector<std::string> lines;
    std::string line, word;
    // At least 1, or the loop that cuts long words would never shorten them.
    int width = tcols > 0 ? tcols : 1;
    auto flushword = [&] {
        // A word wider than the screen is cut into full lines: at width 5, "characters;" becomes
        // "chara", "cters" and the rest ";".
        while ((int)word.size() > width) {
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty())
            return;
        if (!line.empty() && (int)(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flushword();
        else
            word += c;
    }
    flushword();
    if (!line.empty())
        lines.push_back(line);

    out += "\x1b[0m\x1b[2J";
    // With 24 rows and 2 lines top is 11, so the text starts on the terminal's row 12. Lines that
    // don't fit below are left out.
    int top = trows > (int)lines.size() ? (trows - (int)lines.size()) / 2 : 0;
    for (size_t i = 0; i < lines.size() && (int)(top + i) < (trows > 0 ? trows : 1); ++i) {
        // Never negative, since no line is wider than width.
        int left = (width - (int)lines[i].size()) / 2;
        out += "\x1b[";
        addnum(out, top + (int)i + 1);
        out += ';';
        addnum(out, left + 1);
        out += 'H';
        out += lines[i];
    }
    out += "\x1b[?25l";
}
