// Code page 437, the character set of the PC text screen, as Unicode, and
// UTF-8, the form in which Unicode meets the host: the one table in each
// direction for every frontend.
#pragma once
#include <cstddef>
#include <cstdint>

// The glyph that the PC shows for each byte: the control range 01h..1Fh and
// 7Fh are pictures (smileys, card suits, arrows, the house), 00h is a blank.
extern const char32_t cp437_unicode[256];

// The glyph of a byte as UTF-8, zero-terminated (1 to 3 bytes).
const char* cp437_utf8(uint8_t c);

// The byte that shows a Unicode character, or -1 when code page 437 has
// none. Printable ASCII maps to itself; controls give -1.
int cp437_from_unicode(char32_t u);

// UTF-8: a code point written into out (1 to 4 bytes, no terminating zero),
// the number of bytes.
size_t utf8_encode(char32_t u, char* out);
// The character at s (n bytes at hand): the bytes it takes, 0 when s[0..n)
// is a sequence cut off at its end (more may follow). u gets utf8_invalid
// for a byte that can't begin a character, a sequence broken off (1 byte
// taken: the next one begins anew), and an overlong form, a surrogate or a
// value past 10FFFFh (the whole sequence taken).
constexpr char32_t utf8_invalid = 0xFFFFFFFF;
size_t utf8_decode(const char* s, size_t n, char32_t& u);
