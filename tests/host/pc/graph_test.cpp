/*
 * Checks the graphics library through its public calls and then through the raw bytes in pc.vga,
 * so a wrong offset shows up even where getpixel would hide it. Each graphtest case starts in text
 * mode with a fresh fixture, registers a driver with one of the two detectors, and lets initgraph
 * choose it. After that the tests draw, compare bytes at y * 320 + x, and leave with closegraph.
 * The frontend's begin and end counters show whether a mode switch was really attempted. The font
 * test at the end needs no fixture, because it only reads the glyph table.
 */
#include <bit>
#include <cstring>

#include "host/pc/graph.h"
#include "tests/fixture.h"

namespace {

// Shared by both detectors and reset in SetUp, so a test can tell whether initgraph ran a detector
// or used the driver number it was given.
int detectcalls;
int detect0() { ++detectcalls; return 0; }
int detectnone() { ++detectcalls; return -11; }

struct graphtest : pcfixture {
    // initgraph writes the driver and mode back through these, so a second call with the same
    // variables names the driver instead of detecting again.
    int gd = DETECT, gm = 0;
    void SetUp() override
    {
        pcfixture::SetUp();
        detectcalls = 0;
    }
    // The ASSERT only leaves this helper when it fails; the calling test still goes on.
    void entergraphics()
    {
        installuserdriver("SVGA256", detect0);
        gd = DETECT;
        initgraph(&gd, &gm, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    // Reads memory with no clipping: px(320, 0) is the same byte as px(0, 1).
    static uint8_t px(int x, int y) { return pc.vga[y * 320 + x]; }
    // Scans the whole 64K segment, not just the 64000 screen bytes, so a pixel written just below
    // the last row is counted too. Colour 0 can't be seen this way, so the tests draw in other
    // colours.
    static int countnonzero()
    {
        int n = 0;
        for (int i = 0; i < 65536; ++i)
            n += pc.vga[i] != 0;
        return n;
    }
};

}  // namespace

TEST_F(graphtest, detect_chooses_user_driver_and_writes_it_back)
{
    // The driver number belongs to the name, whatever its case; registering it again gives the
    // same number.
    int d1 = installuserdriver("SVGA256", detect0);
    EXPECT_EQ(installuserdriver("SVGA256", detect0), d1);
    EXPECT_EQ(installuserdriver("svga256", detect0), d1);
    EXPECT_NE(installuserdriver("OTHER", detectnone), d1);
    EXPECT_GT(d1, 0);

    // A mark in the top-left text cell: the blank found there after closegraph shows that the text
    // screen was cleared.
    std::memcpy(MK_FP(0xB800, 0), "X\x1f", 2);
    // Mode 7 is deliberately wrong: with DETECT the detector's answer, 0, replaces it.
    gd = DETECT, gm = 7;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(gd, d1);
    EXPECT_EQ(gm, 0);
    EXPECT_EQ(detectcalls, 1);
    EXPECT_EQ(fe.graphics_begins, 1);
    EXPECT_EQ(biosvideomode(), mode_vga256);
    EXPECT_EQ(getgraphmode(), 0);
    EXPECT_EQ(getmaxx(), 319);
    EXPECT_EQ(getmaxy(), 199);

    // The mouse services write 6 into the BIOS byte while in graphics mode.
    biosvideomode() = mode_cga_hires;
    EXPECT_EQ(getgraphmode(), 0);

    closegraph();
    EXPECT_EQ(biosvideomode(), mode_color_text);
    EXPECT_EQ(fe.graphics_ends, 1);
    EXPECT_EQ(getgraphmode(), -1);
    EXPECT_EQ(cellch(0, 0), ' ');
    // A second closegraph finds no graphics mode to leave, so the end counter stays at 1.
    closegraph();
    EXPECT_EQ(fe.graphics_ends, 1);

    // The written-back driver and mode enter the same mode again.
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getgraphmode(), 0);
    EXPECT_EQ(detectcalls, 1);
    closegraph();
}

TEST_F(graphtest, closegraph_returns_to_monochrome_text)
{
    // Restarts the frontend as monochrome, so closegraph must return to that text mode and not to
    // the colour one.
    memfront_start(fe, true);
    entergraphics();
    closegraph();
    EXPECT_EQ(biosvideomode(), mode_mono_text);
}

TEST_F(graphtest, no_display_leaves_text_mode_untouched)
{
    fe.display = false;
    installuserdriver("SVGA256", detect0);
    std::memcpy(MK_FP(0xB800, 0), "X\x1f", 2);
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    // The frontend was asked once and refused. Nothing was begun, so the closegraph below must not
    // count an end.
    EXPECT_EQ(fe.graphics_begins, 1);
    EXPECT_EQ(getgraphmode(), -1);
    EXPECT_EQ(biosvideomode(), mode_color_text);
    EXPECT_EQ(cellch(0, 0), 'X');
    closegraph();
    EXPECT_EQ(fe.graphics_ends, 0);

    // A display that appears later works with the same variables.
    fe.display = true;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getgraphmode(), 0);
    closegraph();
}

