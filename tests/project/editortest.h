// Fixture and screen helpers of the editor tests: a fresh project on a
// powered-on PC, and expected screens compared cell by cell.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "host/pc/dos.h"
#include "project/qzrec.h"
#include "tests/fixture.h"

// A whole text screen: characters and attributes, row by row.
struct textscreen {
    std::string ch[25], at[25];

    textscreen(char c = ' ', uint8_t a = 0)
    {
        for (int y = 0; y < 25; ++y) {
            ch[y].assign(80, c);
            at[y].assign(80, (char)a);
        }
    }
    void put(int x, int y, const std::string& s, uint8_t a)
    {
        for (size_t i = 0; i < s.size(); ++i) {
            ch[y][x + i] = s[i];
            at[y][x + i] = (char)a;
        }
    }
    static textscreen shown()
    {
        textscreen s;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                s.ch[y][x] = (char)cellch(x, y);
                s.at[y][x] = (char)cellattr(x, y);
            }
        return s;
    }
};

inline std::string hexattrs(const std::string& a)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : a)
        s += {d[c >> 4], d[c & 15], ' '};
    return s;
}

inline void expect_screen(const textscreen& want)
{
    textscreen got = textscreen::shown();
    for (int y = 0; y < 25; ++y) {
        EXPECT_EQ(got.ch[y], want.ch[y]) << "characters of row " << y;
        EXPECT_EQ(hexattrs(got.at[y]), hexattrs(want.at[y])) << "attributes of row " << y;
    }
}

// The editor's empty window on the desktop shade.
inline textscreen editorframe()
{
    textscreen s('\xB0', 0x78);
    s.put(5, 1, "\xC9\xCD[\xFE]" + std::string(64, '\xCD') + "\xBB", 0x78);
    s.put(8, 1, "\xFE", 0x7F);
    for (int y = 2; y <= 22; ++y)
        s.put(5, y, "\xBA" + std::string(68, ' ') + "\xBA", 0x78);
    s.put(5, 23, "\xC8" + std::string(68, '\xCD') + "\xBC", 0x78);
    return s;
}

// The window's inside of one editor row, columns 7 to 73: the line at
// column 7 and, on rows 16 and 17, the piece at column 57.
inline std::string editorline(const std::string& text, const std::string& piece = "")
{
    std::string s = text;
    s.resize(67, ' ');
    if (!piece.empty())
        s.replace(50, piece.size(), piece);
    return s;
}
inline std::string shownline(int row) { return celltext(7, row, 67); }

// The fresh project's editor screen.
inline textscreen defaulteditor()
{
    textscreen s = editorframe();
    auto line = [&](int row, const std::string& text) { s.put(7, row, text, 0x78); };
    line(2, "[A] Change Background Pictures");
    line(3, "[B] Font Picture X/Y               [        ].PCX [        ].PCX");
    line(4, "[C] Font Coordinates               [        ].CRD");
    line(5, "[D] Text                           [        ].TXT");
    line(6, "[E] Ansi                           [        ].BIN");
    line(7, "[F] MODule Music File              [        ].MOD");
    line(8, "[G] Scroller Start/End/Delay/Grain [0  ] [319] [0 ] [1 ]");
    line(9, "[H] Bounce Top/Bottom/Delay/Grain  [0  ] [0  ] [0 ] [0 ]");
    line(11, "[J] Change Palette Cycles");
    line(12, "[K] Fade in type                   [0 ]  Pop");
    line(13, "[L] Dir [U ]  Delay [0 ]  Grain [1 ]");
    line(14, "[M] Fade out type                  [0 ]  Pop");
    line(15, "[N] Dir [D ]  Delay [0 ]  Grain [1 ]");
    line(16, "[O] Text Fade out type             [0 ]  Pop");
    s.put(57, 16, "Dir [D] Del [0 ]", 0x78);
    line(17, "[P] Text Fade in type              [0 ]  Pop");
    s.put(57, 17, "Dir [U] Del [0 ]", 0x78);
    line(18, "[Q] Cursor ending line             [24]");
    line(22, "[F3][Alt-L]oad [F2][Alt-S]ave [F9][Alt-C]ompile");
    return s;
}

inline std::vector<uint8_t> projectbytes()
{
    std::vector<uint8_t> b(sizeof qz + sizeof misc);
    std::memcpy(b.data(), &qz, sizeof qz);
    std::memcpy(b.data() + sizeof qz, &misc, sizeof misc);
    return b;
}

inline void setname(char (&field)[namelen], const char* s)
{
    std::memset(field, 0, namelen);
    std::memcpy(field, s, std::min(std::strlen(s), (size_t)namelen));
}

struct editortest : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        freshproject();
    }
    // The project as the program loads and starts it: zeros, then the defaults.
    static void freshproject()
    {
        std::memset(&qz, 0, sizeof qz);
        std::memset(&misc, 0, sizeof misc);
        resetintro();
    }
    // A mark in a cell that every repaint of the editor covers with shade.
    static void mark() { scrnprint("*", 0, 0, 0x0F); }
    static bool marked() { return cellch(0, 0) == '*'; }
};
