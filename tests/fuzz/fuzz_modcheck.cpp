// Music modules: the check reads any file without reading past it; what it
// takes is one the player can lay out: a known form, 1 to 128 orders, every
// order naming a stored pattern, the header, the patterns and the samples
// within the file.
#include <cstring>

#include "check/modcheck.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::tmpfile();
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fflush(f);
    modinfo info{};
    std::string why = modcheck(f, &info);
    std::fclose(f);
    if (!why.empty())
        return 0;
    FUZZ_CHECK(info.samples == 31 || info.samples == 15, "taken with %d samples", info.samples);
    FUZZ_CHECK(info.channels == 4 || info.channels == 6 || info.channels == 8, "%d channels", info.channels);
    FUZZ_CHECK(info.orders >= 1 && info.orders <= 128, "a song of %d orders", info.orders);
    FUZZ_CHECK(info.patterns >= 1 && info.patterns <= (info.samples == 31 ? 128 : 64), "%d patterns", info.patterns);
    size_t head = 20 + 30 * (size_t)info.samples + 2 + 128 + (info.samples == 31 ? 4 : 0);
    size_t need = head + (size_t)info.patterns * 64 * 4 * (size_t)info.channels;
    for (int s = 0; s < info.samples; ++s)
        need += 2u * (size_t)(data[20 + 30 * s + 22] << 8 | data[20 + 30 * s + 23]);
    FUZZ_CHECK(need <= size, "taken, but it needs %zu bytes of the file's %zu", need, size);
    for (int i = 0; i < 128; ++i)
        FUZZ_CHECK(data[head - 128 - (info.samples == 31 ? 4 : 0) + i] < info.patterns, "order %d past the patterns",
                   i);
    return 0;
}
