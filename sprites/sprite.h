// The sprite file library: sprites (bitmaps with a placement offset and a
// rank) kept in single files or back to back in one sprite file, and the
// routines that draw and erase bitmaps in graphics mode.
#pragma once
#include <cstddef>
#include <cstdint>

// A bitmap: byte 0 width - 1, byte 1 height - 1, then the pixels row by row
// from the top, one byte each.
//
// A sprite record, on disk, w x h + 6 bytes:
//   0            w - 1
//   1            h - 1
//   2 .. wh+1    the pixels, row by row
//   wh+2         xoff
//   wh+3         yoff
//   wh+4, wh+5   rank, low byte first
// Single sprite file n (from 1) is the base name of datfile (without its
// four-character extension), a dot and n - 1; it holds one record. The
// sprite file datfile holds records back to back, sprite 1 first, with no
// header, count or index.
constexpr int sprite_headbytes = 2;  // w - 1, h - 1
constexpr int sprite_tailbytes = 4;  // xoff, yoff, rank
constexpr uint32_t spriterecbytes(int w, int h) { return (uint32_t)w * (uint32_t)h + 6; }
static_assert(spriterecbytes(1, 1) == 7);
static_assert(spriterecbytes(256, 256) == 65542);

struct spriterec {
    uint8_t xoff;
    uint8_t yoff;
    uint16_t rank;
    uint8_t* bitmap;  // from MYFARMALLOC; spriteread replaces it
};

extern spriterec sprite;  // the current sprite
extern char datfile[13];  // name of the sprite file
extern int num;           // number of the sprite last read
extern int saved;         // 1 after a successful save

// Bytes to allocate for a bitmap of the rectangle: its pixels and 12 more.
uint16_t sizeimage(int x2, int y2, int x3, int y3);

// Drawing, pixel by pixel through putpixel.
void showimage(int x1, int y1, const uint8_t* bitmap);
// bitmap with 0 transparent; where it is 0 and bitmap2 (drawn there before) is
// not, colour 0.
void overimage(int x1, int y1, const uint8_t* bitmap, const uint8_t* bitmap2);
void hideimage(int x1, int y1, const uint8_t* bitmap);
// Colour 0 where the bitmap's pixel lies from start to end, both included.
void hiderange(int x1, int y1, int start, int end, const uint8_t* bitmap);
void flushkey();
// Clears the screen and shows the current sprite in a frame.
void showsprite();

// The name of single sprite file n; false when datfile has no base name.
bool spritefilename(char* out, size_t size, int n);
// The last four bytes of the current sprite's record.
void spritetail(uint8_t* tail);

// Single sprite files. 1 on success, 0 when the file can't be opened or
// created, or (spriteread) is shorter than its record claims, and then the
// current sprite is kept. spriteread releases the current bitmap before it
// allocates the new one.
int spriteread(int n);
int spritesave2(int n);
// The sprite file. 1 on success; 0 when a file can't be opened or created,
// when record n is not in the file, or when the file is shorter than its
// records claim, and then the file is as it was. Every change writes a new
// file beside the sprite file and moves it over the sprite file only when
// complete.
int spritesave(int n);    // replaces record n by sprite
int spritedelete(int n);  // removes record n
int spriteinsert(int n);  // an empty 1 x 1 record behind record n (0: at the front)
// The number of single sprite files from number 0 up to the first missing one.
int len();
// Shows the size the sprite file should have beside its real size.
void checkfile();

// Far memory, from a heap of farheapsize bytes.
extern uint32_t farheapsize;
uint8_t* MYFARMALLOC(uint32_t bytes);  // nullptr when no memory is left
int MYFARFREE(uint8_t* ptr);           // always 0
uint32_t MYFARCORELEFT();

// "Not enough memory" on the graphics screen, a key, text mode, and the
// program ends with exit status 1.
[[noreturn]] void spritenomemory();
