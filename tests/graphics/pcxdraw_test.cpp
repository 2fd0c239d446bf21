#include "graphics/pcxdraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/pc.h"
#include "tests/fixture.h"

namespace {

using bytes = std::vector<uint8_t>;

// A PCX file: a 128-byte header for 320x200x8, the codes, then the marker
// and a palette.
bytes pcxfile(const bytes& codes, bool palette = true)
{
    bytes f(128 + codes.size() + (palette ? 769 : 0), 0);
    const uint8_t header[] = {10, 5, 1, 8, 0, 0, 0, 0, 319 & 0xFF, 319 >> 8, 199, 0};
    std::copy(std::begin(header), std::end(header), f.begin());
    f[65] = 1;
    f[66] = 320 & 0xFF;
    f[67] = 320 >> 8;
    std::copy(codes.begin(), codes.end(), f.begin() + 128);
    if (palette) {
        size_t at = 128 + codes.size();
        f[at] = 12;
        for (int i = 0; i < 768; ++i)
            f[at + 1 + i] = (uint8_t)i;
    }
    return f;
}

// The codes of a picture, each row encoded on its own as encoders do.
bytes encode(const bytes& pixels)
{
    bytes out;
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = pixels.data() + y * 320;
        for (int x = 0; x < 320;) {
            int n = 1;
            while (x + n < 320 && n < 63 && row[x + n] == row[x])
                ++n;
            if (n == 1 && row[x] < 192) {
                out.push_back(row[x]);
            } else {
                out.push_back((uint8_t)(192 + n));
                out.push_back(row[x]);
            }
            x += n;
        }
    }
    return out;
}

bytes testpicture()
{
    bytes p(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p[y * 320 + x] = (uint8_t)(x / 5 * 3 + y * 7);  // runs of 5 and values of every size
    return p;
}

bytes framebuffer() { return bytes(pc.vga, pc.vga + 65536); }

struct pcxdraw : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        int10_setmode(mode_vga256);
    }
};

}  // namespace

TEST_F(pcxdraw, ppixel_offsets_are_16_bits_without_clipping)
{
    struct testcase {
        int16_t x, y;
        unsigned offset;
    };
    const testcase cases[] = {
        {0, 0, 0},         {319, 199, 63999},  {320, 0, 320},  // x of 320 is the next row
        {0, 205, 64},      {-1, 0, 65535},     {0, -1, 65216},
        {32767, 32767, (32767u * 320 + 32767) & 0xFFFF},
    };
    for (const testcase& c : cases) {
        std::memset(pc.vga, 0, sizeof pc.vga);
        ppixel(c.x, c.y, 0x5A);
        EXPECT_EQ(pc.vga[c.offset], 0x5A) << c.x << "," << c.y;
        EXPECT_EQ(std::count(pc.vga, pc.vga + 65536, 0x5A), 1);
    }
}

TEST_F(pcxdraw, draw_pcx_draws_every_pixel_of_a_well_formed_picture)
{
    bytes pic = testpicture();
    writefile("FONT.PCX", pcxfile(encode(pic)));
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("font.pcx");  // DOS names ignore case
    EXPECT_EQ(bytes(pc.vga, pc.vga + 64000), pic);
    EXPECT_EQ(pc.vga[64000], 0xEE);
}

TEST_F(pcxdraw, single_bytes_runs_and_empty_runs)
{
    // 193 200: one pixel of 200; 192 7: none; 255 0: 63 zeros; then 1.
    writefile("A.PCX", pcxfile({193, 200, 192, 7, 255, 0, 1}, false));
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("A.PCX");
    EXPECT_EQ(pc.vga[0], 200);
    for (int x = 1; x <= 63; ++x)
        EXPECT_EQ(pc.vga[x], 0) << x;
    EXPECT_EQ(pc.vga[64], 1);
    EXPECT_EQ(pc.vga[65], 0xEE);
}

