// ANSI art to the 80 x 25 screen block.
#include "convert/ansiart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct screen {
    uint8_t b[ansiscreensize];
    int rows;
    uint8_t ch(int r, int c) const { return b[(r * 80 + c) * 2]; }
    uint8_t attr(int r, int c) const { return b[(r * 80 + c) * 2 + 1]; }
};

screen render(const std::string& art)
{
    screen s;
    s.rows = ansi_render(reinterpret_cast<const uint8_t*>(art.data()), art.size(), s.b);
    return s;
}

}  // namespace

TEST(ansiart, colours_and_attributes)
{
    struct {
        const char* art;
        uint8_t attr;
    } cases[] = {
        {"x", 0x07},
        {"\x1b[31mx", 0x04},           // ANSI red is the PC's 4
        {"\x1b[34;43mx", 0x61},        // blue on brown
        {"\x1b[1;32mx", 0x0A},         // bold: the bright colour
        {"\x1b[32;1mx", 0x0A},         // in either order
        {"\x1b[5;44mx", 0x97},         // blink: bit 7
        {"\x1b[1;5;7;31;46mx", 0xCB},  // reverse: red on cyan becomes cyan on red, bold and blink stay
        {"\x1b[1;31m\x1b[0mx", 0x07},  // reset
        {"\x1b[1;31m\x1b[mx", 0x07},   // no parameter is 0
        {"\x1b[1;5;31m\x1b[22;25mx", 0x04},
        {"\x1b[33;45m\x1b[39;49mx", 0x07},
    };
    for (auto& c : cases) {
        screen s = render(c.art);
        EXPECT_EQ(s.ch(0, 0), 'x') << c.art + 1;
        EXPECT_EQ(s.attr(0, 0), c.attr) << c.art + 1;
    }
}

TEST(ansiart, cursor_and_lines)
{
    struct {
        const char* what;
        std::string art;
        int row, col;  // where the x lands
    } cases[] = {
        {"CR LF", "ab\r\nx", 1, 0},
        {"LF alone", "ab\nx", 1, 0},
        {"CR alone", "abc\rx", 0, 0},
        {"a tab", "ab\tx", 0, 8},
        {"position", "\x1b[5;10Hx", 4, 9},
        {"position f, no column", "\x1b[3fx", 2, 0},
        {"position 0;0", "\x1b[0;0Hx", 0, 0},
        {"up, clamped", "\r\n\r\n\x1b[5Ax", 0, 0},
        {"down", "\x1b[3Bx", 3, 0},
        {"forward, clamped", "\x1b[200Cx", 0, 79},
        {"back", "abcd\x1b[2Dx", 0, 2},
        {"save and restore", "\x1b[3;4H\x1b[s\x1b[10;10H\x1b[ux", 2, 3},
        {"line of 81", std::string(80, '-') + "x", 1, 0},
        {"80 then CR LF: a blank row", std::string(80, '-') + "\r\nx", 2, 0},
        {"a private mode", "\x1b[?7hx", 0, 0},
        {"a lone ESC", "\x1bx", 0, 0},
    };
    for (auto& c : cases) {
        screen s = render(c.art);
        EXPECT_EQ(s.ch(c.row, c.col), 'x') << c.what;
    }
}

TEST(ansiart, erasing)
{
    screen s = render("abcdef\x1b[1;3H\x1b[K\r\n123\x1b[44m\x1b[1K");
    EXPECT_EQ(s.ch(0, 1), 'b');
    EXPECT_EQ(s.ch(0, 2), ' ');
    EXPECT_EQ(s.ch(1, 0), ' ');
    EXPECT_EQ(s.attr(1, 0), 0x17);  // erased in the current colours
    EXPECT_EQ(s.ch(1, 4), ' ');
    s = render("abc\x1b[44m\x1b[2Jx");
    EXPECT_EQ(s.ch(0, 0), 'x');
    EXPECT_EQ(s.ch(0, 1), ' ');
    EXPECT_EQ(s.attr(0, 1), 0x17);
    EXPECT_EQ(s.rows, 1);
}

TEST(ansiart, end_sauce_and_rows)
{
    std::string sauce(128, ' ');
    sauce.replace(0, 7, "SAUCE00");
    // A Ctrl-Z ends the art; a SAUCE record without one is not drawn either.
    screen s = render("ab\x1a" "cd" + sauce);
    EXPECT_EQ(s.ch(0, 2), ' ');
    s = render("ab" + sauce);
    EXPECT_EQ(s.ch(0, 2), ' ');
    EXPECT_EQ(s.rows, 1);
    std::string comment = "COMNT" + std::string(64, 'c');
    std::string withcomment = sauce;
    withcomment[104] = 1;
    s = render("ab" + comment + withcomment);
    EXPECT_EQ(s.ch(0, 2), ' ');

    std::string tall;
    for (int r = 0; r < 40; ++r)
        tall += std::string(1, (char)('A' + r % 26)) + "\r\n";
    s = render(tall);
    EXPECT_EQ(s.rows, 40);
    EXPECT_EQ(s.ch(24, 0), 'Y');  // the first 25 rows are kept
    EXPECT_EQ(render("").rows, 0);
    // Far cursor moves count rows without storing them.
    s = render("\x1b[99999Bx\x1b[99999;1Hy");
    EXPECT_EQ(s.rows, 100000);
}

TEST(ansiart, broken_sequences_stay_inside_the_screen)
{
    // A sequence without its final byte, an overlong one, parameters past
    // the count that is kept: no crash, the text after them still lands.
    std::string overlong = "\x1b[" + std::string(100, '1') + "mx";
    std::string manyparams = "\x1b[";
    for (int i = 0; i < 40; ++i)
        manyparams += "1;";
    manyparams += "31mx";
    for (const std::string& art : {std::string("\x1b[12"), overlong, manyparams, std::string("\x1b[\nx")}) {
        screen s = render(art);
        bool found = false;
        for (int i = 0; i < 2000; ++i)
            found = found || s.b[2 * i] == 'x';
        EXPECT_TRUE(found || art == "\x1b[12") << art.size();
    }
}
