// Music modules made for the tests: a header of the chosen form, patterns
// and sample data of the sizes the header gives, and ways to damage them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct modspec {
    const char* sig = "M.K.";  // nullptr: the 15-sample form
    int channels = 4;
    int orders = 2;
    std::vector<uint8_t> order = {0, 1};
    std::vector<uint16_t> lengths = {100, 0, 50};  // in words; the rest are empty
    std::vector<std::pair<uint16_t, uint16_t>> loops = {{10, 20}};  // start, length in words
};

inline std::vector<uint8_t> makemod(const modspec& m)
{
    int samples = m.sig ? 31 : 15;
    std::vector<uint8_t> f(20 + samples * 30 + 2 + 128 + (m.sig ? 4 : 0), 0);
    std::memcpy(f.data(), "test module", 11);
    uint32_t sampledata = 0;
    for (size_t s = 0; s < m.lengths.size(); ++s) {
        uint8_t* h = f.data() + 20 + s * 30;
        h[22] = (uint8_t)(m.lengths[s] >> 8), h[23] = (uint8_t)m.lengths[s];
        h[25] = 64;
        if (s < m.loops.size()) {
            h[26] = (uint8_t)(m.loops[s].first >> 8), h[27] = (uint8_t)m.loops[s].first;
            h[28] = (uint8_t)(m.loops[s].second >> 8), h[29] = (uint8_t)m.loops[s].second;
        } else
            h[29] = 1;
        sampledata += 2u * m.lengths[s];
    }
    uint8_t* song = f.data() + 20 + samples * 30;
    song[0] = (uint8_t)m.orders, song[1] = 127;
    int patterns = 0;
    for (size_t i = 0; i < m.order.size(); ++i) {
        song[2 + i] = m.order[i];
        patterns = std::max(patterns, m.order[i] + 1);
    }
    if (m.sig)
        std::memcpy(song + 130, m.sig, 4);
    f.resize(f.size() + (size_t)patterns * 64 * m.channels * 4 + sampledata, 0x11);
    return f;
}
