/*
 * Paints the font coordinate table into the emulated text screen, then reads characters and
 * attributes back cell by cell. One test uses a fresh table, the other sets chosen entries first;
 * both paint only after the table is filled, since the checks see just what showcrds left on
 * screen.
 */
#include <string>

#include "fonteditor/crdtable.h"
#include "fonteditor/showcrds.h"
#include "host/pc/dos.h"
#include "tests/fixture.h"

using tablescreen = pcfixture;

TEST_F(tablescreen, a_fresh_table)
{
    clrscr();
    scrnprint("prompt line", 0, 0, 0x0F);
    crdfile t;
    crd_fresh(t);
    showcrds(t.crds, t.charx, t.chary);

    EXPECT_EQ(celltext(0, 0, 11), "prompt line");  // not cleared first
    for (int i = 32; i <= 126; ++i) {
        // Sixteen codes to a column, columns five cells apart: 'A' (65) gives n = 33, so column
        // 13, row 4.
        int n = i - 32, c = 3 + 5 * (n / 16), r = 3 + n % 16;
        EXPECT_EQ(cellch(c, r), i);
        EXPECT_EQ(celltext(c + 1, r, 3), "[ ]") << i;
        for (int x = c; x < c + 4; ++x)
            EXPECT_EQ(cellattr(x, r), 0x0F);
    }
    EXPECT_EQ(celltext(0, 2, 32), "    32   48   64   80   96      ");
    // stoi stops at the blank after a one-digit label; column heading plus row label gives the
    // code, 64 + 1 for 'A'.
    for (int r = 3; r <= 18; ++r)
        EXPECT_EQ(std::stoi(celltext(0, r, 2)), r - 3);
    EXPECT_EQ(celltext(0, 3, 7), "0   [ ]");  // the blank shows as an empty cell
    EXPECT_EQ(celltext(28, 17, 4), "~[ ]");
    EXPECT_EQ(celltext(28, 18, 4), "    ");  // the sixth column ends at 126
    EXPECT_EQ(rowtext(23).substr(0, 21), "Character Size 5 X 5 ");
    EXPECT_EQ(rowtext(24),
              "[Alt-L]oad [Alt-S]ave [Alt-Z]size [Alt-X][Alt-Y]use font file X/Y [PgUp] [PgDn] ");  // 79 characters
    EXPECT_EQ(cellattr(0, 24), 0x0F);
    EXPECT_EQ(cellattr(0, 23), 0x0F);
}

TEST_F(tablescreen, marks_follow_the_reader_rule)
{
    crdfile t;
    crd_fresh(t);
    t.charx = 255;
    t.chary = 0;
    struct {
        char ch;
        uint16_t x;
        uint8_t y;
        const char* mark;
    } cases[] = {{'A', 0, 0, "[X]"}, {'B', 319, 199, "[X]"}, {'C', 320, 0, "[Y]"}, {'D', 639, 9, "[Y]"},
                 {'E', 0xFFFF, 5, "[ ]"}, {'F', 0x8000, 0, "[X]"}, {'~', 400, 1, "[Y]"}};
    for (auto& c : cases)
        crd_set(t.crds, c.ch - 32, c.x, c.y);
    showcrds(t.crds, t.charx, t.chary);
    for (auto& c : cases) {
        int n = c.ch - 32;
        EXPECT_EQ(celltext(3 + 5 * (n / 16), 3 + n % 16, 4), std::string(1, c.ch) + c.mark) << c.ch;
    }
    EXPECT_EQ(celltext(8, 3, 4), "0[ ]");
    EXPECT_EQ(rowtext(23).substr(0, 23), "Character Size 255 X 0 ");
}
