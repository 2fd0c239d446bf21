// Code page 437, the character set of the PC text screen, as Unicode.
#pragma once
#include <cstdint>

// The glyph that the PC shows for each byte: the control range 01h..1Fh and
// 7Fh are pictures (smileys, card suits, arrows, the house), 00h is a blank.
extern const char32_t cp437_unicode[256];

// The glyph of a byte as UTF-8, zero-terminated (1 to 3 bytes).
const char* cp437_utf8(uint8_t c);

// The byte that shows a Unicode character, or -1 when code page 437 has
// none. Printable ASCII maps to itself; controls give -1.
int cp437_from_unicode(char32_t u);
