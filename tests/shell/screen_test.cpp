#include <string>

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
