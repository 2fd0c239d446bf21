// Quantising through libimagequant: an RGBA picture to at most N colours
// whose values the VGA's 6-bit registers show as they are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct quantised {
    std::vector<uint8_t> index;  // one a pixel
    std::vector<uint8_t> rgb;    // 3 a colour: 8-bit values whose top 6 bits are the register value
};

// w x h pixels of red, green, blue, alpha; with fixedblack, black is one of
// the colours. False, with why, when the quantiser fails.
bool quantise(const std::vector<uint8_t>& rgba, int w, int h, int colours, bool fixedblack, bool dither,
              quantised& out, std::string& why);

// A register value of 0 to 63 as an 8-bit value that divides back to it.
inline uint8_t widen(int v6) { return (uint8_t)((v6 * 255 + 31) / 63); }
