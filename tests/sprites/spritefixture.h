// Sprite tests: graphics mode, datfile "SPR.DAT", records built by hand.
#pragma once
#include <cstring>
#include <vector>

#include "host/pc/graph.h"
#include "sprites/sprite.h"
#include "tests/fixture.h"

struct spritetest : pcfixture {
    // Read when the fixture is built, before a test can lower farheapsize; TearDown() puts it back
    // for the next test.
    uint32_t heapsize = farheapsize;

    void SetUp() override
    {
        pcfixture::SetUp();
        int gd = DETECT, gm = 0;
        // Must come before initgraph(), whose DETECT request relies on installed drivers; the
        // function offers mode 0.
        installuserdriver("SVGA256", [] { return 0; });
        initgraph(&gd, &gm, "");
        ASSERT_EQ(graphresult(), grOk);
        std::strcpy(datfile, "SPR.DAT");
        // The bitmap has to be freed before the assignment clears the only pointer to it.
        MYFARFREE(sprite.bitmap);
        sprite = spriterec{};
    }
    void TearDown() override
    {
        MYFARFREE(sprite.bitmap);
        sprite = spriterec{};
        farheapsize = heapsize;
        closegraph();
        pcfixture::TearDown();
    }

    static uint8_t px(int x, int y) { return pc.vga[y * 320 + x]; }

    // A w x h record with pixels seed, seed + 1, ...
    static std::vector<uint8_t> record(int w, int h, int seed, int xoff, int yoff, int rank)
    {
        // Sizes are stored less one, so 256 fits in a byte. Pixels wrap at 256 and rank goes low
        // byte first: record(3, 2, 5, 5, 7, 0x1234) gives 2, 1, then 5 to 10, then 5, 7, 0x34,
        // 0x12.
        std::vector<uint8_t> r = {(uint8_t)(w - 1), (uint8_t)(h - 1)};
        for (int i = 0; i < w * h; ++i)
            r.push_back((uint8_t)(seed + i));
        r.insert(r.end(), {(uint8_t)xoff, (uint8_t)yoff, (uint8_t)(rank & 0xFF), (uint8_t)(rank >> 8)});
        return r;
    }
    // The current sprite as record() makes it.
    static void setsprite(int w, int h, int seed, int xoff, int yoff, int rank)
    {
        std::vector<uint8_t> r = record(w, h, seed, xoff, yoff, rank);
        MYFARFREE(sprite.bitmap);
        sprite.bitmap = MYFARMALLOC(sizeimage(0, 0, w - 1, h - 1));
        // Leaves out the last four bytes, xoff, yoff and rank, which sprite keeps in fields of its
        // own.
        std::memcpy(sprite.bitmap, r.data(), r.size() - 4);
        sprite.xoff = (uint8_t)xoff;
        sprite.yoff = (uint8_t)yoff;
        sprite.rank = (uint16_t)rank;
    }
    static std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};
