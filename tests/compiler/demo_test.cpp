// The demo workspace in examples/demo compiles into an intro whose font
// cells hold the glyphs of its font picture, one character each.
#include <set>

#include "graphics/pcx.h"
#include "tests/compiler/compilefixture.h"

namespace {

void loadproject(const bytes& b)
{
    ASSERT_EQ(b.size(), sizeof qz + sizeof misc);
    std::memcpy(&qz, b.data(), sizeof qz);
    std::memcpy(&misc, b.data() + sizeof qz, sizeof misc);
}

}  // namespace

using demo = pcfixture;

TEST_F(demo, compiles_with_readable_glyphs)
{
    const std::filesystem::path src = QZ_SOURCE_DIR "/examples/demo";
    for (const char* f : {"BACK1.PCX", "BACK2.PCX", "FONT.PCX", "FONT.CRD", "DEMO.TXT", "DEMO.BIN", "DEMO.QZ"})
        std::filesystem::copy_file(src / f, f);
    writefile("QZ.EXE", dosprogram(3000, 5));  // any DOS program: the layout does not depend on it
    loadproject(readfile("DEMO.QZ"));

    ASSERT_EQ(compileto("DEMO.EXE").fail, compile_ok);
    bytes out = readfile("DEMO.EXE");
    EXPECT_NE(offsets.bin[0], 0u);
    EXPECT_NE(offsets.bin[1], 0u);
    EXPECT_EQ(offsets.text - offsets.ansi, 4000u);
    EXPECT_GT(le16(out, offsets.text), 100);

    // Every cell of the coordinate file lies inside the picture; the cells
    // together hold every glyph pixel of it, and no two characters look alike.
    bytes pict = readfile("FONT.PCX");
    bytes px(64000);
    pcx_decode(pict.data(), pict.size(), px.data());
    int w = out[offsets.font], h = out[offsets.font + 1];
    ASSERT_GT(w * h, 0);
    bytes crd = readfile("FONT.CRD");
    ASSERT_EQ(crd.size(), 288u);
    std::vector<bool> covered(64000);
    std::set<bytes> shapes;
    for (int k = 0; k < 95; ++k) {
        int x = crd[2 + k * 3] | crd[3 + k * 3] << 8, y = crd[4 + k * 3];
        ASSERT_LE(x + w, 320) << k;
        ASSERT_LE(y + h, 200) << k;
        bytes cell = slice(out, offsets.font + 2 + (size_t)k * w * h, (size_t)w * h);
        bytes shape;
        for (int i = 0; i < w * h; ++i) {
            EXPECT_EQ(cell[i], px[(y + i / w) * 320 + x + i % w]);
            shape.push_back(cell[i] != 0);
            covered[(y + i / w) * 320 + x + i % w] = true;
        }
        int ink = (int)std::count(shape.begin(), shape.end(), 1);
        if (k == 0) {
            EXPECT_EQ(ink, 0) << "the blank";
        } else {
            EXPECT_GT(ink, 4) << (char)(32 + k);
        }
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 95u);
    for (int i = 0; i < 64000; ++i) {
        if (px[i] != 0) {
            ASSERT_TRUE(covered[i]) << "glyph pixel outside every cell at " << i % 320 << ", " << i / 320;
        }
    }
}
