// PCX files for tests and benchmarks: a 320x200 picture of one 8-bit plane
// as encoders write it (graphics/pcx.h's pcx_encode: rows in runs that stop
// at the row's end, byte 12, the palette).
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pcx.h"

inline std::vector<uint8_t> pcxencode(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& pal)
{
    return pcx_encode(pixels.data(), pal.data());
}
