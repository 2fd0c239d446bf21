// Text from today's files in code page 437, the PC's character set: UTF-8
// decoded, each character that the code page has as its byte, the others
// transliterated ("–" to "-", "€" to "E", "ł" to "l") or, where nothing
// fits, "?". A text that is not valid UTF-8 is taken as code page 437
// already.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One character that the code page lacks and what stands for it.
struct textchange {
    char32_t from;
    std::string to;
    bool known;  // false: no equivalent, "?" stands for it
    int count;
};

struct cp437text {
    std::string bytes;
    std::vector<textchange> changes;  // in the order of their first use
    bool utf8;                        // the input was taken as UTF-8
};

// Valid UTF-8 with at least one character beyond ASCII.
bool utf8_looks(const uint8_t* p, size_t n);

// The intro's scroll text: line ends become one space between words (the
// compile drops them, and the words would run together), tabs a space; a
// byte order mark is dropped; the text ends at a Ctrl-Z as the compile
// reads it.
cp437text text_tocp437(const uint8_t* p, size_t n);

// ANSI art: one byte for each character, so that the art keeps its columns
// (what the code page lacks gets a one-character stand-in or "?"); controls
// and escape sequences unchanged, the pictures of the control range (the
// smileys, card suits, arrows) as their bytes.
cp437text art_tocp437(const uint8_t* p, size_t n);

// "“ U+201C to \", 3 times": a change for the user.
std::string textchange_line(const textchange& c);
