#include "graphics/vgaregs.h"

#include <cstring>
#include <vector>

#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "tests/fixture.h"

using vgaregs_ = pcfixture;

TEST_F(vgaregs_, getrgb_reads_back_what_setrgb_wrote)
{
    SETRGB(5, 63, 0, 32);
    uint8_t rgb[3] = {9, 9, 9};
    GETRGB(5, rgb);
    EXPECT_EQ(rgb[0], 63);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 32);
    EXPECT_EQ(vgadac[15], 63);
    EXPECT_EQ(vgadac[16], 0);
    EXPECT_EQ(vgadac[17], 32);
}

TEST_F(vgaregs_, components_keep_six_bits_of_their_low_byte)
{
    SETRGB(1, 0x1FF, 64, 0x43);
    EXPECT_EQ(vgadac[3], 63);
    EXPECT_EQ(vgadac[4], 0);
    EXPECT_EQ(vgadac[5], 3);
    SETRGB(0x102, 1, 2, 3);  // the colour's low byte too
    EXPECT_EQ(vgadac[6], 1);
}

TEST_F(vgaregs_, setrgb2_and_getrgb2_move_on_to_the_next_colour)
{
    SETRGB(254, 1, 2, 3);
    SETRGB2(4, 5, 6);  // colour 255
    SETRGB2(7, 8, 9);  // the index wraps to colour 0
    EXPECT_EQ(vgadac[255 * 3 + 2], 6);
    EXPECT_EQ(vgadac[0], 7);
    EXPECT_EQ(vgadac[2], 9);

    uint8_t a[3], b[3], c[3];
    GETRGB(254, a);
    GETRGB2(b);
    GETRGB2(c);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(std::vector<uint8_t>(c, c + 3), (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(vgaregs_, an_index_write_restarts_the_three_accesses)
{
    SETRGB(10, 1, 2, 3);
    outportb(0x3C8, 10);
    outportb(0x3C9, 11);           // red of colour 10 only
    SETRGB(20, 21, 22, 23);        // a new index: red again
    EXPECT_EQ(vgadac[30], 11);
    EXPECT_EQ(vgadac[31], 2);      // colour 10's green untouched
    EXPECT_EQ(vgadac[60], 21);
    EXPECT_EQ(vgadac[62], 23);
    EXPECT_EQ(inportb(0x3C8), 21);  // the write index moved on
    EXPECT_EQ(inportb(0x3C7), 0);   // writing
    outportb(0x3C7, 3);
    EXPECT_EQ(inportb(0x3C7), 3);   // reading
}

TEST_F(vgaregs_, setallrgb_sets_0_to_254_and_leaves_255)
{
    SETRGB(255, 1, 2, 3);
    std::vector<uint8_t> table(255 * 3);  // exactly the bytes it may read
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (uint8_t)(i * 7 % 64);
    SETALLRGB(table.data());
    EXPECT_EQ(0, std::memcmp(vgadac, table.data(), table.size()));
    EXPECT_EQ(vgadac[765], 1);
    EXPECT_EQ(vgadac[766], 2);
    EXPECT_EQ(vgadac[767], 3);
}

TEST_F(vgaregs_, power_on_gives_the_default_palette)
{
    // Text colours, greys and the hue rings as mode 13h sets them.
    auto col = [](int i) { return std::vector<uint8_t>(vgadac + i * 3, vgadac + i * 3 + 3); };
    EXPECT_EQ(col(1), (std::vector<uint8_t>{0, 0, 42}));
    EXPECT_EQ(col(6), (std::vector<uint8_t>{42, 21, 0}));
    EXPECT_EQ(col(15), (std::vector<uint8_t>{63, 63, 63}));
    EXPECT_EQ(col(31), (std::vector<uint8_t>{63, 63, 63}));
    EXPECT_EQ(col(32), (std::vector<uint8_t>{0, 0, 63}));
    EXPECT_EQ(col(40), (std::vector<uint8_t>{63, 0, 0}));
    EXPECT_EQ(col(104), (std::vector<uint8_t>{0, 0, 28}));
    EXPECT_EQ(col(247), (std::vector<uint8_t>{11, 12, 16}));
    EXPECT_EQ(col(248), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(vgaregs_, the_retrace_bit_follows_a_70_hz_clock)
{
    // 70 frames a second, the retrace at the start of each frame.
    EXPECT_TRUE(vga_inretrace(0));
    EXPECT_TRUE(vga_inretrace(1428));
    EXPECT_FALSE(vga_inretrace(1429));
    EXPECT_FALSE(vga_inretrace(14285));
    EXPECT_TRUE(vga_inretrace(14286));
    EXPECT_TRUE(vga_inretrace(1'000'000));  // frame 70 begins exactly on the second
}

TEST_F(vgaregs_, rwait_sleeps_until_a_retrace_is_over)
{
    // Start in the middle of a frame's picture.
    fe.clock = 5'000;
    int presents = fe.presents;
    RWAIT();
    uint64_t t = fe.clock;
    EXPECT_FALSE(vga_inretrace(t));
    EXPECT_TRUE(vga_inretrace(t - 1000));  // the retrace ended less than a millisecond ago
    EXPECT_GT(t, 14286u);
    EXPECT_LT(t, 14286u + 1429 + 1000);
    EXPECT_LE(fe.presents - presents, 6);  // a few sleeps, not a spin

    // Seventy more take a second: one frame each.
    for (int i = 0; i < 70; ++i)
        RWAIT();
    EXPECT_NEAR((double)(fe.clock - t), 1e6, 1000);
}

TEST_F(vgaregs_, rwait_takes_input_while_it_waits)
{
    fe.key(key_esc);
    RWAIT();
    ASSERT_EQ(pc.keys.size(), 1u);
    EXPECT_EQ(pc.keys.front(), key_esc);
}

TEST_F(vgaregs_, rwait_ends_without_a_frontend)
{
    pc.fe = nullptr;
    RWAIT();
    RWAIT();
    EXPECT_FALSE(vga_inretrace(pc.clock_us));
}

TEST_F(vgaregs_, a_single_read_of_3dah_reports_the_moment_without_waiting)
{
    fe.clock = 100;
    EXPECT_EQ(inportb(0x3DA) & 8, 8);
    EXPECT_EQ(fe.clock, 100u);
    fe.clock = 20'000;
    EXPECT_EQ(inportb(0x3DA) & 8, 0);
    EXPECT_EQ(fe.clock, 20'000u);
}

TEST_F(vgaregs_, asmmemmove_copies_words_lowest_first)
{
    struct testcase {
        int dst, src;
        uint16_t count;
        std::vector<uint8_t> want;
    };
    const testcase cases[] = {
        {8, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}},  // count 0: nothing
        {8, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 0, 0}},  // words, not bytes
        {0, 2, 3, {3, 4, 5, 6, 7, 8, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}},  // overlap, dst below src: right
        {2, 0, 3, {1, 2, 1, 2, 1, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}},  // overlap, dst above src: repeats
    };
    for (const testcase& c : cases) {
        std::vector<uint8_t> buf = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
        ASMMEMMOVE(buf.data() + c.dst, buf.data() + c.src, c.count);
        EXPECT_EQ(buf, c.want) << "dst " << c.dst << " src " << c.src << " count " << c.count;
    }
}

namespace {

// Records the frame buffer each time the frontend presents it.
struct recordingfront : memfront {
    std::vector<std::vector<uint8_t>> frames;
    bool present() override
    {
        bool changed = memfront::present();
        std::vector<uint8_t> f(pc.vga, pc.vga + 64000);
        if (frames.empty() || frames.back() != f)
            frames.push_back(std::move(f));
        return changed;
    }
};

struct panup : pcfixture {
    recordingfront rec;
    std::vector<uint8_t> picture = std::vector<uint8_t>(64000);

    void SetUp() override
    {
        pcfixture::SetUp();
        memfront_start(rec);
        int10_setmode(mode_vga256);
        std::memset(pc.vga, 0xEE, 64000);
        for (int y = 0; y < 200; ++y)
            std::memset(picture.data() + y * 320, y + 1, 320);
    }
    void TearDown() override
    {
        pc.fe = nullptr;
        pcfixture::TearDown();
    }

    // How many picture lines a frame shows at its bottom; -1 when the frame
    // is not a picture top over untouched lines.
    int shownlines(const std::vector<uint8_t>& f) const
    {
        int first = 0;
        while (first < 200 && f[first * 320] == 0xEE)
            ++first;
        for (int y = 0; y < first; ++y)
            for (int x = 0; x < 320; ++x)
                if (f[y * 320 + x] != 0xEE)
                    return -1;
        if (std::memcmp(f.data() + first * 320, picture.data(), (200 - first) * 320) != 0)
            return -1;
        return 200 - first;
    }

    // The sequence of lines shown, one entry a round, the last after PANUP.
    std::vector<int> run(uint16_t step)
    {
        PANUP(picture.data(), step);
        std::vector<int> shown;
        for (auto& f : rec.frames)
            if (int n = shownlines(f); n > 0)
                shown.push_back(n);
        shown.push_back(shownlines(std::vector<uint8_t>(pc.vga, pc.vga + 64000)));
        return shown;
    }
};

}  // namespace

TEST_F(panup, step_200_shows_the_whole_picture_after_one_retrace)
{
    uint64_t t0 = rec.clock;
    EXPECT_EQ(run(200), std::vector<int>{200});
    EXPECT_LT(rec.clock - t0, 14286u + 1429 + 1000);
    EXPECT_EQ(pc.vga[64000], 0);  // the rest of the segment untouched
}

TEST_F(panup, step_1_takes_200_frames)
{
    uint64_t t0 = rec.clock;
    std::vector<int> want;
    for (int i = 1; i <= 200; ++i)
        want.push_back(i);
    EXPECT_EQ(run(1), want);
    EXPECT_NEAR((double)(rec.clock - t0), 200 * 1e6 / 70, 14286 + 2500);
}

TEST_F(panup, a_step_that_does_not_divide_200_ends_with_the_whole_picture)
{
    std::vector<int> want;
    for (int i = 7; i < 200; i += 7)
        want.push_back(i);
    want.push_back(200);
    EXPECT_EQ(run(7), want);
}

TEST_F(panup, steps_0_and_over_200_show_the_picture_at_once)
{
    for (uint16_t step : {0, 201, 65535}) {
        std::memset(pc.vga, 0xEE, 64000);
        rec.frames.clear();
        EXPECT_EQ(run(step), std::vector<int>{200}) << step;
    }
}
