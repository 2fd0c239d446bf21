// The PCX decoding rule of the compile and the palette of a PCX file.
#include <cstdio>
#include <random>

#include "graphics/pcx.h"
#include "tests/compiler/compilefixture.h"

namespace {

struct decoded {
    bytes pixels;
    int given;
};

// The three forms of the decoder must agree; return what they give.
decoded decodeall(const bytes& file)
{
    bytes a(64000, 0xEE), b(64000, 0xEE);
    int ga = pcx_decode(file.data(), file.size(), a.data());
    FILE* f = std::tmpfile();
    std::fwrite(file.data(), 1, file.size(), f);
    int gb = pcx_decode(f, b.data());
    EXPECT_EQ(ga, gb);
    EXPECT_EQ(a, b);
    FILE* out = std::tmpfile();
    std::fputs("xy", out);  // the stream form appends at the stream's place
    int gc = pcx_decode(f, out);
    EXPECT_EQ(ga, gc);
    bytes c(64010);
    std::rewind(out);
    EXPECT_EQ(std::fread(c.data(), 1, c.size(), out), 64002u);
    EXPECT_EQ(slice(c, 2, 64000), a);
    std::fclose(out);
    std::fclose(f);
    return {a, ga};
}

bytes filler(int n) { return bytes((size_t)n, 5); }  // n single pixels of value 5

// The rule as written, one code at a time.
decoded plainrule(const bytes& file)
{
    decoded d{bytes(64000, 0), 0};
    size_t i = 128;
    while (d.given < 64000 && i < file.size()) {
        uint8_t b = file[i++];
        if (b < 192) {
            d.pixels[d.given++] = b;
            continue;
        }
        if (i == file.size())
            break;
        uint8_t v = file[i++];
        for (int k = 0; k < b - 192 && d.given < 64000; ++k)
            d.pixels[d.given++] = v;
    }
    return d;
}

}  // namespace

TEST(pcxdecode, codes)
{
    struct {
        const char* what;
        bytes codes;
        bytes start;  // the first pixels
        int given;    // pixels the data supplied
    } cases[] = {
        {"193 200 is one pixel of 200", {193, 200, 7}, {200, 7, 0}, 2},
        {"192 7 is no pixel", {192, 7, 9}, {9, 0}, 1},
        {"255 0 is 63 pixels of 0", {255, 0, 4}, bytes(63, 0), 64},
        {"a single byte 191 is a pixel", {191, 0}, {191, 0}, 2},
        {"a run without its value byte ends the data", {3, 200}, {3, 0}, 1},
        {"no data at all", {}, {0}, 0},
    };
    for (auto& c : cases) {
        bytes file(128, 0xFF);  // a header of run codes: never read
        append(file, c.codes);
        decoded d = decodeall(file);
        EXPECT_EQ(d.given, c.given) << c.what;
        EXPECT_EQ(slice(d.pixels, 0, c.start.size()), c.start) << c.what;
        if (c.codes.size() > 0 && c.codes[0] == 255) {
            EXPECT_EQ(d.pixels[63], 4) << c.what;
        }
    }
}

TEST(pcxdecode, random_codes_follow_the_plain_rule)
{
    // Code streams of every mix: single pixels, runs of 0 to 63, and ends at
    // any byte, also inside a run code and short of the 64000th pixel.
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        int runshare = round % 6;  // in sixths
        bytes file(128, 0);
        size_t want = 128 + rng() % 90000;
        while (file.size() < want) {
            if ((int)(rng() % 6) < runshare)
                file.push_back((uint8_t)(192 + rng() % 64)), file.push_back((uint8_t)rng());
            else
                file.push_back((uint8_t)(rng() % 192));
        }
        file.resize(want);
        decoded got = decodeall(file), ref = plainrule(file);
        EXPECT_EQ(got.given, ref.given) << round;
        ASSERT_EQ(got.pixels, ref.pixels) << round;
    }
}

TEST(pcxdecode, stops_at_the_64000th_pixel)
{
    // A run of 63 starting 10 pixels before the end keeps 10 of them;
    // the codes after it are not pixels.
    bytes codes = filler(63990);
    append(codes, bytes({255, 77, 1, 2, 3}));
    decoded d = decodeall(pcxcodes(codes, testpalette(0)));
    EXPECT_EQ(d.given, 64000);
    EXPECT_EQ(d.pixels[63989], 5);
    EXPECT_EQ(slice(d.pixels, 63990, 10), bytes(10, 77));
}

TEST(pcxdecode, runs_cross_rows_and_encoder_output_round_trips)
{
    bytes codes = filler(318);
    append(codes, bytes({196, 9}));  // columns 318, 319 of row 0, 0 and 1 of row 1
    decoded d = decodeall(pcxcodes(codes, testpalette(0)));
    EXPECT_EQ(slice(d.pixels, 318, 4), bytes({9, 9, 9, 9}));

    bytes pict = testpicture(200);
    EXPECT_EQ(decodeall(pcxfile(pict, testpalette(1))).pixels, pict);
}

TEST(pcxdecode, truncated_file_gives_zeros_for_the_rest)
{
    bytes file = pcxfile(testpicture(3), testpalette(0));
    file.resize(128 + 5000);
    decoded d = decodeall(file);
    EXPECT_GT(d.given, 0);
    EXPECT_LT(d.given, 64000);
    EXPECT_EQ(slice(d.pixels, 0, (size_t)d.given), slice(testpicture(3), 0, (size_t)d.given));
    EXPECT_EQ(slice(d.pixels, (size_t)d.given, 64000), bytes(64000 - (size_t)d.given, 0));

    decoded none = decodeall(bytes(100, 0xC5));  // shorter than the header
    EXPECT_EQ(none.given, 0);
    EXPECT_EQ(none.pixels, bytes(64000, 0));
}

TEST(pcxpalette, last_768_bytes_and_short_files)
{
    struct {
        size_t size;
    } cases[] = {{2000}, {768}, {200}, {0}};
    for (auto& c : cases) {
        bytes file = pattern(c.size, 7);
        FILE* f = std::tmpfile();
        if (!file.empty())
            std::fwrite(file.data(), 1, file.size(), f);
        bytes pal(768, 0xEE);
        pcx_palette(f, pal.data());
        std::fclose(f);
        size_t have = std::min<size_t>(c.size, 768);
        bytes want(768 - have, 0);
        bytes tail = slice(file, c.size - have, have);
        append(want, tail);
        EXPECT_EQ(pal, want) << c.size;
    }
}

TEST(pcxpalette, colour_registers_take_a_quarter)
{
    bytes pal(768, 255);
    pal[3] = 252, pal[4] = 128, pal[5] = 3;
    pcx_dacpalette(pal.data());
    EXPECT_EQ(slice(pal, 3, 3), bytes({63, 32, 0}));
    EXPECT_EQ(pal[0], 63);
    EXPECT_EQ(pal[767], 63);
}
