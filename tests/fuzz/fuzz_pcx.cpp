// PCX pictures: the compile's three decoding paths (file to buffer, file to
// stream, memory to buffer) and the palette against one plain reference
// decoder; the row walk of the picture drawing and cutting against a plain
// reference walk.
#include <algorithm>

#include "graphics/pcx.h"
#include "graphics/pcxdraw.h"
#include "host/pc/dos.h"
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "tests/fuzz/fuzzdir.h"

namespace {

// The compile's rule, the plain way: codes from byte 128, 64000 pixels, runs
// cut at the last pixel, zeros after the data end. The pixels the data gave.
int reference(const bytes& f, uint8_t* px)
{
    std::memset(px, 0, pcxpixels);
    size_t i = 128;
    int done = 0;
    while (done < pcxpixels && i < f.size()) {
        uint8_t b = f[i++];
        int count = 1;
        uint8_t v = b;
        if (b >= 192) {
            if (i >= f.size())
                break;
            v = f[i++];
            count = b - 192;
        }
        for (int k = 0; k < count && done < pcxpixels; ++k)
            px[done++] = v;
    }
    return done;
}

// The row walk: a code that ends on column 319 moves to the next row, one
// that reaches past it or past the last row ends the walk.
void referencewalk(const bytes& f, uint8_t* seg, std::vector<int>* visits)
{
    size_t i = 128;
    int x = 0, y = 0;
    while (i < f.size()) {
        int b = f[i++], c = 1, v = b;
        if (b >= 192) {
            if (i >= f.size())
                return;
            v = f[i++];
            c = b - 192;
        }
        for (int k = 0; k < c; ++k) {
            if (seg)
                seg[(uint16_t)(y * 320 + x + k)] = (uint8_t)v;
            if (visits)
                visits->insert(visits->end(), {x + k, y, v});
        }
        int e = x + c - 1;
        if (e == 319 && y < 199) {
            x = 0;
            ++y;
        } else {
            x = e + 1;
            if (x >= 320)
                return;
        }
    }
}

memfront fe;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    memfront_start(fe);  // the frame buffer that draw_pcx writes
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bytes file(data, data + size);
    fuzz_write("P.PCX", file);
    static uint8_t want[pcxpixels], got[pcxpixels];
    const int given = reference(file, want);

    int n = pcx_decode(data, size, got);
    FUZZ_CHECK(n == given && !std::memcmp(got, want, pcxpixels), "memory: %d pixels, reference %d", n, given);

    FILE* f = dos_fopen("P.PCX", "rb");
    FUZZ_CHECK(f, "P.PCX can't be opened");
    std::memset(got, 0xA5, sizeof got);
    n = pcx_decode(f, got);
    FUZZ_CHECK(n == given && !std::memcmp(got, want, pcxpixels), "file to buffer: %d pixels, reference %d", n, given);

    FILE* out = std::tmpfile();
    n = pcx_decode(f, out);
    std::rewind(out);
    size_t k = std::fread(got, 1, sizeof got, out);
    FUZZ_CHECK(std::fgetc(out) == EOF && k == (size_t)pcxpixels, "the stream holds %zu bytes or more", k);
    FUZZ_CHECK(n == given && !std::memcmp(got, want, pcxpixels), "file to stream: %d pixels, reference %d", n, given);
    std::fclose(out);

    uint8_t pal[pcxpalsize], wantpal[pcxpalsize] = {};
    pcx_palette(f, pal);
    size_t have = std::min<size_t>(size, pcxpalsize);
    std::memcpy(wantpal + pcxpalsize - have, data + size - have, have);
    FUZZ_CHECK(!std::memcmp(pal, wantpal, pcxpalsize), "the palette differs");
    std::fclose(f);

    // Drawing into the frame buffer (16-bit offsets) and cutting a rectangle.
    static uint8_t seg[65536];
    std::memset(pc.vga, 0, sizeof pc.vga);
    std::memset(seg, 0, sizeof seg);
    draw_pcx("P.PCX");
    referencewalk(file, seg, nullptr);
    FUZZ_CHECK(!std::memcmp(pc.vga, seg, sizeof seg), "draw_pcx differs from the row walk");

    int x1 = size > 4 ? data[size - 1] % 40 : 0, y1 = size > 4 ? data[size - 2] % 30 : 0;
    int x2 = x1 + (size > 4 ? data[size - 3] % 50 : 3), y2 = y1 + (size > 4 ? data[size - 4] % 40 : 3);
    bytes bitmap(2 + (size_t)(x2 - x1 + 1) * (y2 - y1 + 1) + 16, 0xEE), wantmap = bitmap;
    getimage_pcx((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2, bitmap.data(), "P.PCX");
    std::vector<int> visits;
    referencewalk(file, nullptr, &visits);
    wantmap[0] = (uint8_t)(x2 - x1);
    wantmap[1] = (uint8_t)(y2 - y1);
    size_t room = (size_t)(x2 - x1 + 1) * (y2 - y1 + 1), m = 0;
    for (size_t i = 0; i < visits.size(); i += 3)
        if (visits[i] >= x1 && visits[i] <= x2 && visits[i + 1] >= y1 && visits[i + 1] <= y2 && m < room)
            wantmap[2 + m++] = (uint8_t)visits[i + 2];
    FUZZ_CHECK(bitmap == wantmap, "getimage_pcx differs from the row walk");
    return 0;
}
