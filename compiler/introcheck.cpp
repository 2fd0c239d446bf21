/*
 * Checks a finished intro executable against the layout its offset table describes. introread
 * takes the table from the file's last 256 bytes, then tests that each block ends where the next
 * begins, and last passes the bytes before the first block to stubcheck. stubcheck needs only the
 * header bytes and a size, so the compile also runs it on a stub before writing. introinspect
 * prints the layout that introread filled in, and only once it has returned true.
 */
#include "compiler/introcheck.h"

#include <algorithm>
#include <cinttypes>

#include "shell/printable.h"

namespace {

bool readat(FILE* f, uint64_t pos, uint8_t* buf, size_t n)
{
    return std::fseek(f, (long)pos, SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

std::string num(uint64_t v) { return std::to_string(v); }

unsigned le16(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

bool stubcheck(const uint8_t* head, size_t n, uint64_t size, std::string& why)
{
    if (size == 0 || n == 0) {
        why = "it is empty";
        return false;
    }
    // Both byte orders of the signature are accepted, as DOS does.
    if (n < 2 || !((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
        why = "it does not begin with an MZ header: not a DOS program";
        return false;
    }
    // This must come before the le16 reads below, which reach up to head[25].
    if (n < mzheadersize || size < mzheadersize) {
        why = "it is " + num(size) + " bytes, too short for an MZ header (28 bytes)";
        return false;
    }
    unsigned lastpage = le16(head + 2), pages = le16(head + 4), relocs = le16(head + 6);
    unsigned header = le16(head + 8) * 16u, reloctable = le16(head + 24);
    if (lastpage > 511 || pages == 0) {
        why = "its MZ header gives no load image size";
        return false;
    }
    // The image is counted in 512-byte pages, lastpage being the bytes used in the last one, or 0
    // when it is full: 3 pages with lastpage 100 give 1536 - 412 = 1124 bytes.
    uint64_t image = (uint64_t)pages * 512 - (lastpage ? 512 - lastpage : 0);
    if (header < mzheadersize || header > image) {
        why = "its MZ header (" + num(header) + " bytes) does not fit its load image (" + num(image) + " bytes)";
        return false;
    }
    // A relocation takes 4 bytes: 10 of them at offset 28 end at 68, which needs a header of 80
    // bytes, the next multiple of 16. Without relocations the table's offset is ignored.
    if (relocs && (uint64_t)reloctable + 4u * relocs > header) {
        why = "its relocation table lies outside its MZ header";
        return false;
    }
    // A file longer than its image passes: the extra bytes count as part of the stub.
    if (image > size) {
        why = "its MZ header claims " + num(image) + " bytes, the file holds " + num(size);
        return false;
    }
    if (size > 0xFFFFFFFFu) {
        why = "it is " + num(size) + " bytes, more than the offset table can address";
        return false;
    }
    return true;
}

bool introread(FILE* f, introlayout& l, std::string& why)
{
    // Cleared first, so that a failure before the stub check leaves stubdamaged false;
    // introinspect chooses its message by it.
    l = introlayout{};
    if (std::fseek(f, 0, SEEK_END) != 0) {
        why = "can't be read";
        return false;
    }
    long size = std::ftell(f);
    if (size < 0) {
        why = "can't be read";
        return false;
    }
    l.filesize = (uint64_t)size;
    // Room for the table, the settings and the 2 leading bytes of both the text and the font
    // block, 1160 bytes in all; it also keeps the subtraction below from wrapping.
    if (l.filesize < offrecsize + settingssize + 4) {
        why = "the file (" + num(l.filesize) + " bytes) is too short to hold the blocks and an offset table";
        return false;
    }
    uint8_t raw[offrecsize];
    if (!readat(f, l.filesize - offrecsize, raw, sizeof raw)) {
        why = "the offset table can't be read";
        return false;
    }
    offrec_unpack(raw, l.t);
    const offrec& t = l.t;

    for (int i = 0; i < 20; ++i)
        if (t.sprite[i] != 0 || t.cycle[i] != 0) {
            why = "sprite and cycle entries must be 0";
            return false;
        }
    if (!t.text || !t.font || !t.ansi || !t.misc) {
        why = "text, font, ansi or misc entry is 0";
        return false;
    }
    // Summed in 64 bits, so that a misc near 4 GiB can't wrap round to a match.
    if ((uint64_t)t.misc + settingssize + offrecsize != l.filesize) {
        why = "misc (" + num(t.misc) + ") + 900 + 256 is not the file size (" + num(l.filesize) + ")";
        return false;
    }
    // ansi may equal text because an empty ANSI screen is allowed, while text and font hold at
    // least their 2 leading bytes. introinspect subtracts neighbouring positions and relies on
    // this order.
    if (!(t.ansi <= t.text && t.text < t.font && t.font < t.misc)) {
        why = "the blocks are not in the order ansi <= text < font < misc";
        return false;
    }

    // Picture blocks follow the stub one after the other; the ANSI screen follows them.
    uint64_t next = 0;
    for (int i = 0; i < 20; ++i) {
        if (!t.bin[i])
            continue;
        // A first picture at 30000 puts the next filled slot at 30000 + 64768 = 94768; empty slots
        // between them are skipped.
        if (l.pictures > 0 && t.bin[i] != next) {
            why = "bin[" + num(i) + "] (" + num(t.bin[i]) + ") does not follow the previous picture block at " +
                  num(next);
            return false;
        }
        if (l.pictures == 0)
            l.stub = t.bin[i];
        ++l.pictures;
        next = (uint64_t)t.bin[i] + pictblocksize;
    }
    // Without pictures the ANSI screen is the first block, so the stub ends there.
    if (l.pictures == 0)
        l.stub = t.ansi;
    else if (next != t.ansi) {
        why = "ansi (" + num(t.ansi) + ") is not the end of the picture blocks (" + num(next) + ")";
        return false;
    }

    uint8_t b[2];
    if (!readat(f, t.text, b, 2)) {
        why = "the text count can't be read";
        return false;
    }
    l.textbytes = (uint32_t)(b[0] | b[1] << 8);
    if ((uint64_t)t.text + 2 + l.textbytes != t.font) {
        why = "the text block (2 + " + num(l.textbytes) + " bytes at " + num(t.text) + ") does not end at font (" +
              num(t.font) + ")";
        return false;
    }
    if (!readat(f, t.font, b, 2)) {
        why = "the cell size can't be read";
        return false;
    }
    l.w = b[0];
    l.h = b[1];
    // With 8x16 cells the 95 glyphs take 12160 bytes, so misc must be font + 12162.
    if ((uint64_t)t.font + 2 + (uint64_t)glyphcount * l.w * l.h != t.misc) {
        why = "the font block (cells " + num(l.w) + "x" + num(l.h) + " at " + num(t.font) +
              ") does not end at misc (" + num(t.misc) + ")";
        return false;
    }
    uint8_t head[mzheadersize] = {};
    // A stub may be shorter than a header; the limit keeps bytes of the first block from being
    // checked as part of it.
    size_t n = std::min<size_t>(sizeof head, l.stub);
    std::string stubwhy;
    if (!readat(f, 0, head, n) || !stubcheck(head, n, l.stub, stubwhy)) {
        l.stubdamaged = true;
        why = "the player stub (" + num(l.stub) + " bytes before the first block) is damaged: " + stubwhy;
        return false;
    }
    return true;
}

int introinspect(const char* path, FILE* out, FILE* err)
{
    std::string shown = printable(path);
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", shown.c_str());
        return 1;
    }
    introlayout l;
    std::string why;
    bool ok = introread(f, l, why);
    std::fclose(f);
    if (!ok) {
        std::fprintf(err, "qz: %s %s: %s\n", shown.c_str(), l.stubdamaged ? "is damaged" : "has no valid offset table",
                     why.c_str());
        return 1;
    }
    const offrec& t = l.t;
    std::fprintf(out, "%s: %" PRIu64 " bytes, offset table valid\n\n", shown.c_str(), l.filesize);
    std::fprintf(out, "%-16s %10s %10s\n", "block", "position", "size");
    std::fprintf(out, "%-16s %10d %10" PRIu32 "\n", "player stub", 0, l.stub);
    for (int i = 0; i < 20; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "bin[%d] (%c)", i, 'A' + i);
        if (t.bin[i])
            std::fprintf(out, "%-16s %10" PRIu32 " %10" PRIu32 "\n", name, t.bin[i], pictblocksize);
        else
            std::fprintf(out, "%-16s %10d %10s\n", name, 0, "-");
    }
    std::fprintf(out, "%-16s %10" PRIu32 " %10" PRIu32 "\n", "ansi", t.ansi, t.text - t.ansi);
    std::fprintf(out, "%-16s %10" PRIu32 " %10" PRIu32 "   %" PRIu32 " text bytes\n", "text", t.text,
                 t.font - t.text, l.textbytes);
    std::fprintf(out, "%-16s %10" PRIu32 " %10" PRIu32 "   cells %dx%d\n", "font", t.font, t.misc - t.font, l.w,
                 l.h);
    std::fprintf(out, "%-16s %10" PRIu32 " %10" PRIu32 "\n", "misc", t.misc, settingssize);
    std::fprintf(out, "%-16s %10" PRIu64 " %10zu\n", "offset table", l.filesize - offrecsize, offrecsize);
    std::fprintf(out, "sprite[0..19] and cycle[0..19]: all 0\n");
    return 0;
}
