/*
 * Turns an attribute into what its cell shows: nibbles in colour, patterns in monochrome.
 */
#include "host/pc/text.h"

const uint32_t text_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

textpen text_pen(uint8_t a, bool mono)
{
    if (!mono)
        return {(uint8_t)(a & 15), (uint8_t)(a >> 4), false};
    // The mask drops bits 3 and 7, so 88h is invisible too.
    if ((a & 0x77) == 0)
        return {0, 0, false};  // invisible
    if ((a & 0x77) == 0x70)
        return {0, (uint8_t)(a & 0x80 ? 15 : 7), false};  // reverse
    return {(uint8_t)(a & 8 ? 15 : 7), 0, (a & 7) == 1};
}
