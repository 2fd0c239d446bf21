/*
 * Escapes byte by byte: a two-byte UTF-8 character gives two \xNN groups.
 */
#include "shell/printable.h"

std::string printable(std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // A signed char would make E9h a negative index into hex.
        auto c = (unsigned char)ch;
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
