/*
 * Writes and reads text through the graphics text functions and compares the resulting video
 * memory, pixel by pixel, with the 8x8 font. The fixture brings up the 320-pixel mode on the
 * memory frontend before each test, and the shared checks look at absolute screen positions. Tests
 * that read a line queue their keys first, since the read takes them from the frontend's script
 * while it waits. Besides pixels they check what a call leaves behind: the current position, the
 * fill settings and the bell count.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/gtext.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "tests/fixture.h"

namespace {

// With DETECT, initgraph takes its mode number from this callback, so the tests run in mode 0.
int detect0() { return 0; }

struct gtexttest : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        int gd = DETECT, gm = 0;
        installuserdriver("SVGA256", detect0);
        initgraph(&gd, &gm, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override
    {
        // Graphics mode ends before the base fixture takes the machine down, the reverse of the
        // order in SetUp.
        closegraph();
        pcfixture::TearDown();
    }
    // Ignores the viewport and checks no range: (16, 8) is byte 8 * 320 + 16 = 2576.
    static uint8_t px(int x, int y) { return pc.vga[y * 320 + x]; }
    // The glyph of c at (x, y): its set pixels in fg, the others in bg.
    static bool glyphat(int x, int y, uint8_t c, int fg, int bg)
    {
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                // The high bit is the leftmost pixel. Each character has 8 rows of one byte, so
                // row 2 of 'A' (65) is font byte 522.
                bool set = graphfont8x8[c * 8 + r] & (0x80 >> b);
                if (px(x + b, y + r) != (set ? fg : bg))
                    return false;
            }
        return true;
    }
    static bool cursorat(int x, int y, int fg, int bg) { return glyphat(x, y, '_', fg, bg); }
    // Both corners belong to the area, so a single row has y0 equal to y1.
    static bool blank(int x0, int y0, int x1, int y1, int bg)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px(x, y) != bg)
                    return false;
        return true;
    }
};

}  // namespace

TEST_F(gtexttest, gprintfxy_lays_text_on_background_bar_and_keeps_position)
{
    // A colour that neither text nor bar uses, so any pixel still 22h was not touched.
    std::memset(pc.vga, 0x22, 64000);
    setcolor(15);
    setbkcolor(1);
    moveto(3, 4);
    EXPECT_EQ(gprintfxy(16, 8, "A%d", 7), 2);
    EXPECT_EQ(getx(), 3);
    EXPECT_EQ(gety(), 4);
    EXPECT_TRUE(glyphat(16, 8, 'A', 15, 1));
    EXPECT_TRUE(glyphat(24, 8, '7', 15, 1));
    // The bar reaches one pixel past the text's width and height.
    EXPECT_TRUE(blank(16, 16, 32, 16, 1));
    EXPECT_TRUE(blank(32, 8, 32, 16, 1));
    // Two characters from x 16 end at 31 and the bar at 32, so 33 is the first untouched column.
    // The other three checks do the same below, left and above.
    EXPECT_EQ(px(33, 8), 0x22);
    EXPECT_EQ(px(16, 17), 0x22);
    EXPECT_EQ(px(15, 8), 0x22);
    EXPECT_EQ(px(16, 7), 0x22);
}

TEST_F(gtexttest, gprintf_moves_behind_the_text)
{
    setcolor(15);
    moveto(10, 20);
    EXPECT_EQ(gprintf("AB"), 2);
    EXPECT_EQ(getx(), 10 + 2 * textwidth("M"));
    EXPECT_EQ(gety(), 20);
    EXPECT_TRUE(glyphat(10, 20, 'A', 15, 0));
    EXPECT_TRUE(glyphat(18, 20, 'B', 15, 0));
}

TEST_F(gtexttest, empty_text_draws_nothing_and_keeps_fill_state)
{
    std::memset(pc.vga, 0x22, 64000);
    setfillstyle(HATCH_FILL, 5);
    moveto(10, 20);
    EXPECT_EQ(gprintf("%s", ""), 0);
    // A bar reaching one pixel past a width of 0 would still colour a column at x 0, so the blank
    // check also proves that no bar is drawn.
    EXPECT_EQ(gprintfxy(0, 0, "%s", ""), 0);
    EXPECT_EQ(getx(), 10);
    EXPECT_TRUE(blank(0, 0, 319, 199, 0x22));
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, HATCH_FILL);
    EXPECT_EQ(fs.color, 5);
}

TEST_F(gtexttest, fill_state_is_restored_after_a_write)
{
    // Even rows set the left four pixels, odd rows the right four, so a lost or shifted pattern
    // shows in the bar drawn below.
    const char pat[8] = {(char)0xF0, 0x0F, (char)0xF0, 0x0F, (char)0xF0, 0x0F, (char)0xF0, 0x0F};
    setbkcolor(2);
    setfillpattern(pat, 9);
    gprintfxy(0, 0, "X");
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL);
    EXPECT_EQ(fs.color, 9);
    char got[8];
    getfillpattern(got);
    EXPECT_EQ(std::memcmp(got, pat, 8), 0);
    bar(0, 100, 7, 101);  // the user pattern draws again
    // Pattern rows follow the screen's y: 100 % 8 is 4, an F0h row, so x 0 has the fill colour and
    // x 4 the background. Row 101 is the opposite.
    EXPECT_EQ(px(0, 100), 9);
    EXPECT_EQ(px(4, 100), 2);
    EXPECT_EQ(px(0, 101), 2);
    EXPECT_EQ(px(4, 101), 9);

    // A predefined style is set by another call than a user pattern, so its restoring is checked
    // separately.
    setfillstyle(LINE_FILL, 4);
    moveto(0, 50);
    gprintf("%d", 12);
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, LINE_FILL);
    EXPECT_EQ(fs.color, 4);
}

TEST_F(gtexttest, gputch_shows_percent_sign)
{
    setcolor(12);
    moveto(40, 40);
    // A percent sign passed on as a format would not come out as itself.
    EXPECT_EQ(gputch('%'), '%');
    EXPECT_TRUE(glyphat(40, 40, '%', 12, 0));
    EXPECT_EQ(getx(), 48);
}

TEST_F(gtexttest, formatted_text_is_cut_to_the_buffer)
{
    std::string longtext(300, 'x');
    moveto(0, 0);
    // One byte of the buffer is kept for the closing zero. The position moves by the characters
    // kept, not by the 300 given.
    EXPECT_EQ(gprintf("%s", longtext.c_str()), gtextbuf - 1);
    EXPECT_EQ(getx(), (gtextbuf - 1) * 8);
}

TEST_F(gtexttest, ggets_edits_with_backspace)
{
    setcolor(15);
    moveto(8, 30);
    fe.keys("ab").key(key_backspace).keys("c").key(key_enter);
    char line[gtextbuf];
    EXPECT_EQ(ggets(line, sizeof line), line);
    EXPECT_STREQ(line, "ac");
    // Two characters remain after the backspace: 8 + 2 * 8 = 24.
    EXPECT_EQ(getx(), 24);
    EXPECT_TRUE(glyphat(8, 30, 'a', 15, 0));
    EXPECT_TRUE(glyphat(16, 30, 'c', 15, 0));
    EXPECT_TRUE(blank(24, 30, 40, 38, 0));  // the cursor is gone
}

TEST_F(gtexttest, ggets_full_line_rings_bell_and_hides_cursor)
{
    setcolor(15);
    int x0 = 320 - 6 * 8;  // room for 6 characters: 5 and the cursor
    moveto(x0, 0);
    char line[gtextbuf];
    // The then steps run between keys while ggets is still waiting, so they see the screen in the
    // middle of the edit.
    fe.keys("abcd")
        .then([&] { EXPECT_TRUE(cursorat(x0 + 32, 0, 15, 0)); })
        .keys("e")
        .then([&] {
            EXPECT_TRUE(glyphat(x0 + 32, 0, 'e', 15, 0));
            // The fifth character ends at x0 + 39. The last cell stays empty, and the bell is
            // silent until a key is refused.
            EXPECT_TRUE(blank(x0 + 40, 0, 319, 7, 0));
            EXPECT_EQ(pc.bells, 0);
        })
        .keys("f")
        .then([&] {
            EXPECT_EQ(pc.bells, 1);
            EXPECT_TRUE(blank(x0 + 40, 0, 319, 7, 0));
        })
        .key(key_enter);
    EXPECT_EQ(ggets(line, sizeof line), line);
    EXPECT_STREQ(line, "abcde");
    EXPECT_EQ(pc.bells, 1);
}

TEST_F(gtexttest, ggets_room_is_measured_in_the_viewport)
{
    // 48 pixels from x 0 of the viewport to its right edge: 5 characters and
    // the cursor.
    setviewport(100, 10, 147, 199, 1);
    moveto(0, 0);
    char line[gtextbuf];
    fe.keys("abcdefg").key(key_enter);
    EXPECT_EQ(ggets(line, sizeof line), line);
    EXPECT_STREQ(line, "abcde");
    // The keys f and g are refused, one bell each.
    EXPECT_EQ(pc.bells, 2);
    // The glyph is looked for at (100, 10), because px takes screen coordinates and the text began
    // at 0, 0 of the viewport.
    EXPECT_TRUE(glyphat(100, 10, 'a', getcolor(), 0));

    moveto(48 - 8, 0);  // room for the cursor only
    EXPECT_EQ(ggets(line, sizeof line), nullptr);
}

TEST_F(gtexttest, ggets_limits_to_the_callers_buffer)
{
    moveto(0, 0);
    // Three characters and the closing zero. Here the buffer sets the limit, not the screen width,
    // and d rings the bell.
    char line[4];
    fe.keys("abcd").key(key_enter);
    EXPECT_EQ(ggets(line, sizeof line), line);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(pc.bells, 1);
}

TEST_F(gtexttest, ggets_stores_control_bytes_and_scan_codes)
{
    setcolor(15);
    moveto(0, 60);
    fe.key(key_esc).key(key_tab).key(key_f1).key(key_enter);
    char line[gtextbuf];
    ASSERT_EQ(ggets(line, sizeof line), line);
    EXPECT_EQ(line[0], 27);
    EXPECT_EQ(line[1], 9);
    // A function key is stored as two bytes, zero and then its scan code, so the line has to be
    // checked byte by byte: a string compare would stop at this zero.
    EXPECT_EQ(line[2], 0);
    EXPECT_EQ(line[3], key_f1 >> 8);  // the scan code as a character
    EXPECT_EQ(line[4], 0);
    EXPECT_TRUE(glyphat(0, 60, 27, 15, 0));
    EXPECT_TRUE(glyphat(8, 60, 9, 15, 0));
    EXPECT_TRUE(glyphat(16, 60, key_f1 >> 8, 15, 0));  // the zero byte took no room
    EXPECT_EQ(getx(), 24);
}

TEST_F(gtexttest, backspace_over_zero_byte_keeps_position)
{
    moveto(0, 0);
    // The first backspace removes the scan code and steps back to 8, the second removes the zero
    // byte and must not step. Otherwise b would land on a and the position would end at 8.
    fe.keys("a").key(key_f1).key(key_backspace).key(key_backspace).keys("b").key(key_enter);
    char line[gtextbuf];
    ASSERT_EQ(ggets(line, sizeof line), line);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(getx(), 16);
}

TEST_F(gtexttest, no_room_gives_null_and_scan_end_of_input)
{
    moveto(320 - 8, 0);
    // The old content shows that the buffer is emptied even when nothing can be read. No keys are
    // queued, so both calls must return without waiting for one.
    char line[gtextbuf] = "old";
    EXPECT_EQ(ggets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "");
    int v = 5;
    EXPECT_EQ(gscanf("%d", &v), EOF);
    EXPECT_EQ(v, 5);
}

TEST_F(gtexttest, gscanfxy_reads_at_point_and_returns_there)
{
    moveto(1, 2);
    int a = 0, b = 0;
    fe.keys("12 34").key(key_enter);
    EXPECT_EQ(gscanfxy(40, 50, "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // gscanfxy ends at its own point, neither behind the typed text nor at the earlier 1, 2.
    EXPECT_EQ(getx(), 40);
    EXPECT_EQ(gety(), 50);
    EXPECT_TRUE(glyphat(40, 50, '1', getcolor(), 0));

    fe.keys("x7").key(key_enter);
    moveto(0, 100);
    // A failed conversion still uses up the line: the position moves behind both typed characters,
    // to 16.
    EXPECT_EQ(gscanf("%d", &a), 0);
    EXPECT_EQ(getx(), 16);
}

TEST_F(gtexttest, ggetche_echoes_and_returns_signed_byte)
{
    setcolor(15);
    moveto(0, 0);
    // The low byte of a key word is the character, the high byte the scan code.
    fe.key(0x3082).key(key_f1).keys("q");
    // 82h is 130, and as a signed byte 130 - 256 = -126.
    EXPECT_EQ(ggetche(), -126);  // 82h
    EXPECT_TRUE(glyphat(0, 0, 0x82, 15, 0));
    EXPECT_EQ(getx(), 8);
    EXPECT_EQ(ggetche(), 0);  // draws nothing, stays
    EXPECT_EQ(getx(), 8);
    // The second half of the same F1: the scan code comes from the next call, before the q is
    // read, and is drawn like a character.
    EXPECT_EQ(ggetche(), key_f1 >> 8);
    EXPECT_EQ(ggetche(), 'q');
    EXPECT_EQ(getx(), 24);
}
