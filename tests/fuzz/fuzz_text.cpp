// Texts and ANSI art of today's files into code page 437: any bytes, no
// read beyond them; art keeps one byte for each character, text has no line
// end left.
#include "convert/cp437text.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool utf8 = utf8_looks(data, size);
    cp437text t = text_tocp437(data, size);
    FUZZ_CHECK(t.utf8 == utf8, "the text and the check disagree on UTF-8");
    FUZZ_CHECK(t.bytes.find_first_of("\r\n\t\x1a") == std::string::npos, "a line end, tab or Ctrl-Z is left");
    FUZZ_CHECK(t.bytes.size() <= size * 3 + 1, "%zu bytes from %zu", t.bytes.size(), size);
    for (auto& c : t.changes)
        FUZZ_CHECK(c.count > 0 && !textchange_line(c).empty(), "an empty change");
    cp437text a = art_tocp437(data, size);
    if (!utf8)
        FUZZ_CHECK(a.bytes == std::string((const char*)data, size), "art that is no UTF-8 changed");
    else
        FUZZ_CHECK(a.bytes.size() <= size, "%zu bytes of art from %zu", a.bytes.size(), size);
    return 0;
}
