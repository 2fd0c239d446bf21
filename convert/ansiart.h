// ANSI art to the ANSI screen block: code page 437 text with the escape
// sequences that ANSI editors write (colours, bold, blink, reverse, cursor
// moves and positions, erasing, saved positions) played onto an 80 x 25 text
// screen of character and attribute bytes, as field E names it. A plain text
// file is ANSI art without sequences. The art ends at the first Ctrl-Z; a
// SAUCE record at the end is never drawn.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ansicols = 80;
constexpr int ansirows = 25;
constexpr int ansiscreensize = ansicols * ansirows * 2;  // 4000

// The screen the art leaves, rows 0 to 24 (what the art draws further down is
// dropped); returns the number of rows the art draws on, 0 for none.
int ansi_render(const uint8_t* art, size_t n, uint8_t (&screen)[ansiscreensize]);

// The length of the art without a SAUCE record (and its comment block) at
// the end.
size_t ansi_withoutsauce(const uint8_t* art, size_t n);
