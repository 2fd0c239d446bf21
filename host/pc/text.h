// The text screen: cells of a character and an attribute, and how an
// attribute shows, in the colour modes and in the monochrome mode 7. The one
// reading of an attribute for every frontend.
#pragma once
#include <cstdint>

// The 16 colours of the text modes as 0xRRGGBB: the DAC's default registers
// 0 to 15, their 6 bits widened to 8.
extern const uint32_t text_rgb[16];

// How a cell shows: foreground and background as text colours 0 to 15.
struct textpen {
    uint8_t fg, bg;
    bool underline;
    bool operator==(const textpen&) const = default;
};

// Colour: the low nibble is the foreground, the high nibble the background
// (bit 7 a bright background, not blink). Mono: normal (grey on black),
// bright (white), reverse (black on grey, on white with bit 7), underline
// (foreground 1) and invisible (foreground and background 0), in the
// greys 0, 7 and 15; the bright bit does not lighten a reverse foreground.
textpen text_pen(uint8_t attr, bool mono);
