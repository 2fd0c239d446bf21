// Pictures written as PNG files (Debian's libpng): a 320x200 frame of the
// 256-colour mode, its pixels and its colour registers.
#pragma once
#include <cstdint>
#include <string>

// The frame (64000 pixel bytes, one row of 320 after the other) with the
// colour registers dac (768 values of 0 to 63, widened to 0 to 255) as an
// 8-bit paletted PNG at path; false with the reason in why.
bool png_writeframe(const std::string& path, const uint8_t* pixels, const uint8_t* dac, std::string& why);
