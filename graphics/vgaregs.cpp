/*
 * Drives the VGA palette and the retrace wait through port reads and writes, and copies picture
 * data in memory. The palette calls depend on the DAC stepping its own index after three data
 * bytes, so the short forms carry on where the previous access stopped. The scroll redraws once
 * after each retrace wait.
 */
#include "graphics/vgaregs.h"

#include "host/pc/pc.h"
#include "host/pc/ports.h"

enum : uint16_t { dacread = 0x3C7, dacwrite = 0x3C8, dacdata = 0x3C9, inputstatus1 = 0x3DA };
constexpr uint8_t retracebit = 0x08;

void SETRGB(uint16_t colour, uint16_t red, uint16_t green, uint16_t blue)
{
    outportb(dacwrite, (uint8_t)colour);
    SETRGB2(red, green, blue);
}

void SETRGB2(uint16_t red, uint16_t green, uint16_t blue)
{
    outportb(dacdata, (uint8_t)red);
    outportb(dacdata, (uint8_t)green);
    outportb(dacdata, (uint8_t)blue);
}

void SETALLRGB(const uint8_t* table)
{
    outportb(dacwrite, 0);
    // 765 bytes are sent, so colour 255 keeps its old value.
    for (int i = 0; i < 255 * 3; ++i)
        outportb(dacdata, table[i]);
}

void GETRGB(uint16_t colour, uint8_t* rgb)
{
    outportb(dacread, (uint8_t)colour);
    GETRGB2(rgb);
}

void GETRGB2(uint8_t* rgb)
{
    rgb[0] = inportb(dacdata);
    rgb[1] = inportb(dacdata);
    rgb[2] = inportb(dacdata);
}

void RWAIT()
{
    // A call made during a retrace passes this loop at once and returns when that same retrace
    // ends.
    while (!(inportb(inputstatus1) & retracebit)) {
    }
    while (inportb(inputstatus1) & retracebit) {
    }
}

void ASMMEMMOVE(uint8_t* dst, const uint8_t* src, uint16_t count)
{
    // Word by word, as a string move does it: overlapping areas come out
    // right only when dst lies below src.
    for (uint32_t i = 0; i < count; ++i) {
        // Both bytes are read before either is stored, so an overlap of one byte can't spoil the
        // word.
        uint8_t lo = src[i * 2], hi = src[i * 2 + 1];
        dst[i * 2] = lo;
        dst[i * 2 + 1] = hi;
    }
}

void PANUP(const uint8_t* picture, uint16_t step)
{
    uint8_t* screen = MK_FP(0xA000, 0);
    int first = 200;  // the first screen line that shows the picture
    do {
        // With step 30 the first line goes 170, 140 and so on to 20, then 0, since 30 >= 20.
        first = step == 0 || step >= first ? 0 : first - step;
        RWAIT();
        const uint16_t words = (uint16_t)((200 - first) * 320 / 2);
        uint8_t* dst = screen + first * 320;
        for (uint32_t i = 0; i < words * 2u; i += 2) {
            dst[i] = picture[i];
            dst[i + 1] = picture[i + 1];
        }
    } while (first > 0);
}