TEST_F(graphtest, detection_failures)
{
    installuserdriver("NONE", detectnone);
    initgraph(&gd, &gm, "");
    EXPECT_EQ(gd, grNotDetected);
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(fe.graphics_begins, 0);

    gd = 9;  // a classic driver: no file for it
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grFileNotFound);
    // With a driver named outright, gm is a request and is checked: mode 3 is refused before the
    // frontend is asked.
    gd = installuserdriver("SVGA256", detect0), gm = 3;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grInvalidMode);
    EXPECT_EQ(getgraphmode(), -1);
    EXPECT_EQ(fe.graphics_begins, 0);
}

TEST_F(graphtest, drawing_needs_graphics_mode)
{
    putpixel(5, 5, 9);
    bar(0, 0, 10, 10);
    outtextxy(0, 0, "H");
    EXPECT_EQ(countnonzero(), 0);
}

TEST_F(graphtest, pixels_are_clipped_to_screen_and_viewport)
{
    entergraphics();
    // One step off each edge. Unclipped, (0, 200) would land at offset 64000, still inside the
    // segment that countnonzero scans.
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, 200}, {0, -1}, {319, 200}, {-5, -5}})
        putpixel(x, y, 9);
    EXPECT_EQ(countnonzero(), 0);

    putpixel(319, 199, 9);
    putpixel(0, 1, 4);
    EXPECT_EQ(px(319, 199), 9);
    EXPECT_EQ(getpixel(319, 199), 9u);
    EXPECT_EQ(getpixel(0, 1), 4u);
    pc.vga[64000] = 7;  // beyond the screen, inside the segment
    EXPECT_EQ(getpixel(0, 200), 0u);
    EXPECT_EQ(getpixel(320, 0), 0u);  // would be pixel (0, 1) unclipped

    // Viewport-relative, clipped at its edges.
    setviewport(10, 20, 19, 29, 1);
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 10);
    EXPECT_EQ(vp.bottom, 29);
    // The viewport is 10 by 10 pixels, so (9, 9) is its last pixel, at screen (19, 29), and (10,
    // 0) is the first one outside.
    putpixel(0, 0, 5);
    putpixel(9, 9, 6);
    putpixel(10, 0, 7);
    putpixel(-1, 0, 7);
    EXPECT_EQ(px(10, 20), 5);
    EXPECT_EQ(px(19, 29), 6);
    EXPECT_EQ(px(20, 20), 0);
    EXPECT_EQ(px(9, 20), 0);
    EXPECT_EQ(getpixel(0, 0), 5u);
    EXPECT_EQ(getpixel(10, 0), 0u);

    // Clipping off lifts the limit but keeps the origin: (10, 0) still means screen (20, 20).
    setviewport(10, 20, 19, 29, 0);
    putpixel(10, 0, 7);
    EXPECT_EQ(px(20, 20), 7);
    closegraph();
}

TEST_F(graphtest, whole_screen_is_the_default_viewport)
{
    entergraphics();
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.top, 0);
    EXPECT_EQ(vp.right, 319);
    EXPECT_EQ(vp.bottom, 199);
    EXPECT_NE(vp.clip, 0);
    closegraph();
}

TEST_F(graphtest, bar_fills_inclusive_corners_clipped)
{
    entergraphics();
    setfillstyle(SOLID_FILL, 7);
    bar(2, 3, 5, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px(x, y), (x >= 2 && x <= 5 && y >= 3 && y <= 4) ? 7 : 0) << x << "," << y;
    // Both corners count: 4 columns by 2 rows.
    EXPECT_EQ(countnonzero(), 8);

    cleardevice();
    bar(0, 0, 320, 10);  // the right edge lies off the screen
    EXPECT_EQ(countnonzero(), 320 * 11);
    EXPECT_EQ(px(0, 11), 0);
    EXPECT_EQ(px(319, 10), 7);

    cleardevice();
    bar(5, 5, 2, 2);  // corners in either order
    EXPECT_EQ(countnonzero(), 16);
    closegraph();
}

