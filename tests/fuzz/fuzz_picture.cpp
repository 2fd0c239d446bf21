// Pictures of today's files (PNG, JPEG, GIF, BMP, PCX of any size): decoded
// or refused with a reason, never read out of bounds; what decodes holds
// exactly its pixels.
#include "convert/picture.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rgbpicture p;
    std::string why;
    bool ok = picture_decode(data, size, p, why);
    if (ok) {
        FUZZ_CHECK(p.w > 0 && p.h > 0 && (long)p.w * p.h <= picturemaxpixels, "%dx%d", p.w, p.h);
        FUZZ_CHECK(p.rgb.size() == (size_t)p.w * p.h * 3, "%zu bytes for %dx%d", p.rgb.size(), p.w, p.h);
        FUZZ_CHECK(!p.format.empty(), "no format named");
    } else
        FUZZ_CHECK(!why.empty() && p.rgb.empty(), "refused without a reason");
    return 0;
}
