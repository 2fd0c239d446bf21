// Pictures fitted to the 4:3 screen and quantised, and the small formats read
// byte by byte.
#include "convert/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/pcx.h"

namespace {

// w x h pixels, each the colour fn(x, y) gives.
template <class fn>
rgbpicture painted(int w, int h, fn colour)
{
    rgbpicture p;
    p.w = w, p.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto c = colour(x, y);
            p.rgb.insert(p.rgb.end(), c.begin(), c.end());
        }
    return p;
}

using rgb = std::array<uint8_t, 3>;

rgb shown(const introimage& m, int x, int y)
{
    const uint8_t* c = m.pal + m.pixels[y * 320 + x] * 3;
    return {c[0], c[1], c[2]};
}

introimage make(const rgbpicture& p, picturefit fit, int colours = 239, bool dither = true)
{
    introimage m;
    std::string why;
    EXPECT_TRUE(picture_make(p, {fit, colours, dither}, m, why)) << why;
    return m;
}

void le(std::vector<uint8_t>& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back((uint8_t)(v >> 8 * i));
}

// A BMP with a 40-byte header (plus masks when given) and the rows as given.
std::vector<uint8_t> bmpfile(int w, int h, int bpp, int compression, const std::vector<uint8_t>& extra,
                             const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> b = {'B', 'M'};
    uint32_t offset = 14 + 40 + (uint32_t)extra.size();
    le(b, offset + (uint32_t)rows.size(), 4), le(b, 0, 4), le(b, offset, 4);
    le(b, 40, 4), le(b, (uint32_t)w, 4), le(b, (uint32_t)h, 4), le(b, 1, 2), le(b, (uint32_t)bpp, 2);
    le(b, (uint32_t)compression, 4), le(b, (uint32_t)rows.size(), 4), le(b, 2835, 4), le(b, 2835, 4);
    le(b, 0, 4), le(b, 0, 4);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

}  // namespace

TEST(picture, the_three_fits_on_a_wide_picture)
{
    // 2:1, red in the outer sixths, green between: --fill crops to 4:3 and
    // keeps only green, --fit shows all of it between black bars, --stretch
    // fills the screen with it.
    rgbpicture wide = painted(600, 300, [](int x, int) {
        return x < 100 || x >= 500 ? rgb{255, 0, 0} : rgb{0, 255, 0};
    });
    introimage fill = make(wide, fit_fill);
    EXPECT_EQ(std::vector<int>({fill.cropx, fill.cropy, fill.cropw, fill.croph}), std::vector<int>({100, 0, 400, 300}));
    for (int x : {0, 2, 317, 319})
        EXPECT_EQ(shown(fill, x, 100), (rgb{0, 255, 0})) << x;

    introimage fit = make(wide, fit_fit);
    // 320 wide on the 4:3 face, so 200 * (4/3) / 2 = 133 rows high.
    EXPECT_EQ(std::vector<int>({fit.areax, fit.areay, fit.areaw, fit.areah}), std::vector<int>({0, 33, 320, 133}));
    EXPECT_EQ(shown(fit, 160, 0), (rgb{0, 0, 0}));
    EXPECT_EQ(shown(fit, 160, 199), (rgb{0, 0, 0}));
    EXPECT_EQ(shown(fit, 5, 100), (rgb{255, 0, 0}));
    EXPECT_EQ(shown(fit, 160, 100), (rgb{0, 255, 0}));

    introimage stretch = make(wide, fit_stretch);
    EXPECT_EQ(shown(stretch, 5, 0), (rgb{255, 0, 0}));
    EXPECT_EQ(shown(stretch, 52, 199), (rgb{255, 0, 0}));  // 100 of 600 is 53.3 of 320
    EXPECT_EQ(shown(stretch, 54, 199), (rgb{0, 255, 0}));
    EXPECT_EQ(shown(stretch, 314, 100), (rgb{255, 0, 0}));

    // A tall one: --fit puts it between black columns.
    introimage tall = make(painted(300, 600, [](int, int) { return rgb{0, 0, 255}; }), fit_fit);
    // 1:2 on a face 3 high: 1.5 of its 4 wide, 120 of 320 columns.
    EXPECT_EQ(std::vector<int>({tall.areax, tall.areay, tall.areaw, tall.areah}), std::vector<int>({100, 0, 120, 200}));
    EXPECT_EQ(shown(tall, 99, 50), (rgb{0, 0, 0}));
    EXPECT_EQ(shown(tall, 100, 50), (rgb{0, 0, 255}));
    EXPECT_EQ(shown(tall, 219, 50), (rgb{0, 0, 255}));
    EXPECT_EQ(shown(tall, 220, 50), (rgb{0, 0, 0}));
}

TEST(picture, at_most_n_colours_in_register_values)
{
    // A smooth field of far more colours than any palette holds.
    rgbpicture field = painted(320, 200, [](int x, int y) {
        return rgb{(uint8_t)(x * 255 / 319), (uint8_t)(y * 255 / 199), (uint8_t)(255 - x * 255 / 319)};
    });
    for (int n : {2, 16, 239}) {
        introimage m = make(field, fit_fill, n);
        EXPECT_LE(*std::max_element(m.pixels.begin(), m.pixels.end()), n - 1) << n;
        EXPECT_LE(m.used, n);
        EXPECT_GT(m.used, n / 2) << n;
        for (int i = 0; i < 768; ++i)  // what the registers get (byte / 4) is the colour itself
            EXPECT_EQ(m.pal[i], (m.pal[i] / 4 * 255 + 31) / 63) << n << " " << i;
    }
    // Dithering brings the many-coloured field closer, as seen after the blur.
    EXPECT_GT(make(field, fit_fill, 16, true).psnr, make(field, fit_fill, 16, false).psnr + 1);
}

