/*
 * Checks the text-mode drawing routines by reading single cells back after each call. Coordinates
 * count from 0, column first, and a cell holds a character and an attribute. Besides the normal
 * look of windows and strings, the tests pin down the limits: colour escapes inside strings, the
 * longest string handled, the end of the screen buffer and windows too narrow for their own
 * decoration.
 */
#include <string>

#include "host/pc/dos.h"

#include "tests/fixture.h"

using screen = pcfixture;

TEST_F(screen, makewindow_main_menu_frame)
{
    makewindow(20, 5, 60, 20);
    EXPECT_EQ(cellch(20, 5), 0xC9);
    EXPECT_EQ(cellch(21, 5), 0xCD);
    EXPECT_EQ(cellch(22, 5), '[');
    EXPECT_EQ(cellch(23, 5), 0xFE);
    EXPECT_EQ(cellattr(23, 5), 0x7F);
    EXPECT_EQ(cellch(24, 5), ']');
    EXPECT_EQ(cellattr(24, 5), 0x78);
    for (int x = 25; x < 60; ++x)
        EXPECT_EQ(cellch(x, 5), 0xCD) << x;
    EXPECT_EQ(cellch(60, 5), 0xBB);
    for (int y = 6; y < 20; ++y) {
        EXPECT_EQ(cellch(20, y), 0xBA);
        EXPECT_EQ(cellch(60, y), 0xBA);
        // The 39 columns from 21 to 59 lie between the two side edges and must be blank.
        EXPECT_EQ(celltext(21, y, 39), std::string(39, ' '));
        for (int x = 20; x <= 60; ++x)
            EXPECT_EQ(cellattr(x, y), 0x78);
    }
    EXPECT_EQ(cellch(20, 20), 0xC8);
    EXPECT_EQ(cellch(60, 20), 0xBC);
    for (int x = 21; x < 60; ++x)
        EXPECT_EQ(cellch(x, 20), 0xCD);
    // Nothing outside the frame.
    EXPECT_EQ(cellch(19, 5), ' ');
    EXPECT_EQ(cellch(61, 20), ' ');
    EXPECT_EQ(cellch(20, 21), ' ');
}

TEST_F(screen, scrnprint_colour_escapes)
{
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // B would become part of the number.
    scrnprint("A\x03\x1F" "B", 10, 3, 0x78);
    EXPECT_EQ(cellch(10, 3), 'A');
    EXPECT_EQ(cellattr(10, 3), 0x78);
    EXPECT_EQ(cellch(11, 3), 'B');
    EXPECT_EQ(cellattr(11, 3), 0x1F);
    EXPECT_EQ(cellch(12, 3), ' ');

    // An escape to 0 gives black on black and the string goes on.
    const char zero[] = {'X', 3, 0, 'Y', 'Z', 0};
    // The first 0 is the colour that belongs to the escape byte 3, so it must not be taken for the
    // end of the string.
    scrnprint(zero, 0, 0, 0x0F);
    EXPECT_EQ(celltext(0, 0, 3), "XYZ");
    EXPECT_EQ(cellattr(1, 0), 0x00);
    EXPECT_EQ(cellattr(2, 0), 0x00);
}

TEST_F(screen, scrnprint_examines_at_most_255_bytes)
{
    std::string s(300, 'x');
    scrnprint(s.c_str(), 0, 5, 0x78);
    // Index 254 lands in column 14, three rows below the start: 254 = 3 * 80 + 14.
    EXPECT_EQ(cellch(254 % 80, 5 + 254 / 80), 'x');   // the 255th character
    EXPECT_EQ(cellch(255 % 80, 5 + 255 / 80), ' ');   // the 256th is never shown

    // Two escapes within the first 255 bytes: two characters fewer each.
    clrscr();
    // The limit counts escape bytes too: 2 + 100 + 2 leaves 151 of the 255 bytes for the second
    // run, so 251 characters appear, at indexes 0 to 250.
    std::string e = "\x03\x1F" + std::string(100, 'y') + "\x03\x70" + std::string(200, 'y');
    scrnprint(e.c_str(), 0, 5, 0x78);
    EXPECT_EQ(cellch(250 % 80, 5 + 250 / 80), 'y');
    EXPECT_EQ(cellch(251 % 80, 5 + 251 / 80), ' ');
    EXPECT_EQ(cellattr(99 % 80, 5 + 1), 0x1F);  // the 100th character
    EXPECT_EQ(cellattr(100 % 80, 5 + 1), 0x70);
}

TEST_F(screen, scrnprint_runs_on_into_the_next_row_but_never_past_the_buffer)
{
    scrnprint("ABCD", 78, 0, 0x0F);
    EXPECT_EQ(celltext(78, 0, 2), "AB");
    EXPECT_EQ(celltext(0, 1, 2), "CD");
    scrnprint("EFGH", 78, 24, 0x0F);
    EXPECT_EQ(celltext(78, 24, 2), "EF");
    // Offset 4000 is the first byte behind the 80 x 25 x 2 bytes of the screen.
    EXPECT_EQ(pc.color[4000], ' ');  // the rest went nowhere
}

TEST_F(screen, clearwindow_writes_every_cell_with_the_shade)
{
    clearwindow(0, 0, 79, 24);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(cellch(x, y), 0xB0);
            ASSERT_EQ(cellattr(x, y), 0x78);
        }
}

TEST_F(screen, colorprint_changes_attributes_only)
{
    scrnprint("hello", 3, 2, 0x78);
    // The arguments are first column, last column, row and attribute; both end columns are
    // included.
    colorprint(4, 6, 2, 0x1E);
    EXPECT_EQ(celltext(3, 2, 5), "hello");
    EXPECT_EQ(cellattr(3, 2), 0x78);
    EXPECT_EQ(cellattr(4, 2), 0x1E);
    EXPECT_EQ(cellattr(6, 2), 0x1E);
    EXPECT_EQ(cellattr(7, 2), 0x78);
}

TEST_F(screen, narrow_windows_keep_the_five_cells_before_the_top_corner)
{
    makewindow(10, 5, 12, 7);
    // The right edge belongs in column 12, but the top corner comes after the five fixed cells, in
    // column 15. The rows below keep the true width.
    EXPECT_EQ(celltext(10, 5, 7), "\xC9\xCD[\xFE]\xBB ");
    EXPECT_EQ(celltext(10, 6, 4), "\xBA \xBA ");
    EXPECT_EQ(celltext(10, 7, 4), "\xC8\xCD\xBC ");

    // A window of one column or less still draws its edges and nothing else.
    clrscr();
    makewindow(30, 5, 30, 6);
    EXPECT_EQ(celltext(30, 5, 7), "\xC9\xCD[\xFE]\xBB ");
    EXPECT_EQ(celltext(30, 6, 3), "\xC8\xBC ");
    // The right column is less than the left one, so no cell may be written.
    clearwindow(40, 10, 39, 10);
    EXPECT_EQ(celltext(38, 10, 4), "    ");
}
