#include "graphics/pcx.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/pc/dos.h"

void pcx_start(pcxreader& r, FILE* f)
{
    r.f = f;
    r.p = r.end = r.buf;
    std::fseek(f, pcxheadersize, SEEK_SET);
}

void pcx_start(pcxreader& r, const uint8_t* file, size_t size)
{
    r.f = nullptr;
    r.p = file + std::min<size_t>(size, pcxheadersize);
    r.end = file + size;
}

bool pcx_fill(pcxreader& r)
{
    if (!r.f)
        return false;
    r.p = r.buf;
    r.end = r.buf + std::fread(r.buf, 1, sizeof r.buf, r.f);
    return r.p != r.end;
}

namespace {

constexpr int slack = 80;      // the most that one step below stores past its start
constexpr int fastbytes = 10;  // code bytes a step may read

// Codes from p while ten bytes of codes are at hand and o has room. A step
// takes eight code bytes at once: the single pixels before the first run
// code among them are stored as they stand, then that run, if any, is stored
// 16 bytes at a time and more for longer runs. Bytes stored past the pixels
// are overwritten by the next step.
inline uint8_t* fastcodes(const uint8_t*& p, const uint8_t* e, uint8_t* o, uint8_t* olim)
{
    static_assert(std::endian::native == std::endian::little, "code bytes are taken low byte first");
    while (e - p >= fastbytes && o <= olim) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        std::memcpy(o, &x, 8);
        // Bit 7 of each byte from 192 up: bits 7 and 6 both set.
        uint64_t runs = x & (x << 1) & 0x8080808080808080ull;
        if (!runs) {
            o += 8;
            p += 8;
            continue;
        }
        unsigned singles = (unsigned)std::countr_zero(runs) >> 3;
        o += singles;
        p += singles;
        unsigned n = p[0] - 192u;
        uint64_t w = p[1] * 0x0101010101010101ull;
        std::memcpy(o, &w, 8);
        std::memcpy(o + 8, &w, 8);
        for (unsigned k = 16; k < n; k += 8)
            std::memcpy(o + k, &w, 8);
        o += n;
        p += 2;
    }
    return o;
}

// Decode into chunk (of chunksize bytes), handing each full chunk to flush,
// until 64000 pixels are out; the rest after the data end is zeros. While
// the codes and the room allow, eight code bytes at a time (fastcodes): the
// decoding benchmark (bench_compile) shows it on pictures with short runs.
template <class flushfn>
int decode(pcxreader& c, uint8_t* chunk, int chunksize, flushfn flush)
{
    int done = 0, fill = 0;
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
    uint8_t value = 0;
    int count = 0;
    while (done < pcxpixels) {
        int room = std::min(chunksize - fill, pcxpixels - done) - slack;
        if (room >= 0 && c.end - c.p >= fastbytes) {
            uint8_t* o = fastcodes(c.p, c.end, chunk + fill, chunk + fill + room);
            int k = (int)(o - (chunk + fill));
            fill += k;
            done += k;
            continue;
        }
        // Near the end of the pixels, of the chunk or of the buffered codes.
        if (!pcx_code(c, value, count))
            break;
        put(value, std::min(count, pcxpixels - done));
    }
    int given = done;
    put(0, pcxpixels - done);
    if (fill > 0)
        flush(chunk, fill);
    return given;
}

}  // namespace

long pcx_decoded;

namespace {

struct keptpicture {
    std::vector<uint8_t> pixels;
    int given;
};
int cachedepth;
std::unordered_map<std::string, keptpicture> kept;

// The pixels kept for f, or nullptr; id gets f's identity while a cache
// stands (empty otherwise).
const keptpicture* lookup(FILE* f, std::string& id)
{
    id.clear();
    if (cachedepth == 0)
        return nullptr;
    id = dos_fileid(f);
    auto it = id.empty() ? kept.end() : kept.find(id);
    return it == kept.end() ? nullptr : &it->second;
}

void keep(const std::string& id, const uint8_t* pixels, int given)
{
    if (!id.empty())
        kept[id] = {std::vector<uint8_t>(pixels, pixels + pcxpixels), given};
}

int decodefile(FILE* f, uint8_t* pixels)
{
    ++pcx_decoded;
    pcxreader r;
    pcx_start(r, f);
    return decode(r, pixels, pcxpixels, [](const uint8_t*, int) {});
}

}  // namespace

pcx_decodecache::pcx_decodecache() { ++cachedepth; }

pcx_decodecache::~pcx_decodecache()
{
    if (--cachedepth == 0)
        kept.clear();
}

void pcx_remember(FILE* f, const uint8_t* pixels, int given)
{
    std::string id;
    if (!lookup(f, id))
        keep(id, pixels, given);
}

int pcx_decode(FILE* f, uint8_t* pixels)
{
    std::string id;
    if (const keptpicture* k = lookup(f, id)) {
        std::memcpy(pixels, k->pixels.data(), pcxpixels);
        return k->given;
    }
    int given = decodefile(f, pixels);
    keep(id, pixels, given);
    return given;
}

int pcx_decode(FILE* f, FILE* out)
{
    std::string id;
    if (const keptpicture* k = lookup(f, id)) {
        std::fwrite(k->pixels.data(), 1, pcxpixels, out);
        return k->given;
    }
    if (!id.empty()) {
        std::vector<uint8_t> pixels(pcxpixels);
        int given = decodefile(f, pixels.data());
        keep(id, pixels.data(), given);
        std::fwrite(pixels.data(), 1, pcxpixels, out);
        return given;
    }
    ++pcx_decoded;
    pcxreader r;
    uint8_t chunk[8192];
    pcx_start(r, f);
    return decode(r, chunk, (int)sizeof chunk, [out](const uint8_t* p, int n) {
        std::fwrite(p, 1, (size_t)n, out);
    });
}

int pcx_decode(const uint8_t* file, size_t size, uint8_t* pixels)
{
    ++pcx_decoded;
    pcxreader r;
    pcx_start(r, file, size);
    return decode(r, pixels, pcxpixels, [](const uint8_t*, int) {});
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

std::vector<uint8_t> pcx_encode(const uint8_t* pixels, const uint8_t* pal)
{
    std::vector<uint8_t> f(pcxheadersize, 0);
    auto put16 = [&](int at, int v) { f[at] = (uint8_t)v, f[at + 1] = (uint8_t)(v >> 8); };
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;  // run-length codes, 8 bits a pixel
    put16(8, pcxwidth - 1), put16(10, pcxheight - 1);
    put16(12, 72), put16(14, 72);
    f[65] = 1;  // one plane
    put16(66, pcxwidth), put16(68, 1);
    for (int y = 0; y < pcxheight; ++y) {
        const uint8_t* row = pixels + y * pcxwidth;
        for (int x = 0; x < pcxwidth;) {
            uint8_t v = row[x];
            int n = 1;
            while (x + n < pcxwidth && n < 63 && row[x + n] == v)
                ++n;
            if (n == 1 && v < 192)
                f.push_back(v);
            else
                f.push_back((uint8_t)(192 + n)), f.push_back(v);
            x += n;
        }
    }
    f.push_back(12);
    f.insert(f.end(), pal, pal + pcxpalsize);
    return f;
}
