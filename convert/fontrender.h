// A font of today's files as the intro's: the 95 characters 32 to 126 drawn
// into equal cells of one or two 320x200 pictures, with their coordinate
// file. TrueType, OpenType, PCF and BDF fonts through FreeType; the PC
// console's PSF fonts (gzip-compressed too) read by qz. Glyph pixels use
// the font colours 241 to 255, 0 (black) is transparent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonteditor/crdfile.h"

struct fontstyle {
    uint8_t top[3] = {0xFF, 0xE6, 0x3C};     // the gradient's colour at the top of the glyphs
    uint8_t bottom[3] = {0xFF, 0x3C, 0x14};  // and at their bottom
    bool outline = false;
    bool shadow = false;
};

constexpr int fontfirstcolour = 241;  // 241 to 255: the glyphs' colours

struct fontsheet {
    std::vector<std::vector<uint8_t>> pictures;  // one or two of 64000 pixels
    uint8_t pal[768];                            // the same palette for both
    crdfile crd;
    std::string kind;               // "TrueType", "PSF 2", ...
    std::string family;             // the font's name where it has one
    int scale = 1;                  // bitmap fonts: the whole multiple drawn
    int originx = 0, baseline = 0;  // the pen's start and the baseline in each cell
    std::vector<int> missing;       // characters the font has no glyph for
};

// The font file held in memory drawn at size pixels to the em (bitmap
// fonts: the nearest whole multiple of their height); false, with one line
// for a person in why, when the file is damaged or of a kind not read, or
// the cells won't fit two pictures.
bool font_render(const uint8_t* data, size_t n, int size, const fontstyle& style, fontsheet& out, std::string& why);

// A gzip stream unpacked, at most limit bytes; false when it is damaged or
// larger.
bool font_gunzip(const uint8_t* data, size_t n, std::vector<uint8_t>& out, size_t limit);
