// A project in a fresh directory: a player stub, the always-needed inputs,
// and PCX files made here by a small encoder.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/introcheck.h"
#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"
#include "project/qzrec.h"
#include "tests/fixture.h"
#include "tests/pcxencode.h"

using bytes = std::vector<uint8_t>;

inline void append(bytes& a, const bytes& b)
{
    size_t n = a.size();
    a.resize(n + b.size());
    if (!b.empty())
        std::memcpy(a.data() + n, b.data(), b.size());
}

// A 320 x 200 picture with long runs, single pixels and values from 192 up.
inline bytes testpicture(int seed)
{
    bytes p(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p[y * 320 + x] = (uint8_t)(x < 100 ? seed + y : x < 200 ? (x * 7 + y * seed) : seed * 3);
    return p;
}

inline bytes testpalette(int seed)
{
    bytes pal(768);
    for (int i = 0; i < 768; ++i)
        pal[i] = (uint8_t)(i * 5 + seed);
    return pal;
}

// A PCX file as encoders write it.
inline bytes pcxfile(const bytes& pixels, const bytes& pal) { return pcxencode(pixels, pal); }

// A PCX file of the given codes behind a blank header, then the palette.
inline bytes pcxcodes(const bytes& codes, const bytes& pal)
{
    bytes f(128, 0);
    append(f, codes);
    append(f, pal);
    return f;
}

inline bytes pattern(size_t n, int seed)
{
    bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (uint8_t)(i * 31 + seed);
    return b;
}

inline void setname(char (&field)[namelen], const char* name)
{
    std::memset(field, 0, namelen);
    std::memcpy(field, name, strnlen(name, namelen - 1));
}

struct compiletest : pcfixture {
    bytes stub = dosprogram(1234, 1);
    bytes ansi = pattern(4000, 2);
    bytes fontx = testpicture(9), fonty = testpicture(40);
    bytes fontxpal = testpalette(3);
    crdfile crd{};

    void SetUp() override
    {
        pcfixture::SetUp();
        freshproject();
    }
    // The project and its input files as a test starts with them.
    void freshproject()
    {
        std::memset(&qz, 0, sizeof qz);
        std::memset(&misc, 0, sizeof misc);
        resetintro();
        misc.scrldelay = 77;  // something to find in the settings block
        setname(qz.ansi, "SCREEN");
        setname(qz.text, "SCROLL");
        setname(qz.fontcrd, "FONT");
        setname(qz.fontpictx, "FONTX");
        writefile("QZ.EXE", stub);
        writefile("SCREEN.BIN", ansi);
        writefile("SCROLL.TXT", std::string("HELLO\r\n"));
        writefile("FONTX.PCX", pcxfile(fontx, fontxpal));
        writefile("FONTY.PCX", pcxfile(fonty, testpalette(4)));
        crd_fresh(crd);
        crd.charx = 4, crd.chary = 3;
        crd_set(crd.crds, 'A' - 32, 10, 20);
        writecrd();
    }
    void writecrd() { writefile("FONT.CRD", bytes((uint8_t*)&crd, (uint8_t*)&crd + sizeof crd)); }

    // Background slot i named Pi, its picture written.
    void addpicture(int slot)
    {
        std::string name = "P" + std::to_string(slot);
        setname(qz.backpict[slot], name.c_str());
        writefile(name + ".PCX", pcxfile(testpicture(slot), testpalette(slot)));
    }

    // Compile to OUT.EXE and read it with its table checked.
    bytes compileok(introlayout* l = nullptr)
    {
        compileresult r = compileto("OUT.EXE");
        EXPECT_EQ(r.fail, compile_ok) << compilemessage(r);
        FILE* f = std::fopen("OUT.EXE", "rb");
        EXPECT_TRUE(f);
        introlayout lay{};
        std::string why;
        if (f) {
            EXPECT_TRUE(introread(f, lay, why)) << why;
            std::fclose(f);
        }
        if (l)
            *l = lay;
        return readfile("OUT.EXE");
    }

    // A new file of the DOS file layer left behind.
    static bool hastemp()
    {
        for (auto& name : dirfiles())
            if (name.rfind(".qznew-", 0) == 0)
                return true;
        return false;
    }

    static std::vector<std::string> dirfiles()
    {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator("."))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

inline bytes slice(const bytes& b, size_t at, size_t n)
{
    if (at > b.size())
        return {};
    return bytes(b.begin() + (long)at, b.begin() + (long)std::min(b.size(), at + n));
}

inline uint16_t le16(const bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
