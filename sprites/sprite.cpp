// The current sprite, bitmap drawing, far memory and single sprite files.
#include "sprites/sprite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/gtext.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/pc.h"

spriterec sprite;
char datfile[13];
int num;
int saved;

uint32_t farheapsize = 448 * 1024;

namespace {

uint32_t farheapused;

// Each far block remembers its size in front of it.
struct alignas(std::max_align_t) farhead {
    uint32_t bytes;
};

int bitmapw(const uint8_t* bitmap) { return bitmap[0] + 1; }
int bitmaph(const uint8_t* bitmap) { return bitmap[1] + 1; }

// The bitmap walk: every pixel in stored order with its place.
template <class F>
void walk(const uint8_t* bitmap, F&& pixel)
{
    if (!bitmap)
        return;
    int w = bitmapw(bitmap), h = bitmaph(bitmap);
    const uint8_t* p = bitmap + sprite_headbytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixel(x, y, *p++);
}

}  // namespace

// The name of single sprite file n: datfile's base name, a dot, n - 1.
bool spritefilename(char* out, size_t size, int n)
{
    size_t l = strnlen(datfile, sizeof datfile);
    if (l <= 4)
        return false;  // no base name
    std::snprintf(out, size, "%.*s.%d", (int)(l - 4), datfile, n - 1);
    return true;
}

uint16_t sizeimage(int x2, int y2, int x3, int y3)
{
    // The low 16 bits, reckoned in unsigned arithmetic: a product of two
    // 16-bit spans can overflow a signed int.
    uint32_t w = (uint32_t)x3 - (uint32_t)x2 + 1u, h = (uint32_t)y3 - (uint32_t)y2 + 1u;
    return (uint16_t)(w * h + 12u);
}

void showimage(int x1, int y1, const uint8_t* bitmap)
{
    walk(bitmap, [&](int x, int y, uint8_t c) { putpixel(x1 + x, y1 + y, c); });
}

void overimage(int x1, int y1, const uint8_t* bitmap, const uint8_t* bitmap2)
{
    int w2 = bitmap2 ? bitmapw(bitmap2) : 0, h2 = bitmap2 ? bitmaph(bitmap2) : 0;
    walk(bitmap, [&](int x, int y, uint8_t c) {
        if (c)
            putpixel(x1 + x, y1 + y, c);
        else if (x < w2 && y < h2 && bitmap2[sprite_headbytes + y * w2 + x])
            putpixel(x1 + x, y1 + y, 0);
    });
}

void hideimage(int x1, int y1, const uint8_t* bitmap)
{
    walk(bitmap, [&](int x, int y, uint8_t) { putpixel(x1 + x, y1 + y, 0); });
}

void hiderange(int x1, int y1, int start, int end, const uint8_t* bitmap)
{
    walk(bitmap, [&](int x, int y, uint8_t c) {
        if (c >= start && c <= end)
            putpixel(x1 + x, y1 + y, 0);
    });
}

void flushkey() { bios_flushkeys(); }

void showsprite()
{
    cleardevice();
    if (!sprite.bitmap)
        return;
    int w = bitmapw(sprite.bitmap), h = bitmaph(sprite.bitmap);
    rectangle(sprite.xoff, sprite.yoff + 15, sprite.xoff + w + 1, sprite.yoff + h + 16);
    showimage(sprite.xoff + 1, sprite.yoff + 16, sprite.bitmap);
}

uint8_t* MYFARMALLOC(uint32_t bytes)
{
    if (bytes > MYFARCORELEFT())
        return nullptr;
    void* p = std::malloc(sizeof(farhead) + bytes);
    if (!p)
        return nullptr;
    static_cast<farhead*>(p)->bytes = bytes;
    farheapused += bytes;
    return static_cast<uint8_t*>(p) + sizeof(farhead);
}

int MYFARFREE(uint8_t* ptr)
{
    if (ptr) {
        farhead* h = reinterpret_cast<farhead*>(ptr - sizeof(farhead));
        farheapused -= h->bytes;
        std::free(h);
    }
    return 0;
}

uint32_t MYFARCORELEFT() { return farheapsize > farheapused ? farheapsize - farheapused : 0; }

void spritenomemory()
{
    gprintfxy(0, 0, "Not enough memory");
    bios_readkey();
    closegraph();
    host_exit(1, "Not enough memory");
}

int spriteread(int n)
{
    char name[32];
    if (!spritefilename(name, sizeof name, n))
        return 0;
    FILE* f = dos_fopen(name, "r+b");
    if (!f)
        return 0;
    uint8_t head[sprite_headbytes], tail[sprite_tailbytes];
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size < (long)sizeof head || std::fseek(f, 0, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, f) != sizeof head) {
        std::fclose(f);
        return 0;
    }
    int w = head[0] + 1, h = head[1] + 1;
    uint32_t pixels = (uint32_t)w * (uint32_t)h;
    // A file shorter than its record leaves the current sprite as it was.
    if ((unsigned long)size < spriterecbytes(w, h)) {
        std::fclose(f);
        return 0;
    }
    // The old bitmap goes first, so that its room can hold the new one.
    // sizeimage's 16 bits can't hold a 256 x 256 bitmap: the same rule in 32.
    MYFARFREE(sprite.bitmap);
    sprite.bitmap = nullptr;
    uint8_t* bitmap = MYFARMALLOC(pixels + 12);
    if (!bitmap) {
        std::fclose(f);
        spritenomemory();
    }
    bitmap[0] = head[0];
    bitmap[1] = head[1];
    bool whole = std::fread(bitmap + sprite_headbytes, 1, pixels, f) == pixels &&
                 std::fread(tail, 1, sizeof tail, f) == sizeof tail;
    std::fclose(f);
    if (!whole) {
        MYFARFREE(bitmap);  // a read error: no current sprite
        return 0;
    }
    sprite.bitmap = bitmap;
    sprite.xoff = tail[0];
    sprite.yoff = tail[1];
    sprite.rank = (uint16_t)(tail[2] | tail[3] << 8);
    num = n;
    showsprite();
    return 1;
}

// The record of the current sprite's tail: xoff, yoff, rank.
void spritetail(uint8_t* tail)
{
    tail[0] = sprite.xoff;
    tail[1] = sprite.yoff;
    tail[2] = (uint8_t)(sprite.rank & 0xFF);
    tail[3] = (uint8_t)(sprite.rank >> 8);
}

int spritesave2(int n)
{
    char name[32];
    if (!sprite.bitmap || !spritefilename(name, sizeof name, n))
        return 0;
    dos_newfile nf;
    if (!dos_create(nf, name))
        return 0;
    uint8_t tail[sprite_tailbytes];
    spritetail(tail);
    size_t bytes = sprite_headbytes + (size_t)bitmapw(sprite.bitmap) * bitmaph(sprite.bitmap);
    std::fwrite(sprite.bitmap, 1, bytes, nf.f);
    std::fwrite(tail, 1, sizeof tail, nf.f);
    if (!dos_commit(nf))
        return 0;
    saved = 1;
    return 1;
}

int len()
{
    char name[32];
    for (int i = 0; i < 32767; ++i)
        if (!spritefilename(name, sizeof name, i + 1) || dos::access(name, 0) != 0)
            return i;
    return 32767;
}
