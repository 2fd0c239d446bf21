// A small PCX encoder for tests and benchmarks: the 128-byte header of a
// 320x200 picture of one 8-bit plane, each row in runs of at most 63 that
// stop at the row's end (as encoders write them), byte 12, the palette.
#pragma once
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> pcxencode(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& pal)
{
    std::vector<uint8_t> f(128, 0);
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
    f[8] = 319 & 0xFF, f[9] = 319 >> 8, f[10] = 199, f[65] = 1, f[66] = 320 & 0xFF, f[67] = 320 >> 8;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320;) {
            uint8_t v = pixels[y * 320 + x];
            int n = 1;
            while (x + n < 320 && n < 63 && pixels[y * 320 + x + n] == v)
                ++n;
            if (n == 1 && v < 192)
                f.push_back(v);
            else
                f.push_back((uint8_t)(192 + n)), f.push_back(v);
            x += n;
        }
    f.push_back(12);
    f.insert(f.end(), pal.begin(), pal.end());
    return f;
}