TEST(picture, psnr)
{
    std::vector<uint8_t> ref(320 * 200 * 3, 0), pixels(64000, 1);
    uint8_t pal[768] = {};
    EXPECT_EQ(picture_psnr(ref.data(), pixels.data(), pal, 320, 200), 99.0);  // colour 1 is black too
    pal[3] = pal[4] = pal[5] = 255;
    EXPECT_NEAR(picture_psnr(ref.data(), pixels.data(), pal, 320, 200), 0.0, 1e-9);  // all white on black
    // A fine check pattern of black and white is grey after the blur.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * 320 + x] = (uint8_t)((x + y) % 2);
    std::fill(ref.begin(), ref.end(), 128);
    EXPECT_GT(picture_psnr(ref.data(), pixels.data(), pal, 320, 200), 40);
}

TEST(picture, small_formats_byte_by_byte)
{
    // Two rows of two pixels: red, green / blue, white.
    const rgb want[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // 24 bits, rows padded to 4 bytes, bottom-up.
    std::vector<uint8_t> rows24 = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // The same top-down (a negative height).
    std::vector<uint8_t> topdown = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // 16 bits of 5-6-5 given as bit fields.
    std::vector<uint8_t> masks;
    le(masks, 0xF800, 4), le(masks, 0x07E0, 4), le(masks, 0x001F, 4);
    std::vector<uint8_t> rows16 = {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07};
    // 1 bit with a colour table of two.
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<uint8_t> rows1 = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    struct {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<rgb> pixels;
    } cases[] = {
        {"24-bit", bmpfile(2, 2, 24, 0, {}, rows24), {want, want + 4}},
        {"top-down", bmpfile(2, (uint32_t)-2, 24, 0, {}, topdown), {want, want + 4}},
        {"5-6-5", bmpfile(2, 2, 16, 3, masks, rows16), {want, want + 4}},
        {"1 bit", bmpfile(2, 2, 1, 0, table, rows1), {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
    };
    for (auto& c : cases) {
        rgbpicture p;
        std::string why;
        ASSERT_TRUE(picture_decode(c.file.data(), c.file.size(), p, why)) << c.what << ": " << why;
        EXPECT_EQ(p.format, "BMP");
        ASSERT_EQ(p.w * p.h, 4) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((rgb{p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]}), c.pixels[i]) << c.what << " " << i;
    }
    // The intro's own pictures come back as they are.
    std::vector<uint8_t> pixels(64000), pal(768);
    for (int i = 0; i < 64000; ++i)
        pixels[i] = (uint8_t)(i % 251);
    for (int i = 0; i < 768; ++i)
        pal[i] = (uint8_t)(i * 7);
    std::vector<uint8_t> pcx = pcx_encode(pixels.data(), pal.data());
    rgbpicture p;
    std::string why;
    ASSERT_TRUE(picture_decode(pcx.data(), pcx.size(), p, why)) << why;
    ASSERT_EQ(p.w * p.h, 64000);
    for (int i : {0, 1, 250, 63999})
        EXPECT_EQ(p.rgb[i * 3 + 1], pal[pixels[i] * 3 + 1]) << i;
}

TEST(picture, damaged_headers_are_refused)
{
    std::vector<uint8_t> rows24(16, 0);
    std::vector<uint8_t> huge = bmpfile(60000, 60000, 24, 0, {}, rows24);
    std::vector<uint8_t> noplanes(128, 0);
    noplanes[0] = 10, noplanes[1] = 5, noplanes[2] = 1, noplanes[3] = 1, noplanes[65] = 4;
    struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* why;
    } cases[] = {
        {"empty", {}, "an empty file"},
        {"text", {'h', 'i'}, "not a picture that qz reads (PNG, JPEG, GIF, BMP, PCX)"},
        {"huge BMP", huge, "a BMP picture of 60000x60000 pixels: too large (100 megapixels at most)"},
        {"BMP rows missing", bmpfile(2, 3, 24, 0, {}, rows24), "a truncated BMP"},
        {"BMP of 2 bits", bmpfile(2, 2, 2, 0, {}, rows24), "a BMP of 2 bits a pixel: not supported"},
        {"BMP header", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "a damaged BMP (header of 20 bytes)"},
        {"16-colour PCX", noplanes, "a PCX of 4 planes of 1 bits: not supported (256 colours or 24-bit only)"},
        {"GIF header", {'G', 'I', 'F', '8', '9', 'a', 1}, ""},
        // A frame cut off in its descriptor: giflib has no words for the error.
        {"GIF frame", {'G', 'I', 'F', '8', '7', 'a', 5, 0, 4, 0, 0x81, 0, 0, 255, 0, 0, 0, 204, 0, 51, 204, 0, 0, 204,
                       51, ',', 0, 0, 0, 0, 5, 0, ' ', 0, ';'}, ""},
        {"JPEG start", {0xFF, 0xD8, 0xFF}, ""},
        {"PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ""},
    };
    for (auto& c : cases) {
        rgbpicture p;
        std::string why;
        EXPECT_FALSE(picture_decode(c.file.data(), c.file.size(), p, why)) << c.what;
        if (*c.why)
            EXPECT_EQ(why, c.why) << c.what;
        else
            EXPECT_NE(why.find("a damaged"), std::string::npos) << c.what << ": " << why;
        EXPECT_TRUE(p.rgb.empty());
    }
}
