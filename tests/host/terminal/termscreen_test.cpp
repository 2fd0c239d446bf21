// The screen writer: its output read back by a real terminal emulator
// (libvterm), the bytes it sends for small changes, colours and mono.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/pc/cp437.h"
#include "host/terminal/termscreen.h"
#include "tests/host/terminal/vtscreen.h"

namespace {

// Checks the screen writer in two ways: its output goes through a terminal emulator and the cells
// that come back are compared, or the sent bytes themselves are compared where brevity matters. A
// test fills a buffer of 80x25 cells, character byte then attribute byte, and passes it to
// termscreen_frame with a termscreen that remembers the last frame, so the order of the calls
// decides what is sent. The output string is cleared where the next frame must be judged alone.
// Further tests run tables through the attribute, environment and code page functions.
struct cells {
    uint8_t b[4000];
    explicit cells(uint8_t ch = ' ', uint8_t attr = 0x07)
    {
        for (int i = 0; i < 2000; ++i) {
            b[i * 2] = ch;
            b[i * 2 + 1] = attr;
        }
    }
    // No range check: x must be 0 to 79 and y 0 to 24. Cell 23,5 is number 5 * 80 + 23 = 423, so
    // its character is byte 846 and its attribute byte 847.
    void set(int x, int y, uint8_t ch, uint8_t attr)
    {
        b[(y * 80 + x) * 2] = ch;
        b[(y * 80 + x) * 2 + 1] = attr;
    }
};

// The colours of the PC text screen.
const uint32_t vgacolours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Their nearest colours in xterm's 256-colour cube and grey ramp.
const uint8_t nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// Their ANSI colours: blue and red swap places, bright ones are 8 to 15.
const uint8_t ansi16[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The three tables give the same PC colour in the form the depth sends it: blue, 1, is 0x0000AA as
// RGB, 19 in the 256 palette and 4 in ANSI. The flag in front tells RGB from an index, so a colour
// sent in the wrong form fails even if the numbers agree.
vtcolour expected(termcolors depth, int vga)
{
    switch (depth) {
    case term_24bit: return {true, vgacolours[vga]};
    case term_256: return {false, nearest256[vga]};
    default: return {false, ansi16[vga]};
    }
}

// Every cell, colour and the cursor as the terminal shows them.
void expectshown(const vtscreen& vt, const cells& c, termcolors depth, bool mono, int cx, int cy)
{
    // Both loops stop at five bad cells, so a frame that is wrong all over does not report 2000
    // failures. The cursor is still checked afterwards.
    int bad = 0;
    for (int y = 0; y < 25 && bad < 5; ++y)
        for (int x = 0; x < 80 && bad < 5; ++x) {
            uint8_t ch = c.b[(y * 80 + x) * 2], attr = c.b[(y * 80 + x) * 2 + 1];
            vtcell got = vt.cell(x, y);
            // The expected pen comes from text_pen itself, so this proves that the pen reaches the
            // terminal, not that it is the right one. The tests of mono attributes and of the
            // bright background hold the fixed values.
            textpen p = text_pen(attr, mono);
            bool ok = got.ch == cp437_unicode[ch] && got.fg == expected(depth, p.fg) &&
                      got.bg == expected(depth, p.bg) && got.underline == p.underline;
            if (!ok) {
                ++bad;
                ADD_FAILURE() << "cell " << x << "," << y << " byte " << (int)ch << " attribute "
                              << (int)attr << ": shows U+" << std::hex << (uint32_t)got.ch << " fg "
                              << got.fg.value << " bg " << got.bg.value;
            }
        }
    int col, row;
    vt.cursor(col, row);
    EXPECT_EQ(col, cx);
    EXPECT_EQ(row, cy);
}

TEST(termscreen, frames_read_back_as_the_same_cells_colours_and_cursor)
{
    for (termcolors depth : {term_24bit, term_256, term_16})
        for (bool mono : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (mono ? " mono" : " colour"));
            // One terminal and one writer serve all frames of a depth and mode. Each frame is
            // drawn over what the last one left, so a wrong idea of the colours, cells or cursor
            // shows up in a later frame.
            vtscreen vt;
            termscreen t;
            t.colors = depth;
            std::string out;

            // Every byte in many attributes, then a desktop with a window, then
            // runs of random changes: after each frame the terminal must show it.
            cells c;
            for (int i = 0; i < 2000; ++i) {
                c.b[i * 2] = (uint8_t)i;
                // Adding i / 256 shifts the attribute each time the bytes come round again, as 256
                // * 7 alone is 0 modulo 256. Byte 1 gets attribute 7 at i = 1 and 8 at i = 257.
                c.b[i * 2 + 1] = (uint8_t)(i * 7 + i / 256);
            }
            // Each entry is a cell buffer with the cursor's column and row. The buffers are held
            // by value because r goes on changing after it is pushed.
            std::vector<std::pair<cells, std::pair<int, int>>> frames;
            frames.push_back({c, {0, 0}});
            cells desk(0xB0, 0x78);
            for (int x = 20; x <= 60; ++x)
                desk.set(x, 5, 0xCD, 0x78);
            desk.set(20, 5, 0xC9, 0x78);
            desk.set(23, 5, 0xFE, 0x7F);
            frames.push_back({desk, {14, 0}});
            // The fixed seed gives the same frames on every run, so a frame number in a failure
            // can be found again.
            std::mt19937 rng(7);
            // The changes pile up from frame to frame, starting at the desktop. A frame thus
            // differs from the one before in at most 120 cells: up to 60 rounds of one or two.
            cells r = desk;
            for (int f = 0; f < 40; ++f) {
                int n = 1 + (int)(rng() % 60);
                for (int k = 0; k < n; ++k) {
                    int x = (int)(rng() % 80), y = (int)(rng() % 25);
                    // Often the same attribute as a neighbour, so runs form.
                    uint8_t a = rng() % 3 ? 0x78 : (uint8_t)rng();
                    r.set(x, y, (uint8_t)rng(), a);
                    // At x = 79 the neighbour would be column 0 of the next row, or past the
                    // buffer on the last one.
                    if (rng() % 2 && x < 79)
                        r.set(x + 1, y, (uint8_t)rng(), a);
                }
                frames.push_back({r, {(int)(rng() % 80), (int)(rng() % 25)}});
            }
            for (size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE("frame " + std::to_string(i));
                out.clear();
                termscreen_frame(t, frames[i].first.b, mono, frames[i].second.first, frames[i].second.second, out);
                vt.feed(out);
                expectshown(vt, frames[i].first, depth, mono, frames[i].second.first, frames[i].second.second);
            }
        }
}

TEST(termscreen, repaint_after_invalidate_draws_everything_again)
{
    vtscreen vt;
    termscreen t;
    t.colors = term_24bit;
    cells c(0xB0, 0x78);
    std::string out;
    termscreen_frame(t, c.b, false, 0, 0, out);
    vt.feed(out);
    vt.feed("\x1b[2J");  // the terminal lost it (a resize, a window in between)
    // The cells are the same as before, so without this call the next frame would count as
    // unchanged and send nothing, leaving the cleared terminal blank.
    termscreen_invalidate(t);
    out.clear();
    termscreen_frame(t, c.b, false, 0, 0, out);
    vt.feed(out);
    expectshown(vt, c, term_24bit, false, 0, 0);
}

TEST(termscreen, nothing_changed_sends_nothing)
{
    termscreen t;
    cells c(0xB0, 0x78);
    std::string out;
    termscreen_frame(t, c.b, false, 10, 3, out);
    EXPECT_FALSE(out.empty());
    out.clear();
    termscreen_frame(t, c.b, false, 10, 3, out);
    EXPECT_EQ(out, "");
    // Only the row differs, from 3 to 4, so the three bytes for one line down are enough and no
    // column is sent.
    termscreen_frame(t, c.b, false, 10, 4, out);
    EXPECT_EQ(out, "\x1b[B") << "a cursor move alone";
}

TEST(termscreen, a_typed_character_sends_the_glyph_and_no_more)
{
    termscreen t;
    t.colors = term_24bit;
    cells c(' ', 0x0F);
    std::string out;
    termscreen_frame(t, c.b, false, 14, 0, out);  // the cursor waits in a field
    out.clear();
    c.set(14, 0, 'A', 0x0F);
    // Printing the glyph at column 14 moves the terminal's cursor to 15 by itself, which is where
    // the frame wants it. Neither a move nor a colour is needed.
    termscreen_frame(t, c.b, false, 15, 0, out);
    EXPECT_EQ(out, "A");

    // From elsewhere on the row: one short move first.
    termscreen_frame(t, c.b, false, 0, 0, out);
    out.clear();
    c.set(15, 0, 'B', 0x0F);
    termscreen_frame(t, c.b, false, 16, 0, out);
    // Columns count from 1 in the escape sequence, so column 15 is sent as 16. The cursor ends at
    // 16 after the B, again without a second move.
    EXPECT_EQ(out, "\x1b[16GB");

    // Two cells apart with the same colours: writing them again is shorter.
    out.clear();
    c.set(18, 0, 'C', 0x0F);
    termscreen_frame(t, c.b, false, 19, 0, out);
    // The cursor stands at 16 and the change is at 18. Two blanks take two bytes, while a move
    // right by two, ESC [ 2 C, takes four. This holds only because cells 16 and 17 are blanks in
    // the current colours.
    EXPECT_EQ(out, "  C");
}

TEST(termscreen, attribute_changes_send_only_what_differs)
{
    termscreen t;
    t.colors = term_24bit;
    cells c(0xB0, 0x78);
    std::string out;
    termscreen_frame(t, c.b, false, 0, 0, out);
    out.clear();
    // From 0x78 to 0x7F the high half stays 7 and only the foreground goes from 8 to 15, so a
    // sequence starting with 48;2 would be wasted.
    c.set(23, 5, 0xFE, 0x7F);  // bright white on the same grey
    termscreen_frame(t, c.b, false, 0, 0, out);
    EXPECT_NE(out.find("\x1b[38;2;255;255;255m"), std::string::npos) << out;
    EXPECT_EQ(out.find("48;2"), std::string::npos) << "the background did not change: " << out;
}

TEST(termscreen, bright_background_instead_of_blink)
{
    vtscreen vt;
    termscreen t;
    t.colors = term_24bit;
    cells c(' ', 0x07);
    // The high half is 12, a background of 0xFF5555, and the low half 14, a foreground of
    // 0xFFFF55. If bit 7 were taken as blink, the background would be 4, 0xAA0000.
    c.set(0, 0, 'X', 0xCE);  // yellow on bright red
    std::string out;
    termscreen_frame(t, c.b, false, 0, 1, out);
    vt.feed(out);
    EXPECT_EQ(vt.cell(0, 0).bg, (vtcolour{true, 0xFF5555}));
    EXPECT_EQ(vt.cell(0, 0).fg, (vtcolour{true, 0xFFFF55}));
}

// Mono attributes do not name colours: a pen is only 0, 7 or 15 with or without an underline. Thus
// 0x1F loses its blue background, and 0x01 becomes an underline instead of blue.
TEST(termscreen, mono_attributes)
{
    struct {
        uint8_t attr;
        textpen pen;
        const char* what;
    } table[] = {
        {0x07, {7, 0, false}, "normal"},
        {0x0F, {15, 0, false}, "bright"},
        {0x70, {0, 7, false}, "reverse"},
        {0x78, {0, 7, false}, "reverse (the desktop)"},
        {0xF0, {0, 15, false}, "reverse, bright background"},
        {0x01, {7, 0, true}, "underline"},
        {0x09, {15, 0, true}, "bright underline"},
        {0x00, {0, 0, false}, "invisible"},
        {0x88, {0, 0, false}, "invisible with the high bits"},
        {0x1F, {15, 0, false}, "a colour attribute: bright"},
    };
    for (const auto& row : table)
        EXPECT_EQ(text_pen(row.attr, true), row.pen) << row.what;
}

// The third value overrides the other two in both directions: "16" lowers a truecolor terminal and
// "24bit" raises the console. A word it does not know is ignored, so "bogus" leaves the 256
// colours that TERM gives. A null is an unset variable, and with nothing set the answer is 16
// colours.
TEST(termscreen, colour_depth_from_the_environment)
{
    struct {
        const char *term, *colorterm, *qz;
        termcolors depth;
    } table[] = {
        {"xterm-256color", "truecolor", nullptr, term_24bit},
        {"xterm-kitty", "truecolor", nullptr, term_24bit},
        {"xterm-256color", "24bit", nullptr, term_24bit},
        {"xterm-direct", nullptr, nullptr, term_24bit},
        {"xterm-256color", nullptr, nullptr, term_256},
        {"tmux-256color", nullptr, nullptr, term_256},
        {"screen", nullptr, nullptr, term_16},
        {"linux", nullptr, nullptr, term_16},
        {"xterm", nullptr, nullptr, term_16},
        {nullptr, nullptr, nullptr, term_16},
        {"xterm-256color", "truecolor", "16", term_16},
        {"linux", nullptr, "24bit", term_24bit},
        {"linux", nullptr, "256", term_256},
        {"xterm-256color", nullptr, "bogus", term_256},
    };
    for (const auto& row : table)
        EXPECT_EQ(termcolors_detect(row.term, row.colorterm, row.qz), row.depth)
            << (row.term ? row.term : "(none)") << " " << (row.colorterm ? row.colorterm : "") << " "
            << (row.qz ? row.qz : "");
}

// A filled STY settles it, even with TMUX set as well. Without it, a TERM of the screen family
// counts unless TMUX is filled, since tmux uses that name too. Empty strings count as unset for
// both variables.
TEST(termscreen, inside_gnu_screen_or_not)
{
    struct {
        const char *term, *sty, *tmux;
        bool inscreen;
    } table[] = {
        {"xterm-256color", nullptr, nullptr, false},
        {"rxvt-unicode-256color", nullptr, nullptr, false},
        {"linux", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, false},
        {"screen", nullptr, "/tmp/tmux-0/default,123,0", false},  // tmux's own TERM
        {"screen-256color", nullptr, "/tmp/tmux-0/default,123,0", false},
        {"tmux-256color", nullptr, nullptr, false},
        {"screen", "4242.pts-0.host", nullptr, true},
        {"screen.xterm-256color", "4242.pts-0.host", nullptr, true},
        {"screen", nullptr, nullptr, true},  // ssh from inside screen: STY stays behind
        {"screen.rxvt", nullptr, nullptr, true},
        {"screen", nullptr, "", true},
        {"tmux-256color", "4242.pts-0.host", "/tmp/tmux-0/default,123,0", true},  // tmux inside screen
        {"xterm", "", nullptr, false},
    };
    for (const auto& row : table)
        EXPECT_EQ(term_inscreen(row.term, row.sty, row.tmux), row.inscreen)
            << (row.term ? row.term : "(none)") << " STY=" << (row.sty ? row.sty : "(unset)")
            << " TMUX=" << (row.tmux ? row.tmux : "(unset)");
}

TEST(termscreen, too_small_message_is_centred_and_fits)
{
    for (auto [w, h] : {std::pair{60, 20}, std::pair{79, 25}, std::pair{20, 6}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The emulator takes rows before columns, the reverse of the pairs above. The size 79x25
        // is the near miss, one column short.
        vtscreen vt(h, w);
        vt.feed("leftover text of the program");
        termscreen t;
        cells c;
        std::string out;
        // A normal frame comes first, so the message replaces a screen in use. Its bytes are
        // dropped, as this terminal is too small for them.
        termscreen_frame(t, c.b, false, 0, 0, out);
        out.clear();
        termscreen_toosmall(t, w, h, out);
        vt.feed(out);
        EXPECT_FALSE(t.painted) << "the screen is painted in full when it grows";
        std::string all;
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            std::string row = vt.text(y);
            size_t a = row.find_first_not_of(' ');
            if (a == std::string::npos)
                continue;
            size_t b = row.find_last_not_of(' ');
            // Blank columns on either side, which may differ by one when the spare width is odd.
            // The offsets are bytes of UTF-8 text, so they equal columns only while the message is
            // plain ASCII.
            int left = (int)a, right = w - 1 - (int)b;
            EXPECT_LE(std::abs(left - right), 1) << "row " << y << ": '" << row << "'";
            if (first < 0)
                first = y;
            last = y;
            // The rows are joined with a space, so the searches below do not depend on which row a
            // size lands in.
            all += row.substr(a, b - a + 1) + " ";
        }
        EXPECT_NE(all.find("80x25"), std::string::npos) << all;
        EXPECT_NE(all.find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << all;
        EXPECT_EQ(all.find("leftover"), std::string::npos);
        EXPECT_LE(std::abs(first - (h - 1 - last)), 1) << "centred from top and bottom";
    }
}

// Bytes that a terminal would obey as controls, such as 0x0D and 0x1B, must come out as pictures.
// Byte 0x00 gives a space, not an empty string, and 0xFF a no-break space, distinct from 0x20.
TEST(cp437, glyphs)
{
    struct {
        uint8_t byte;
        const char* utf8;
    } table[] = {
        {0xB0, "░"}, {0xC9, "╔"}, {0xFE, "■"}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"},
        {0x7F, "⌂"}, {0xE0, "α"}, {0xFF, "\xc2\xa0"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"},
        {0xDD, "▌"}, {0xDE, "▐"}, {0xB2, "▓"}, {0x80, "Ç"}, {0xE1, "ß"}, {0x9C, "£"},
        {0x41, "A"}, {0x00, " "}, {0x0D, "♪"}, {0x1B, "←"}, {0xBA, "║"}, {0xCD, "═"},
    };
    for (const auto& row : table)
        EXPECT_STREQ(cp437_utf8(row.byte), row.utf8) << std::hex << (int)row.byte;
}

TEST(cp437, every_byte_has_its_own_glyph_and_typing_it_gives_the_byte_back)
{
    // Starts at 0x20 because byte 0x00 also shows as a space and would clash with it, and because
    // pictures of control bytes have no way back.
    for (int b = 0x20; b < 256; ++b) {
        char32_t u = cp437_unicode[b];
        EXPECT_NE(u, 0u);
        EXPECT_EQ(cp437_from_unicode(u), b) << std::hex << b;
        for (int o = 0x20; o < 256; ++o) {
            if (o != b) {
                // Ends the test at the first clash, as a doubled glyph would otherwise be reported
                // from both sides.
                ASSERT_NE(cp437_unicode[o], u) << std::hex << b << " and " << o;
            }
        }
    }
    EXPECT_EQ(cp437_from_unicode(U'\u263A'), -1) << "the smiley is a picture of a control byte";
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1) << "no euro sign";
    EXPECT_EQ(cp437_from_unicode(0x1B), -1);
}

}  // namespace
