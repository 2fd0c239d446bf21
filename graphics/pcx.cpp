#include "graphics/pcx.h"

#include <algorithm>
#include <cstring>

void pcx_start(pcxreader& r, FILE* f)
{
    r.f = f;
    r.pos = r.len = 0;
    std::fseek(f, pcxheadersize, SEEK_SET);
}

bool pcx_fill(pcxreader& r)
{
    r.pos = 0;
    r.len = std::fread(r.buf, 1, sizeof r.buf, r.f);
    return r.len > 0;
}

namespace {

// Codes from a file image in memory.
struct memcodes {
    const uint8_t* p;
    const uint8_t* end;
};

inline bool nextcode(memcodes& m, uint8_t& value, int& count)
{
    if (m.p == m.end)
        return false;
    uint8_t b = *m.p++;
    if (b < 192) {
        value = b;
        count = 1;
        return true;
    }
    if (m.p == m.end)
        return false;
    value = *m.p++;
    count = b - 192;
    return true;
}

inline bool nextcode(pcxreader& r, uint8_t& value, int& count) { return pcx_code(r, value, count); }

// Decode into chunk (of chunksize bytes), handing each full chunk to flush,
// until 64000 pixels are out; the rest after the data end is zeros.
template <class codes, class flushfn>
int decode(codes& c, uint8_t* chunk, int chunksize, flushfn flush)
{
    int done = 0, fill = 0, given = 0;
    uint8_t value = 0;
    int count = 0;
    auto put = [&](uint8_t v, int n) {
        while (n > 0) {
            int k = std::min(n, chunksize - fill);
            std::memset(chunk + fill, v, (size_t)k);
            fill += k;
            done += k;
            n -= k;
            if (fill == chunksize) {
                flush(chunk, fill);
                fill = 0;
            }
        }
    };
    while (done < pcxpixels && nextcode(c, value, count)) {
        if (count == 1 && fill < chunksize - 1) {
            chunk[fill++] = value;
            ++done;
        } else {
            put(value, std::min(count, pcxpixels - done));
        }
    }
    given = done;
    put(0, pcxpixels - done);
    if (fill > 0)
        flush(chunk, fill);
    return given;
}

}  // namespace

int pcx_decode(FILE* f, uint8_t* pixels)
{
    pcxreader r;
    pcx_start(r, f);
    return decode(r, pixels, pcxpixels, [](const uint8_t*, int) {});
}

int pcx_decode(FILE* f, FILE* out)
{
    pcxreader r;
    uint8_t chunk[8192];
    pcx_start(r, f);
    return decode(r, chunk, (int)sizeof chunk, [out](const uint8_t* p, int n) {
        std::fwrite(p, 1, (size_t)n, out);
    });
}

int pcx_decode(const uint8_t* file, size_t size, uint8_t* pixels)
{
    memcodes m{file + std::min<size_t>(size, pcxheadersize), file + size};
    return decode(m, pixels, pcxpixels, [](const uint8_t*, int) {});
}

void pcx_palette(FILE* f, uint8_t* pal)
{
    std::memset(pal, 0, pcxpalsize);
    if (std::fseek(f, 0, SEEK_END) != 0)
        return;
    long size = std::ftell(f);
    if (size <= 0)
        return;
    long have = std::min<long>(size, pcxpalsize);
    if (std::fseek(f, size - have, SEEK_SET) != 0)
        return;
    size_t got = std::fread(pal + (pcxpalsize - have), 1, (size_t)have, f);
    (void)got;  // a file that shrank meanwhile keeps zeros
}

void pcx_dacpalette(uint8_t* pal)
{
    for (int i = 0; i < pcxpalsize; ++i)
        pal[i] /= 4;
}
