// PCX files written by ImageMagick and netpbm decode to exactly the palette
// indices and palette that Pillow reads from them.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "graphics/pcx.h"
#include "tests/compiler/compilefixture.h"

namespace {

const char* python()
{
    // Debian's python3 has Pillow; another python3 first on PATH may not.
    return std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
}

bool tools()
{
    // The chain stops at the first tool that is missing, and Pillow is looked for in the same
    // interpreter that later runs the reference script.
    std::string cmd = std::string("command -v convert >/dev/null 2>&1 && command -v ppmtopcx >/dev/null 2>&1 && ") +
                      python() + " -c 'import PIL' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

using encoders = pcfixture;

TEST_F(encoders, decode_like_pillow)
{
    if (!tools())
        GTEST_SKIP() << "needs ImageMagick's convert, netpbm's ppmtopcx and Pillow (Debian packages "
                        "imagemagick, netpbm, python3-pil)";
    std::string cmd = std::string(python()) + " " QZ_SOURCE_DIR "/tests/compiler/pcx_reference.py >names.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the encoders or the reference decoder failed";

    std::ifstream names("names.txt");
    std::string name;
    // A name that starts with "IM" counts for ImageMagick, and one with any other start counts for
    // netpbm.
    int pictures = 0, fromimagemagick = 0, fromnetpbm = 0;
    while (names >> name) {
        ++pictures;
        (name.rfind("IM", 0) == 0 ? fromimagemagick : fromnetpbm)++;
        bytes want = readfile(name + ".raw");
        bytes wantpal = readfile(name + ".pal");
        ASSERT_EQ(want.size(), 64000u) << name;
        ASSERT_EQ(wantpal.size(), 768u) << name;

        FILE* f = std::fopen((name + ".PCX").c_str(), "rb");
        ASSERT_TRUE(f) << name;
        bytes got(64000);
        EXPECT_EQ(pcx_decode(f, got.data()), 64000) << name;
        bytes pal(768);
        // The palette comes from the same open stream after decoding, so pcx_palette must find it
        // wherever pcx_decode left the file position.
        pcx_palette(f, pal.data());
        std::fclose(f);
        EXPECT_EQ(got, want) << name;
        EXPECT_EQ(pal, wantpal) << name;
    }
    // An empty names.txt would skip the loop and leave nothing compared; these minimum counts make
    // that fail, and also a script that covers just one of the two encoders.
    EXPECT_GE(fromimagemagick, 3);
    EXPECT_GE(fromnetpbm, 3);
}
