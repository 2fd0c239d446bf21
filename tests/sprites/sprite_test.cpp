#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/gtext.h"
#include "host/pc/graph.h"
#include "sprites/sprite.h"
#include "tests/sprites/spritefixture.h"

using bytes = std::vector<uint8_t>;

TEST(sizeimage, pixels_and_twelve)
{
    struct { int x2, y2, x3, y3; unsigned want; } cases[] = {
        {0, 0, 9, 4, 62},
        {0, 0, 0, 0, 13},
        {5, 7, 5, 7, 13},
        {10, 20, 19, 21, 32},
        {0, 0, 255, 255, 12},  // 65548 kept in 16 bits
        {0, 0, 320, 204, 281},
        {-32768, -32768, 32767, 32767, 12},  // spans of 65536: no overflow on the way
        {5, 5, 0, 0, 28},
    };
    for (auto c : cases)
        EXPECT_EQ(sizeimage(c.x2, c.y2, c.x3, c.y3), c.want) << c.x2 << "," << c.y2 << "," << c.x3 << "," << c.y3;
}

TEST_F(spritetest, spriteread_loads_single_file_and_shows_it_framed)
{
    bytes rec = record(3, 2, 5, 5, 7, 0x1234);
    writefile("SPR.0", rec);
    setcolor(15);
    ASSERT_EQ(spriteread(1), 1);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(sprite.xoff, 5);
    EXPECT_EQ(sprite.yoff, 7);
    EXPECT_EQ(sprite.rank, 0x1234);
    EXPECT_EQ(bytes(sprite.bitmap, sprite.bitmap + 8), bytes(rec.begin(), rec.begin() + 8));

    // The frame from (xoff, yoff + 15) to (xoff + w + 1, yoff + h + 16), the
    // bitmap inside it at (xoff + 1, yoff + 16).
    for (int y = 20; y < 28; ++y)
        for (int x = 3; x < 12; ++x) {
            bool inside = x >= 6 && x <= 8 && y >= 23 && y <= 24;
            bool frame = !inside && x >= 5 && x <= 9 && y >= 22 && y <= 25;
            int want = inside ? rec[2 + (y - 23) * 3 + (x - 6)] : frame ? 15 : 0;
            EXPECT_EQ(px(x, y), want) << x << "," << y;
        }
}

TEST_F(spritetest, spritesave2_writes_the_record_and_spriteread_gets_it_back)
{
    setsprite(4, 3, 9, 1, 2, 0xBEEF);
    saved = 0;
    ASSERT_EQ(spritesave2(3), 1);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(readfile("SPR.2"), record(4, 3, 9, 1, 2, 0xBEEF));

    setsprite(1, 1, 0, 0, 0, 0);
    ASSERT_EQ(spritesave2(1), 1);
    EXPECT_EQ(readfile("SPR.0").size(), 7u);  // the 1 x 1 record

    ASSERT_EQ(spriteread(3), 1);
    EXPECT_EQ(sprite.rank, 0xBEEF);
    EXPECT_EQ(sprite.bitmap[0], 3);
    EXPECT_EQ(sprite.bitmap[1], 2);
}

TEST_F(spritetest, spriteread_failures_keep_the_sprite)
{
    setsprite(2, 2, 1, 3, 4, 5);
    uint8_t* before = sprite.bitmap;
    EXPECT_EQ(spriteread(1), 0);  // no file
    bytes shortrec = record(3, 2, 1, 0, 0, 0);
    shortrec.resize(shortrec.size() - 1);
    writefile("SPR.0", shortrec);
    EXPECT_EQ(spriteread(1), 0);
    writefile("SPR.1", bytes{4});
    EXPECT_EQ(spriteread(2), 0);
    EXPECT_EQ(sprite.bitmap, before);
    EXPECT_EQ(sprite.xoff, 3);
    EXPECT_EQ(MYFARCORELEFT(), farheapsize - (4 + 12));  // nothing leaked

    std::strcpy(datfile, ".DAT");  // no base name
    writefile(".0", record(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(spriteread(1), 0);
    EXPECT_EQ(spritesave2(1), 0);
}

TEST_F(spritetest, spriteread_reuses_the_room_of_the_old_bitmap)
{
    // Far memory for one 20 x 20 bitmap, not two: the old one is released
    // before the new one is allocated.
    farheapsize = sizeimage(0, 0, 19, 19) + 50;
    setsprite(20, 20, 1, 0, 0, 0);
    writefile("SPR.0", record(20, 20, 7, 1, 2, 3));
    ASSERT_EQ(spriteread(1), 1);
    EXPECT_EQ(sprite.bitmap[2], 7);
    EXPECT_EQ(sprite.rank, 3);
    EXPECT_EQ(MYFARCORELEFT(), 50u);
}

TEST_F(spritetest, spriteread_takes_the_largest_bitmap)
{
    bytes rec = record(256, 256, 3, 1, 2, 3);
    writefile("SPR.0", rec);
    ASSERT_EQ(spriteread(1), 1);
    EXPECT_EQ(bytes(sprite.bitmap, sprite.bitmap + 65538), bytes(rec.begin(), rec.begin() + 65538));
    EXPECT_EQ(sprite.rank, 3);
}

TEST_F(spritetest, len_counts_up_to_first_missing_number)
{
    EXPECT_EQ(len(), 0);
    for (const char* name : {"SPR.0", "spr.1", "SPR.3"})
        writefile(name, record(1, 1, 0, 0, 0, 0));
    EXPECT_EQ(len(), 2);
}

TEST_F(spritetest, drawing_routines)
{
    // Colours 0 to 9 in a 5 x 2 bitmap over a screen of 40h.
    bytes bm = {4, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memset(pc.vga, 0x40, 64000);
    hiderange(10, 10, 5, 7, bm.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(px(10 + i % 5, 10 + i / 5), (i >= 5 && i <= 7) ? 0 : 0x40) << i;

    showimage(10, 10, bm.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(px(10 + i % 5, 10 + i / 5), i);
    hideimage(10, 10, bm.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(px(10 + i % 5, 10 + i / 5), 0);

    // Through putpixel: a bitmap over the right edge is cut, not wrapped
    // into the next row.
    std::memset(pc.vga, 0x40, 64000);
    showimage(318, 10, bm.data());
    EXPECT_EQ(px(318, 10), 0);
    EXPECT_EQ(px(319, 11), 6);
    EXPECT_EQ(px(0, 11), 0x40);
    EXPECT_EQ(px(0, 12), 0x40);

    // overimage: 0 is transparent, but clears what the previous image drew.
    std::memset(pc.vga, 0x40, 64000);
    bytes now = {2, 0, 0, 0, 7};     // 3 x 1: 0, 0, 7
    bytes before = {2, 0, 5, 0, 5};  // 3 x 1: 5, 0, 5
    overimage(0, 0, now.data(), before.data());
    EXPECT_EQ(px(0, 0), 0);     // was drawn before: cleared
    EXPECT_EQ(px(1, 0), 0x40);  // nothing before or now: untouched
    EXPECT_EQ(px(2, 0), 7);
}
