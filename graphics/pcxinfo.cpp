/*
 * Explains in words how a file departs from the one PCX layout the system accepts. describe
 * returns at once when the header can't be used, and otherwise gathers every header and palette
 * fault before joining them. Only a file without such faults has its codes decoded, to see whether
 * they yield all the pixels. The pixels pointer is passed by reference and set to null once
 * filled, which tells pcx_describe whether it must still decode the file itself.
 */
#include "graphics/pcxinfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/pcx.h"

namespace {

// Low byte first: 3F 01 gives 63 + 256 = 319.
uint16_t get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// A few kinds of file that are named as pictures by mistake.
std::string kindof(const uint8_t* b, size_t n)
{
    // The length is tested first, so a very short file is never compared past its end.
    auto starts = [&](const char* magic, size_t len) { return n >= len && std::memcmp(b, magic, len) == 0; };
    if (starts("\x89PNG", 4))
        return "a PNG picture";
    if (starts("GIF8", 4))
        return "a GIF picture";
    if (starts("\xFF\xD8\xFF", 3))
        return "a JPEG picture";
    if (starts("BM", 2))
        return "a BMP picture";
    if (starts("P6", 2) || starts("P5", 2))
        return "a netpbm picture";
    // One control byte other than tab, line feed or carriage return rules text out. Bytes from 128
    // up pass, so accented letters still count as text.
    bool text = n > 0;
    for (size_t i = 0; i < n && text; ++i)
        text = b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || (b[i] >= 32 && b[i] != 127);
    return text ? "text" : "";
}

std::string colours(int bits, int planes)
{
    if (planes == 3 && bits == 8)
        return "24-bit colour (3 planes of 8 bits)";
    if (planes == 1 && bits == 8)
        return "256 colours (1 plane of 8 bits)";
    // Both factors are raw header bytes and their product can reach 65025, so the shift is capped
    // at 24. Four planes of 1 bit give 16 colours.
    long n = 1L << std::min(24, bits * planes);
    return std::to_string(n) + " colours (" + std::to_string(planes) + " plane" + (planes == 1 ? "" : "s") +
           " of " + std::to_string(bits) + " bit" + (bits == 1 ? "" : "s") + ")";
}

}  // namespace

// raw must hold 128 bytes. Nothing is checked here; the values are taken as they stand.
pcxheader pcx_header(const uint8_t* raw)
{
    pcxheader h;
    h.manufacturer = raw[0];
    h.version = raw[1];
    h.encoding = raw[2];
    h.bitsperpixel = raw[3];
    h.xmin = get16(raw + 4);
    h.ymin = get16(raw + 6);
    h.xmax = get16(raw + 8);
    h.ymax = get16(raw + 10);
    h.hdpi = get16(raw + 12);
    h.vdpi = get16(raw + 14);
    std::memcpy(h.colormap, raw + 16, sizeof h.colormap);
    h.reserved = raw[64];
    h.planes = raw[65];
    h.bytesperline = get16(raw + 66);
    h.paletteinfo = get16(raw + 68);
    h.hscreen = get16(raw + 70);
    h.vscreen = get16(raw + 72);
    std::memcpy(h.filler, raw + 74, sizeof h.filler);
    return h;
}

namespace {

// pcx_describe; pixels becomes nullptr when it was filled here.
std::string describe(FILE* f, uint8_t*& pixels)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return "can't be read";
    long size = std::ftell(f);
    std::rewind(f);
    uint8_t raw[pcxheadersize] = {};
    size_t got = std::fread(raw, 1, sizeof raw, f);
    if (size <= 0 || got == 0)
        return "an empty file, not a PCX picture";
    // Tested before the length, so a tiny text file is reported as text and not as a short PCX
    // file.
    if (raw[0] != 10) {
        std::string kind = kindof(raw, got);
        return (kind.empty() ? std::string("not") : kind + ", not") + " a PCX file";
    }
    if (got < sizeof raw)
        return "too short for a PCX file (" + std::to_string(size) + " bytes)";

    pcxheader h = pcx_header(raw);
    std::vector<std::string> faults;
    if (h.encoding != 1)
        faults.push_back("not run-length encoded");
    bool eightbit = h.planes == 1 && h.bitsperpixel == 8;
    if (!eightbit)
        faults.push_back(colours(h.bitsperpixel, h.planes) + ", not " + colours(8, 1));
    // The corners are inclusive: 0 and 319 make 320. Signed arithmetic lets swapped corners show
    // up as a zero or negative size.
    long w = (long)h.xmax - h.xmin + 1, hgt = (long)h.ymax - h.ymin + 1;
    if (w != pcxwidth || hgt != pcxheight)
        faults.push_back(std::to_string(w) + "x" + std::to_string(hgt) + " pixels, not 320x200");
    else if (eightbit && h.bytesperline != pcxwidth)
        faults.push_back("rows of " + std::to_string(h.bytesperline) + " bytes, not 320");
    uint8_t marker = 0;
    // The size test needs 128 + 768 + 1 = 897 bytes, which keeps the marker's offset from falling
    // inside the header.
    bool haspal = size >= pcxheadersize + pcxpalsize + 1 && std::fseek(f, size - pcxpalsize - 1, SEEK_SET) == 0 &&
                  std::fread(&marker, 1, 1, f) == 1 && marker == pcxpalmarker;
    if (!haspal)
        faults.push_back("no 256-colour palette at its end (no byte 12 before the last 768 bytes)");
    if (faults.empty()) {
        // The codes before the palette must give all the pixels. More than
        // this many bytes of codes give them in any case.
        constexpr long enough = pcxheadersize + 2L * pcxpixels;
        // Stopping before the marker keeps palette bytes from being decoded as pixels: a
        // 50000-byte file passes on 49231 bytes, header included.
        long codes = std::min(size - pcxpalsize - 1, enough);
        std::vector<uint8_t> file((size_t)codes);
        std::rewind(f);
        if (std::fread(file.data(), 1, file.size(), f) != file.size())
            return "can't be read";
        // Static keeps 64000 bytes off the stack, but all calls share the buffer, so they must not
        // overlap.
        static uint8_t decoded[pcxpixels];
        int given = pcx_decode(file.data(), file.size(), decoded);
        // The decoder pads a short picture with zeros, so only its returned count reveals the
        // shortage.
        if (given < pcxpixels)
            faults.push_back("too short: its pixel data end after " + std::to_string(given) + " of 64000 pixels");
        else if (pixels) {
            // All 64000 from the codes before the palette: the pixels of the
            // whole file's decode.
            std::memcpy(pixels, decoded, pcxpixels);
            // While a pcx_decodecache stands, this spares a later pcx_decode of the same unchanged
            // file the work.
            pcx_remember(f, pixels, pcxpixels);
            pixels = nullptr;
        }
    }
    std::string out;
    for (auto& s : faults)
        out += (out.empty() ? "" : "; ") + s;
    return out;
}

}  // namespace

std::string pcx_describe(FILE* f, uint8_t* pixels)
{
    std::string what = describe(f, pixels);
    // Still set when a fault or a failed read kept describe from filling it. The caller thus gets
    // a picture even from a faulty file, decoded from everything after the header.
    if (pixels)
        pcx_decode(f, pixels);
    return what;
}
