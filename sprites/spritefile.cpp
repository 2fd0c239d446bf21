// The sprite file: records back to back, found by reading the two size bytes
// of each record before them. A change is written as a new file beside the
// sprite file, which replaces it only when complete, so that a failure at any
// point leaves the sprite file as it was.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "graphics/gtext.h"
#include "host/pc/dos.h"
#include "sprites/sprite.h"

namespace {

constexpr long chunkbytes = 15000;
constexpr uint32_t chunkbufbytes = chunkbytes + 5;

// The sprite file, open for reading, with its size.
struct spritefile {
    FILE* f = nullptr;
    long size = 0;
};

bool openspritefile(spritefile& sf)
{
    char name[sizeof datfile + 1] = {};
    std::memcpy(name, datfile, sizeof datfile);
    sf.f = dos_fopen(name, "r+b");
    if (!sf.f)
        return false;
    if (std::fseek(sf.f, 0, SEEK_END) != 0 || (sf.size = std::ftell(sf.f)) < 0) {
        std::fclose(sf.f);
        return false;
    }
    return true;
}

// The length of the record at p, or 0 when the file ends before it does.
long recordat(const spritefile& sf, long p)
{
    uint8_t head[sprite_headbytes];
    if (std::fseek(sf.f, p, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, sf.f) != sizeof head)
        return 0;
    long r = (long)spriterecbytes(head[0] + 1, head[1] + 1);
    return p + r <= sf.size ? r : 0;
}

// The position behind records 1 to count, or -1 when the file ends first.
long skiprecords(const spritefile& sf, int count)
{
    long p = 0;
    for (int i = 0; i < count; ++i) {
        long r = recordat(sf, p);
        if (!r)
            return -1;
        p += r;
    }
    return p;
}

bool copyrange(FILE* from, long start, long end, FILE* to, uint8_t* buf)
{
    if (std::fseek(from, start, SEEK_SET) != 0)
        return false;
    for (long p = start; p < end;) {
        size_t n = (size_t)(end - p < chunkbytes ? end - p : chunkbytes);
        if (std::fread(buf, 1, n, from) != n || std::fwrite(buf, 1, n, to) != n)
            return false;
        p += (long)n;
    }
    return true;
}

struct piece {
    const uint8_t* bytes;
    size_t n;
};

// The new sprite file: the old bytes before p, the pieces, then the old bytes
// from resume to the end. Closes the old file. 1 when the new file is in
// place, 0 when the old one is untouched.
int rebuild(spritefile& sf, long p, std::initializer_list<piece> pieces, long resume)
{
    dos_newfile nf;
    char name[sizeof datfile + 1] = {};
    std::memcpy(name, datfile, sizeof datfile);
    if (!dos_create(nf, name)) {
        std::fclose(sf.f);
        return 0;
    }
    uint8_t* buf = MYFARMALLOC(chunkbufbytes);
    if (!buf) {
        dos_discard(nf);
        std::fclose(sf.f);
        spritenomemory();
    }
    bool ok = copyrange(sf.f, 0, p, nf.f, buf);
    for (const piece& pc : pieces)
        ok = ok && std::fwrite(pc.bytes, 1, pc.n, nf.f) == pc.n;
    ok = ok && copyrange(sf.f, resume, sf.size, nf.f, buf);
    MYFARFREE(buf);
    std::fclose(sf.f);
    if (!ok) {
        dos_discard(nf);
        return 0;
    }
    return dos_commit(nf) ? 1 : 0;
}

}  // namespace

int spritesave(int n)
{
    if (!sprite.bitmap || n < 1)
        return 0;
    spritefile sf;
    if (!openspritefile(sf))
        return 0;
    long p = skiprecords(sf, n - 1);
    long old = p < 0 ? 0 : recordat(sf, p);
    if (!old) {
        std::fclose(sf.f);
        return 0;
    }
    uint8_t tail[sprite_tailbytes];
    spritetail(tail);
    size_t bitmapbytes = sprite_headbytes + (size_t)(sprite.bitmap[0] + 1) * (sprite.bitmap[1] + 1);
    if (!rebuild(sf, p, {{sprite.bitmap, bitmapbytes}, {tail, sizeof tail}}, p + old))
        return 0;
    saved = 1;
    return 1;
}

int spritedelete(int n)
{
    if (n < 1)
        return 0;
    spritefile sf;
    if (!openspritefile(sf))
        return 0;
    long p = skiprecords(sf, n - 1);
    long r = p < 0 ? 0 : recordat(sf, p);
    if (!r) {
        std::fclose(sf.f);
        return 0;
    }
    return rebuild(sf, p, {}, p + r);
}

int spriteinsert(int n)
{
    if (n < 0)
        return 0;
    spritefile sf;
    if (!openspritefile(sf))
        return 0;
    long p = skiprecords(sf, n);
    if (p < 0) {
        std::fclose(sf.f);
        return 0;
    }
    static const uint8_t empty[spriterecbytes(1, 1)] = {0, 0, 0, 0, 0, 0, 0};
    return rebuild(sf, p, {{empty, sizeof empty}}, p);
}

void checkfile()
{
    spritefile sf;
    if (!openspritefile(sf))
        return;
    int c = len();
    long est = 0;
    for (int i = 0; i < c; ++i) {
        // What the records claim, a cut last one included; a record whose
        // size bytes are missing adds nothing.
        uint8_t head[sprite_headbytes];
        if (std::fseek(sf.f, est, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, sf.f) != sizeof head)
            break;
        est += (long)spriterecbytes(head[0] + 1, head[1] + 1);
    }
    gprintfxy(0, 0, "Est size: %ld  Actual size: %ld", est, sf.size);
    std::fclose(sf.f);
}
