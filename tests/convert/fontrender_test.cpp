// Fonts of today's files drawn into the intro's cells: compared with
// FreeType's own rendering and with the demo's console font.
#include "convert/fontrender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/pcx.h"

namespace {

const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const pcf = "/usr/share/fonts/X11/misc/10x20.pcf.gz";
const char* const lat1 = "/usr/share/consolefonts/lat1-16.psf.gz";

std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool render(const std::vector<uint8_t>& file, int size, const fontstyle& style, fontsheet& s, std::string& why)
{
    return font_render(file.data(), file.size(), size, style, s, why);
}

// The pixel of a cell's (x, y) in the sheet, for entry k.
uint8_t cellpixel(const fontsheet& s, int k, int x, int y)
{
    uint16_t cx = crd_x(s.crd.crds, k);
    int p = cx >= 320 ? 1 : 0;
    return s.pictures[(size_t)p][(size_t)(crd_y(s.crd.crds, k) + y) * 320 + cx - p * 320 + x];
}

// Every pixel that is not 0 lies in a set cell and is a font colour.
void insidecells(const fontsheet& s)
{
    for (size_t p = 0; p < s.pictures.size(); ++p)
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t v = s.pictures[p][(size_t)y * 320 + x];
                if (!v)
                    continue;
                ASSERT_GE(v, 241) << x << "," << y;
                bool in = false;
                for (int k = 0; k < crdentries && !in; ++k) {
                    uint16_t cx = crd_x(s.crd.crds, k);
                    if (cx == crdunset || (cx >= 320) != (p == 1))
                        continue;
                    int left = cx - (int)p * 320, top = crd_y(s.crd.crds, k);
                    in = x >= left && x < left + s.crd.charx && y >= top && y < top + s.crd.chary;
                }
                ASSERT_TRUE(in) << "picture " << p << " pixel " << x << "," << y;
            }
}

// Each character's cell against FreeType drawing the same font: where
// FreeType covers a pixel well it is a glyph pixel, where it leaves it
// empty it is 0.
void likefreetype(const std::string& path, int size, const fontsheet& s, bool mono)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::vector<uint8_t> file = slurp(path);
    if (path.size() > 3 && path.substr(path.size() - 3) == ".gz") {
        std::vector<uint8_t> plain;
        ASSERT_TRUE(font_gunzip(file.data(), file.size(), plain, 1 << 24));
        file = plain;
    }
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(lib, file.data(), (FT_Long)file.size(), 0, &face), 0);
    if (FT_IS_SCALABLE(face))
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
    else
        FT_Select_Size(face, 0);
    for (char ch : std::string("AgWj@%!~0")) {
        int k = ch - 32;
        ASSERT_EQ(FT_Load_Char(face, (FT_ULong)ch, FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : 0)), 0);
        const FT_Bitmap& b = face->glyph->bitmap;
        int x0 = s.originx + face->glyph->bitmap_left, y0 = s.baseline - face->glyph->bitmap_top;
        ASSERT_GE(x0, 0) << ch;
        ASSERT_GE(y0, 0) << ch;
        ASSERT_LE(x0 + (int)b.width, s.crd.charx) << ch;
        ASSERT_LE(y0 + (int)b.rows, s.crd.chary) << ch;
        int covered = 0;
        for (int y = 0; y < s.crd.chary; ++y)
            for (int x = 0; x < s.crd.charx; ++x) {
                int bx = x - x0, by = y - y0, c = 0;
                if (bx >= 0 && by >= 0 && bx < (int)b.width && by < (int)b.rows) {
                    const uint8_t* row = b.buffer + by * b.pitch;
                    c = mono ? (row[bx / 8] & (0x80 >> bx % 8) ? 255 : 0) : row[bx];
                }
                uint8_t v = cellpixel(s, k, x, y);
                if (c >= 128) {
                    EXPECT_NE(v, 0) << ch << " " << x << "," << y << " coverage " << c;
                    ++covered;
                } else if (c == 0) {
                    EXPECT_EQ(v, 0) << ch << " " << x << "," << y;
                }
            }
        EXPECT_GT(covered, 3) << ch;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

}  // namespace

TEST(fontrender, truetype_cells_hold_freetypes_glyphs)
{
    if (!std::filesystem::exists(dejavu))
        GTEST_SKIP() << dejavu << " (fonts-dejavu-core) is missing";
    fontsheet s;
    std::string why;
    ASSERT_TRUE(render(slurp(dejavu), 20, {}, s, why)) << why;
    EXPECT_EQ(s.kind, "TrueType");
    EXPECT_EQ(s.family, "DejaVu Sans");
    EXPECT_TRUE(s.missing.empty());
    insidecells(s);
    likefreetype(dejavu, 20, s, false);
    // Anti-aliased: more than two levels in the glyphs, the gradient's top
    // brighter in green (gold) than its bottom (red).
    std::set<uint8_t> levels;
    for (uint8_t v : s.pictures[0])
        levels.insert(v);
    EXPECT_GT(levels.size(), 6u);
    EXPECT_EQ(crd_x(s.crd.crds, 0), 0);  // the space has its cell, first
}