TEST_F(graphtest, rectangle_draws_outline_in_drawing_colour)
{
    entergraphics();
    setcolor(15);
    // A fill colour unlike the drawing colour, so a filled inside would show.
    setfillstyle(SOLID_FILL, 3);
    rectangle(1, 1, 4, 3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            bool edge = x >= 1 && x <= 4 && y >= 1 && y <= 3 && (x == 1 || x == 4 || y == 1 || y == 3);
            EXPECT_EQ(px(x, y), edge ? 15 : 0) << x << "," << y;
        }
    // Edges beyond the screen are dropped, not moved to its border, so (319, 199) is inside the
    // outline and stays 0.
    rectangle(310, 190, 330, 210);  // right and bottom edges off the screen
    EXPECT_EQ(px(319, 190), 15);
    EXPECT_EQ(px(310, 199), 15);
    EXPECT_EQ(px(319, 199), 0);
    closegraph();
}

TEST_F(graphtest, user_pattern_bits_fill_and_background)
{
    entergraphics();
    const char pat[8] = {(char)0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    setbkcolor(3);
    setfillpattern(pat, 9);
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL);
    EXPECT_EQ(fs.color, 9);
    char got[8];
    getfillpattern(got);
    EXPECT_EQ(std::memcmp(got, pat, 8), 0);

    // The pattern is fixed to screen columns, not to the bar's left edge: starting at x 1, row 0
    // is lit at 8 and 16. Clear bits are painted in background colour 3.
    bar(1, 0, 16, 7);
    for (int y = 0; y < 8; ++y)
        for (int x = 1; x <= 16; ++x)
            EXPECT_EQ(px(x, y), (x & 7) == y ? 9 : 3) << x << "," << y;
    EXPECT_EQ(px(0, 0), 0);

    // The user pattern stays stored while another style is in force.
    setfillstyle(SOLID_FILL, 1);
    getfillpattern(got);
    EXPECT_EQ(std::memcmp(got, pat, 8), 0);
    setfillstyle(EMPTY_FILL, 1);
    bar(0, 10, 3, 10);
    EXPECT_EQ(px(0, 10), 3);
    closegraph();
}

TEST_F(graphtest, cleardevice_uses_background_and_homes_position)
{
    entergraphics();
    putpixel(100, 100, 5);
    moveto(30, 40);
    cleardevice();
    EXPECT_EQ(countnonzero(), 0);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    closegraph();
}

TEST_F(graphtest, text_draws_font_glyphs_in_drawing_colour)
{
    entergraphics();
    // A nonzero ground shows that the clear bits of a glyph leave the screen as it was.
    std::memset(pc.vga, 0x33, 64000);
    setcolor(14);
    outtextxy(10, 20, "AH");
    for (int c = 0; c < 2; ++c) {
        const uint8_t* glyph = graphfont8x8 + (c ? 'H' : 'A') * 8;
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b)
                EXPECT_EQ(px(10 + c * 8 + b, 20 + r), (glyph[r] & (0x80 >> b)) ? 14 : 0x33);
    }
    EXPECT_EQ(px(26, 20), 0x33);
    EXPECT_EQ(getx(), 0);  // outtextxy leaves the position

    moveto(5, 6);
    outtext("abc");
    EXPECT_EQ(getx(), 5 + 24);
    EXPECT_EQ(gety(), 6);
    EXPECT_EQ(textwidth("abc"), 24);
    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textheight("H"), 8);

    // Off the right edge, a glyph is cut, never wrapped to the next row.
    cleardevice();
    // Only the left four columns fit; the others would wrap to x 0 to 3 of the next row.
    outtextxy(316, 0, "H");
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px(x, y), 0);
    closegraph();
}

// The embedded font is a plain ASCII 8x8 font with its header stripped:
// shapes that only hold at the right glyph offsets.
TEST(graphfont, ascii_glyph_shapes)
{
    // The cast keeps a char above 127 from becoming a negative index.
    auto row = [](char c, int r) { return graphfont8x8[(uint8_t)c * 8 + r]; };
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(row(' ', r), 0);
        // Lit in the last row only, so a table shifted by even one byte fails here.
        EXPECT_EQ(row('_', r) != 0, r == 7) << r;
    }
    int minusrows = 0;
    for (int r = 0; r < 8; ++r)
        minusrows += row('-', r) != 0;
    EXPECT_EQ(minusrows, 1);
    // 'H': two uprights joined by a full crossbar, the last row blank.
    uint8_t upright = row('H', 0);
    EXPECT_EQ(std::popcount(upright), 4);
    int crossbars = 0;
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(row('H', r) & upright, upright);
        crossbars += std::popcount(row('H', r)) > 4;
    }
    EXPECT_EQ(crossbars, 1);
    EXPECT_EQ(row('H', 7), 0);
    for (int c = 33; c < 127; ++c) {
        int bits = 0;
        for (int r = 0; r < 8; ++r)
            bits += std::popcount(row((char)c, r));
        EXPECT_GT(bits, 0) << c;
    }
}
