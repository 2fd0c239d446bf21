// PCX pictures as the system reads them: 320 x 200 pixels of one byte. The
// 128-byte header is skipped unread; the pixel data are codes, a byte below
// 192 being one pixel and a byte b from 192 up a run of b - 192 pixels of the
// value in the byte after it; the palette is the last 768 bytes of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int pcxwidth = 320;
constexpr int pcxheight = 200;
constexpr int pcxpixels = pcxwidth * pcxheight;  // 64000
constexpr long pcxheadersize = 128;
constexpr int pcxpalsize = 768;

// The codes of a picture's pixel data: the one reader of them, from a file
// through a buffer of its own or from a whole file held in memory.
struct pcxreader {
    FILE* f;             // nullptr: every code is at hand in memory
    const uint8_t* p;    // the next code byte
    const uint8_t* end;  // the end of the bytes at hand
    uint8_t buf[16384];
};

// Position f at the pixel data (byte 128) and start reading codes there.
void pcx_start(pcxreader& r, FILE* f);
// The codes of a file image of size bytes in memory (header included).
void pcx_start(pcxreader& r, const uint8_t* file, size_t size);

// The next code: count pixels (0 to 63) of value. False at the end of the
// file; a run whose value byte is missing ends the data too.
inline bool pcx_code(pcxreader& r, uint8_t& value, int& count);

// The compile's rule: exactly 64000 pixels from the codes, the part of a run
// past the last pixel dropped. A file that ends early gives pixels of value 0
// for the rest. Each returns the number of pixels the file's data supplied.
int pcx_decode(FILE* f, uint8_t* pixels);  // into 64000 bytes
int pcx_decode(FILE* f, FILE* out);        // straight to a stream, 64000 bytes
// The same over a whole file held in memory (header included).
int pcx_decode(const uint8_t* file, size_t size, uint8_t* pixels);

// While one stands, each picture file is decoded once: a later decode of
// the same file, unchanged since (dos_fileid), gives the pixels kept from
// the first. A command that reads the pictures twice (qz compile's check,
// then its compile) takes one. Nested ones share the first one's pixels.
struct pcx_decodecache {
    pcx_decodecache();
    ~pcx_decodecache();
    pcx_decodecache(const pcx_decodecache&) = delete;
    pcx_decodecache& operator=(const pcx_decodecache&) = delete;
};
// Pixels given to a decode from outside (a whole file decoded in memory),
// kept for the decodes of f while a cache stands.
void pcx_remember(FILE* f, const uint8_t* pixels, int given);
extern long pcx_decoded;  // the decodes actually run, of files and in memory (for the tests)

// The file's last 768 bytes, red, green, blue for colours 0 to 255 in the
// file's range 0 to 255. A file shorter than that gives 0 for the bytes that
// would lie before its start.
void pcx_palette(FILE* f, uint8_t* pal);

// A palette for the VGA colour registers: every byte divided by 4.
void pcx_dacpalette(uint8_t* pal);

// ---------------------------------------------------------------------------

bool pcx_fill(pcxreader& r);

inline bool pcx_code(pcxreader& r, uint8_t& value, int& count)
{
    if (r.p == r.end && !pcx_fill(r))
        return false;
    uint8_t b = *r.p++;
    if (b < 192) {
        value = b;
        count = 1;
        return true;
    }
    if (r.p == r.end && !pcx_fill(r))
        return false;
    value = *r.p++;
    count = b - 192;
    return true;
}

// A 320x200 picture (64000 pixels, the 768-byte palette) as a PCX file as
// encoders write it: the header, each row in runs of at most 63 that stop at
// the row's end, byte 12, the palette.
std::vector<uint8_t> pcx_encode(const uint8_t* pixels, const uint8_t* pal);