TEST(fontrender, bitmap_fonts_through_freetype)
{
    if (!std::filesystem::exists(pcf))
        GTEST_SKIP() << pcf << " (xfonts-base) is missing";
    fontsheet s;
    std::string why;
    ASSERT_TRUE(render(slurp(pcf), 20, {}, s, why)) << why;
    EXPECT_EQ(s.kind, "PCF");
    EXPECT_EQ(s.crd.charx, 10);
    EXPECT_EQ(s.crd.chary, 20);
    insidecells(s);
    likefreetype(pcf, 20, s, true);

    // A BDF of one glyph, "!" as a bar of 1 x 3 above a dot.
    std::string bdf =
        "STARTFONT 2.1\nFONT -qz-test-medium-r-normal--4-40-75-75-c-30-iso10646-1\nSIZE 4 75 75\n"
        "FONTBOUNDINGBOX 3 4 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 4\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR exclam\nENCODING 33\nSWIDTH 750 0\nDWIDTH 3 0\nBBX 3 4 0 0\nBITMAP\n40\n40\n00\n40\nENDCHAR\n"
        "ENDFONT\n";
    ASSERT_TRUE(render(std::vector<uint8_t>(bdf.begin(), bdf.end()), 8, {}, s, why)) << why;
    EXPECT_EQ(s.kind, "BDF");
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.missing.size(), 93u);  // all but the space and "!"
    EXPECT_EQ(crd_x(s.crd.crds, 2), crdunset);  // "\"" has no cell
    ASSERT_EQ(s.crd.charx, 6);
    ASSERT_EQ(s.crd.chary, 8);
    std::string drawn;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            drawn += cellpixel(s, 1, x, y) ? '#' : '.';
    std::string bar = "..##..", none = "......";
    EXPECT_EQ(drawn, bar + bar + bar + bar + none + none + bar + bar);
}

TEST(fontrender, console_font_as_the_demo_draws_it)
{
    if (!std::filesystem::exists(lat1))
        GTEST_SKIP() << lat1 << " (console-data) is missing";
    // scripts/demo_assets.py drew the demo's font from this console font, each
    // pixel doubled, in cells of 16 x 32 on a grid of 20 columns.
    fontsheet s;
    std::string why;
    ASSERT_TRUE(render(slurp(lat1), 32, {}, s, why)) << why;
    EXPECT_EQ(s.kind, "PSF 1");
    EXPECT_EQ(s.scale, 2);
    std::vector<uint8_t> crd((uint8_t*)&s.crd, (uint8_t*)&s.crd + sizeof s.crd);
    EXPECT_EQ(crd, slurp(QZ_SOURCE_DIR "/examples/demo/FONT.CRD"));
    std::vector<uint8_t> demo = slurp(QZ_SOURCE_DIR "/examples/demo/FONT.PCX"), pixels(64000);
    pcx_decode(demo.data(), demo.size(), pixels.data());
    int differ = 0;
    for (int i = 0; i < 64000; ++i)
        differ += (pixels[i] != 0) != (s.pictures[0][i] != 0);
    EXPECT_EQ(differ, 0);
}

TEST(fontrender, outline_and_shadow_in_the_darkest_colours)
{
    if (!std::filesystem::exists(dejavu))
        GTEST_SKIP() << dejavu << " (fonts-dejavu-core) is missing";
    fontsheet plain, styled;
    std::string why;
    ASSERT_TRUE(render(slurp(dejavu), 24, {}, plain, why)) << why;
    fontstyle st;
    st.outline = st.shadow = true;
    ASSERT_TRUE(render(slurp(dejavu), 24, st, styled, why)) << why;
    insidecells(styled);
    // The cell grows by the outline (1 each side) and the shadow (1).
    EXPECT_EQ(styled.crd.charx, plain.crd.charx + 3);
    EXPECT_EQ(styled.crd.chary, plain.crd.chary + 3);
    // Around "I": pixels right of the stem that are empty without the
    // styles hold the darkest colours with them.
    int k = 'I' - 32, edge = 0;
    for (int y = 0; y < styled.crd.chary; ++y)
        for (int x = 0; x < styled.crd.charx; ++x) {
            uint8_t v = cellpixel(styled, k, x, y);
            bool was = x >= 1 && y >= 1 && x - 1 < plain.crd.charx && y - 1 < plain.crd.chary &&
                       cellpixel(plain, k, x - 1, y - 1);
            if (v && !was) {
                ++edge;
                EXPECT_LE(v, 246) << x << "," << y;
            }
        }
    EXPECT_GT(edge, 20);
}

