// The terminal's key decoder: the input (after its first byte, which says
// where reads are cut) decoded in one read and in many gives the same keys
// and mouse events, and the decoder never holds more than one sequence's
// bound of bytes.
#include <algorithm>

#include "host/terminal/termkeys.h"
#include "tests/fuzz/fuzzdir.h"

namespace {

bool same(const termevent& a, const termevent& b)
{
    return a.what == b.what && a.word == b.word && a.col == b.col && a.row == b.row && a.button == b.button &&
           a.down == b.down;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t cut = data[0];
    const char* s = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;

    termkeys whole, split;
    std::vector<termevent> a, b;
    termkeys_feed(whole, s, n, a);
    FUZZ_CHECK(whole.buf.size() <= termkeys_longest, "%zu bytes held", whole.buf.size());
    termkeys_flush(whole, a);

    uint32_t x = cut * 2654435761u + 1;
    const uint32_t longest = cut % 4 == 0 ? 3 : cut % 4 == 1 ? 9 : 80;
    for (size_t i = 0; i < n;) {
        x = x * 1103515245u + 12345u;
        size_t k = std::min<size_t>(1 + (x >> 16) % longest, n - i);
        termkeys_feed(split, s + i, k, b);
        FUZZ_CHECK(split.buf.size() <= termkeys_longest, "%zu bytes held", split.buf.size());
        i += k;
    }
    termkeys_flush(split, b);

    FUZZ_CHECK(a.size() == b.size(), "%zu events in one read, %zu in pieces", a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        FUZZ_CHECK(same(a[i], b[i]), "event %zu: word %04x / %04x", i, a[i].word, b[i].word);
    for (const termevent& e : a)
        FUZZ_CHECK(e.what != termevent::key || e.word != 0, "a key word of 0");
    FUZZ_CHECK(!termkeys_pending(whole) && !termkeys_pending(split), "bytes left after the flush");
    return 0;
}