TEST_F(pcxdraw, a_run_across_the_row_end_lands_on_the_next_row_and_ends_the_walk)
{
    // 315 pixels of 1, then a run of 10 pixels of 2 from column 315, then
    // codes that are never read.
    bytes codes;
    for (int i = 0; i < 5; ++i)
        codes.insert(codes.end(), {255, 1});
    codes.insert(codes.end(), {192 + 315 - 5 * 63, 1, 192 + 10, 2, 3, 3, 3});
    writefile("A.PCX", pcxfile(codes));
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("A.PCX");
    for (int x = 315; x < 325; ++x)
        EXPECT_EQ(pc.vga[x], 2) << x;
    EXPECT_EQ(pc.vga[325], 0xEE);
    EXPECT_EQ(pc.vga[314], 1);
}

TEST_F(pcxdraw, the_walk_ends_after_the_last_row)
{
    bytes pic(64000, 9);
    bytes codes = encode(pic);
    codes.insert(codes.end(), {255, 4, 255, 4});  // more codes than pixels
    writefile("A.PCX", pcxfile(codes));
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("A.PCX");
    EXPECT_EQ(bytes(pc.vga, pc.vga + 64000), pic);
    EXPECT_EQ(pc.vga[64000], 0xEE);
}

TEST_F(pcxdraw, a_truncated_picture_ends_at_the_end_of_the_file)
{
    bytes pic = testpicture();
    bytes codes = encode(pic);
    // Pixels the first keep bytes of codes give.
    auto decodable = [&](size_t keep) {
        size_t n = 0;
        for (size_t i = 0; i < keep; ++i) {
            if (codes[i] < 192) {
                ++n;
            } else if (i + 1 < keep) {
                n += codes[i] - 192u;
                ++i;
            }
        }
        return n;
    };
    // Cut in the middle, right after a run's count byte, and with no codes at all.
    size_t runcount = codes.size() / 3;
    while (codes[runcount] < 192)
        ++runcount;
    for (size_t keep : {codes.size() / 2, runcount + 1, (size_t)0}) {
        writefile("CUT.PCX", pcxfile(bytes(codes.begin(), codes.begin() + (long)keep), false));
        std::memset(pc.vga, 0xEE, sizeof pc.vga);
        draw_pcx("CUT.PCX");
        // What was decoded matches the picture; nothing beyond it was drawn.
        long n = (long)decodable(keep);
        EXPECT_EQ(bytes(pc.vga, pc.vga + n), bytes(pic.begin(), pic.begin() + n)) << keep;
        EXPECT_EQ(std::count(pc.vga + n, pc.vga + 65536, 0xEE), 65536 - n) << keep;
    }
    // A file shorter than its header draws nothing.
    writefile("TINY.PCX", bytes{10, 5});
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("TINY.PCX");
    EXPECT_EQ(std::count(pc.vga, pc.vga + 65536, 0xEE), 65536);
}

TEST_F(pcxdraw, draw_pcx_of_a_missing_file_leaves_the_screen_untouched)
{
    for (int i = 0; i < 65536; ++i)
        pc.vga[i] = (uint8_t)(i * 13);
    bytes before = framebuffer();
    int presents = fe.presents;
    draw_pcx("NONE.PCX");
    draw_pcx("../NONE.PCX");
    EXPECT_EQ(framebuffer(), before);
    EXPECT_EQ(fe.presents, presents);  // no message, no wait
}