TEST(fontrender, damaged_and_unsupported_fonts)
{
    std::vector<uint8_t> ttf = std::filesystem::exists(dejavu) ? slurp(dejavu) : std::vector<uint8_t>();
    std::vector<uint8_t> psf1 = {0x36, 0x04, 0, 16};  // 256 glyphs of 16 rows, none there
    std::vector<uint8_t> psf2 = {0x72, 0xb5, 0x4a, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0,
                                 1, 0, 0, 0, 9, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};  // 9 bytes for 8 x 16
    struct {
        const char* what;
        std::vector<uint8_t> file;
        int size;
        const char* why;
    } cases[] = {
        {"empty", {}, 16, "an empty file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, 16, "not a font that qz reads (TrueType, OpenType, PCF, BDF, PSF)"},
        {"PSF 1 without glyphs", psf1, 16, "a truncated PSF font"},
        {"PSF 2 of odd glyphs", psf2, 16, "a damaged PSF font (glyphs of 8x16, 1 of them)"},
        {"gzip cut short", {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0x4b}, 16, "a damaged gzip file"},
        {"TrueType cut short", std::vector<uint8_t>(ttf.begin(), ttf.begin() + std::min<size_t>(ttf.size(), 2000)),
         16, ""},
        {"cells too large", ttf, 200, "cells of "},
        {"more than two pictures", ttf, 60, "need "},
    };
    for (auto& c : cases) {
        if (c.file.empty() && std::string(c.what) != "empty")
            continue;  // no DejaVu here
        fontsheet s;
        std::string why;
        EXPECT_FALSE(render(c.file, c.size, {}, s, why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(s.pictures.empty()) << c.what;
    }
}

TEST(fontrender, console_fonts_find_each_character_through_their_tables)
{
    // Debian's console fonts: PSF 1 and 2, 8 and 10 pixels wide, glyphs found
    // through the fonts' Unicode tables (their glyph order is not ASCII's).
    struct {
        const char* file;
        const char* kind;
        int w, h;
    } fonts[] = {
        {"Lat15-Terminus16.psf.gz", "PSF 1", 8, 16},
        {"Lat15-Terminus32x16.psf.gz", "PSF 2", 16, 32},
        {"CyrAsia-Terminus20x10.psf.gz", "PSF 2", 10, 20},
        {"Uni1-Fixed15.psf.gz", "PSF 1", 8, 15},
    };
    for (auto& f : fonts) {
        std::string path = std::string("/usr/share/consolefonts/") + f.file;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " (console-setup) is missing";
        fontsheet s;
        std::string why;
        ASSERT_TRUE(render(slurp(path), f.h, {}, s, why)) << f.file << ": " << why;
        EXPECT_EQ(s.kind, f.kind) << f.file;
        EXPECT_EQ(s.scale, 1) << f.file;
        EXPECT_EQ(s.crd.charx, f.w) << f.file;
        EXPECT_EQ(s.crd.chary, f.h) << f.file;
        EXPECT_TRUE(s.missing.empty()) << f.file;
        insidecells(s);
        std::set<std::vector<bool>> shapes;
        for (int k = 0; k < crdentries; ++k) {
            std::vector<bool> shape;
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x)
                    shape.push_back(cellpixel(s, k, x, y) != 0);
            int ink = (int)std::count(shape.begin(), shape.end(), true);
            if (k == 0)
                EXPECT_EQ(ink, 0) << f.file << ": the space";
            else
                EXPECT_GE(ink, 2) << f.file << ": " << (char)(32 + k);
            shapes.insert(shape);
        }
        EXPECT_EQ(shapes.size(), 95u) << f.file;
    }
}

TEST(fontrender, psf_unicode_table_decides_the_glyph)
{
    // 96 glyphs of 8 x 4, glyph g marked by its number in row 0, for the
    // characters in reverse: glyph g is "~" - g. Glyph 0 also lists "B" in a
    // sequence, which must not count.
    std::vector<uint8_t> f = {0x72, 0xb5, 0x4a, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                              96, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0};
    for (int g = 0; g < 96; ++g)
        f.insert(f.end(), {(uint8_t)g, 0xFF, 0xFF, 0xFF});
    for (int g = 0; g < 96; ++g) {
        if (g < 95)
            f.push_back((uint8_t)('~' - g));
        if (g == 0)
            f.insert(f.end(), {0xFE, 'B'});
        f.push_back(0xFF);
    }
    fontsheet s;
    std::string why;
    ASSERT_TRUE(render(f, 4, {}, s, why)) << why;
    for (int c = 32; c <= 126; ++c) {
        int row0 = 0;
        for (int x = 0; x < 8; ++x)
            row0 |= (cellpixel(s, c - 32, x, 0) != 0) << (7 - x);
        EXPECT_EQ(row0, '~' - c) << (char)c;
    }
}
