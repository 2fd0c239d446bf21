// What a file named as a picture really is, read from its PCX header and its
// size: the system's rule (graphics/pcx.h) takes every file for a 320 x 200
// picture of one 8-bit plane with its palette at the end, and this says where
// a file is not one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The 128-byte PCX header, little-endian.
struct pcxheader {
    uint8_t manufacturer;  // 10
    uint8_t version;
    uint8_t encoding;      // 1: run-length codes
    uint8_t bitsperpixel;  // per plane
    uint16_t xmin, ymin, xmax, ymax;
    uint16_t hdpi, vdpi;
    uint8_t colormap[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytesperline;  // per plane
    uint16_t paletteinfo;
    uint16_t hscreen, vscreen;
    uint8_t filler[54];
};
static_assert(sizeof(pcxheader) == 128);
static_assert(offsetof(pcxheader, xmin) == 4 && offsetof(pcxheader, colormap) == 16);
static_assert(offsetof(pcxheader, planes) == 65 && offsetof(pcxheader, bytesperline) == 66);

constexpr uint8_t pcxpalmarker = 12;  // the byte before a 256-colour palette

// The header from its 128 bytes.
pcxheader pcx_header(const uint8_t* raw);

// Empty when f holds a run-length PCX picture of 320 x 200 pixels in one
// plane of 8 bits, rows of 320 bytes, and the marker byte 12 before its last
// 768 bytes; otherwise what the file is, for a person ("24-bit colour (3
// planes of 8 bits), not 256 colours (1 plane of 8 bits)", "a PNG picture,
// not a PCX file", "too short for a PCX file (40 bytes)"; several faults are
// joined by "; "). pixels (when given) gets the picture as pcx_decode gives
// it, from the same reading of the file where its data are whole.
std::string pcx_describe(FILE* f, uint8_t* pixels = nullptr);