TEST_F(pcxdraw, getimage_pcx_cuts_rectangles)
{
    bytes pic = testpicture();
    writefile("P.PCX", pcxfile(encode(pic)));
    auto px = [&](int x, int y) { return pic[y * 320 + x]; };
    struct testcase {
        int16_t x1, y1, x2, y2;
    };
    const testcase cases[] = {{5, 3, 5, 3}, {10, 20, 13, 21}, {0, 0, 319, 199}, {300, 190, 319, 199},
                              {0, 0, 255, 0}};
    for (const testcase& c : cases) {
        size_t size = 2 + (size_t)(c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1);
        bytes buf(size + 16, 0xAB);
        getimage_pcx(c.x1, c.y1, c.x2, c.y2, buf.data(), "P.PCX");
        bytes want = {(uint8_t)(c.x2 - c.x1), (uint8_t)(c.y2 - c.y1)};
        for (int y = c.y1; y <= c.y2; ++y)
            for (int x = c.x1; x <= c.x2; ++x)
                want.push_back(px(x, y));
        want.insert(want.end(), 16, 0xAB);
        EXPECT_EQ(buf, want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }

    // The cases the behaviour is described by.
    bytes one(3);
    getimage_pcx(7, 9, 7, 9, one.data(), "P.PCX");
    EXPECT_EQ(one, (bytes{0, 0, px(7, 9)}));
    bytes box(10);
    getimage_pcx(10, 20, 13, 21, box.data(), "P.PCX");
    EXPECT_EQ(box, (bytes{3, 1, px(10, 20), px(11, 20), px(12, 20), px(13, 20), px(10, 21),
                          px(11, 21), px(12, 21), px(13, 21)}));
}

TEST_F(pcxdraw, getimage_pcx_never_writes_past_the_rectangle)
{
    // A run across the row end gives pixels of x 320 and more; a rectangle
    // reaching there takes them, and no more than fit.
    bytes codes;
    for (int i = 0; i < 5; ++i)
        codes.insert(codes.end(), {255, 1});
    codes.insert(codes.end(), {192 + 315 - 5 * 63, 1, 192 + 20, 2});
    writefile("A.PCX", pcxfile(codes));
    bytes buf(2 + 11 + 8, 0xAB);
    getimage_pcx(310, 0, 320, 0, buf.data(), "A.PCX");
    bytes want = {10, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    want.insert(want.end(), 8, 0xAB);
    EXPECT_EQ(buf, want);

    // A truncated file fills what it has and leaves the rest.
    writefile("CUT.PCX", pcxfile({5, 6, 7}, false));
    bytes cut(2 + 8 + 4, 0xAB);
    getimage_pcx(0, 0, 7, 0, cut.data(), "CUT.PCX");
    EXPECT_EQ(cut, (bytes{7, 0, 5, 6, 7, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
}

// A picture written by a real PCX encoder (Pillow): drawn as its own
// decoder reads it.
TEST_F(pcxdraw, a_picture_from_a_real_encoder)
{
    const char* script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.new('P', (320, 200))\n"
        "im.putpalette([(i * 5) % 256 for i in range(768)])\n"
        "im.putdata([((x // 3) * 11 + y * 5 + (x * y) % 7) % 256 for y in range(200) for x in range(320)])\n"
        "im.save('REAL.PCX')\n"
        "Image.open('REAL.PCX').convert('P')\n"
        "open('REAL.RAW', 'wb').write(bytes(Image.open('REAL.PCX').getdata()))\n";
    writefile("mk.py", std::string(script));
    std::string cmd = std::string(QZ_PYTHON3) + " mk.py 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "Python with Pillow (python3-pil) is not installed";
    bytes want = readfile("REAL.RAW");
    ASSERT_EQ(want.size(), 64000u);
    std::memset(pc.vga, 0xEE, sizeof pc.vga);
    draw_pcx("REAL.PCX");
    EXPECT_EQ(bytes(pc.vga, pc.vga + 64000), want);
    bytes box(2 + 40 * 30);
    getimage_pcx(100, 50, 139, 79, box.data(), "REAL.PCX");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(box[2 + y * 40 + x], want[(50 + y) * 320 + 100 + x]) << x << "," << y;
}

TEST_F(pcxdraw, getimage_pcx_of_a_missing_file_says_so_and_waits_for_a_key)
{
    installuserdriver("SVGA256", [] { return 0; });
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(getgraphmode(), 0);
    setcolor(15);
    fe.key(key_typed('x')).key(key_typed('y'));
    bytes buf(12, 0xAB);
    getimage_pcx(0, 0, 1, 4, buf.data(), "NONE.PCX");
    EXPECT_EQ(buf, bytes(12, 0xAB));
    // "File not found." in the 8x8 font at the top-left corner.
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 15 * 8; ++x)
            lit += pc.vga[y * 320 + x] == 15;
    EXPECT_GT(lit, 100);
    EXPECT_EQ(std::count(pc.vga + 8 * 320, pc.vga + 64000, 15), 0);
    // One key was taken; the next is still waiting.
    EXPECT_EQ(getch(), 'y');
    closegraph();
}
