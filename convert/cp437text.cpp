/*
 * Turns text into code page 437 bytes in two ways: one for running text, where a character may
 * become several bytes or none, and one for art, where each character of UTF-8 input becomes
 * exactly one byte. Both first ask utf8_looks how to read the input, and bytes that are not taken
 * as UTF-8 count as code page 437 already. Otherwise eachchar decodes the text and each character
 * tries ASCII, the code page and the table in turn, with "?" as the last resort. A converter holds
 * the bytes and the list of replacements, and textchange_line words one entry of that list for the
 * user.
 */
#include "convert/cp437text.h"

#include <algorithm>
#include <cstdio>

#include "host/pc/cp437.h"

namespace {

// One replacement: to is ASCII ended by a zero byte and may be empty, which drops the character in
// running text, or longer than one character, as "..." for U+2026.
struct translit {
    char32_t from;
    const char* to;
};

// What code page 437 lacks, in ASCII: letters without their accents (the
// compatibility decomposition less its combining marks), ligatures spelt
// out, typographic punctuation plain. Sorted by code point.
const translit table[] = {
    {0xA4, "$"}, {0xA6, "|"}, {0xA8, "\""}, {0xA9, "(C)"}, {0xAD, ""}, {0xAE, "(R)"}, {0xAF, "-"}, {0xB3, "3"},
    {0xB4, "'"}, {0xB8, ","}, {0xB9, "1"}, {0xBE, "3/4"}, {0xC0, "A"}, {0xC1, "A"}, {0xC2, "A"}, {0xC3, "A"},
    {0xC8, "E"}, {0xCA, "E"}, {0xCB, "E"}, {0xCC, "I"}, {0xCD, "I"}, {0xCE, "I"}, {0xCF, "I"}, {0xD0, "D"},
    {0xD2, "O"}, {0xD3, "O"}, {0xD4, "O"}, {0xD5, "O"}, {0xD7, "x"}, {0xD8, "O"}, {0xD9, "U"}, {0xDA, "U"},
    {0xDB, "U"}, {0xDD, "Y"}, {0xDE, "Th"}, {0xE3, "a"}, {0xF0, "d"}, {0xF5, "o"}, {0xF8, "o"}, {0xFD, "y"},
    {0xFE, "th"}, {0x100, "A"}, {0x101, "a"}, {0x102, "A"}, {0x103, "a"}, {0x104, "A"}, {0x105, "a"}, {0x106, "C"},
    {0x107, "c"}, {0x108, "C"}, {0x109, "c"}, {0x10A, "C"}, {0x10B, "c"}, {0x10C, "C"}, {0x10D, "c"}, {0x10E, "D"},
    {0x10F, "d"}, {0x110, "D"}, {0x111, "d"}, {0x112, "E"}, {0x113, "e"}, {0x114, "E"}, {0x115, "e"}, {0x116, "E"},
    {0x117, "e"}, {0x118, "E"}, {0x119, "e"}, {0x11A, "E"}, {0x11B, "e"}, {0x11C, "G"}, {0x11D, "g"}, {0x11E, "G"},
    {0x11F, "g"}, {0x120, "G"}, {0x121, "g"}, {0x122, "G"}, {0x123, "g"}, {0x124, "H"}, {0x125, "h"}, {0x126, "H"},
    {0x127, "h"}, {0x128, "I"}, {0x129, "i"}, {0x12A, "I"}, {0x12B, "i"}, {0x12C, "I"}, {0x12D, "i"}, {0x12E, "I"},
    {0x12F, "i"}, {0x130, "I"}, {0x131, "i"}, {0x132, "IJ"}, {0x133, "ij"}, {0x134, "J"}, {0x135, "j"},
    {0x136, "K"}, {0x137, "k"}, {0x139, "L"}, {0x13A, "l"}, {0x13B, "L"}, {0x13C, "l"}, {0x13D, "L"}, {0x13E, "l"},
    {0x141, "L"}, {0x142, "l"}, {0x143, "N"}, {0x144, "n"}, {0x145, "N"}, {0x146, "n"}, {0x147, "N"}, {0x148, "n"},
    {0x14C, "O"}, {0x14D, "o"}, {0x14E, "O"}, {0x14F, "o"}, {0x150, "O"}, {0x151, "o"}, {0x152, "OE"},
    {0x153, "oe"}, {0x154, "R"}, {0x155, "r"}, {0x156, "R"}, {0x157, "r"}, {0x158, "R"}, {0x159, "r"}, {0x15A, "S"},
    {0x15B, "s"}, {0x15C, "S"}, {0x15D, "s"}, {0x15E, "S"}, {0x15F, "s"}, {0x160, "S"}, {0x161, "s"}, {0x162, "T"},
    {0x163, "t"}, {0x164, "T"}, {0x165, "t"}, {0x166, "T"}, {0x167, "t"}, {0x168, "U"}, {0x169, "u"}, {0x16A, "U"},
    {0x16B, "u"}, {0x16C, "U"}, {0x16D, "u"}, {0x16E, "U"}, {0x16F, "u"}, {0x170, "U"}, {0x171, "u"}, {0x172, "U"},
    {0x173, "u"}, {0x174, "W"}, {0x175, "w"}, {0x176, "Y"}, {0x177, "y"}, {0x178, "Y"}, {0x179, "Z"}, {0x17A, "z"},
    {0x17B, "Z"}, {0x17C, "z"}, {0x17D, "Z"}, {0x17E, "z"}, {0x17F, "s"}, {0x1A0, "O"}, {0x1A1, "o"}, {0x1AF, "U"},
    {0x1B0, "u"}, {0x1C4, "DZ"}, {0x1C5, "Dz"}, {0x1C6, "dz"}, {0x1C7, "LJ"}, {0x1C8, "Lj"}, {0x1C9, "lj"},
    {0x1CA, "NJ"}, {0x1CB, "Nj"}, {0x1CC, "nj"}, {0x1CD, "A"}, {0x1CE, "a"}, {0x1CF, "I"}, {0x1D0, "i"},
    {0x1D1, "O"}, {0x1D2, "o"}, {0x1D3, "U"}, {0x1D4, "u"}, {0x1D5, "U"}, {0x1D6, "u"}, {0x1D7, "U"}, {0x1D8, "u"},
    {0x1D9, "U"}, {0x1DA, "u"}, {0x1DB, "U"}, {0x1DC, "u"}, {0x1DE, "A"}, {0x1DF, "a"}, {0x1E0, "A"}, {0x1E1, "a"},
    {0x1E6, "G"}, {0x1E7, "g"}, {0x1E8, "K"}, {0x1E9, "k"}, {0x1EA, "O"}, {0x1EB, "o"}, {0x1EC, "O"}, {0x1ED, "o"},
    {0x1F0, "j"}, {0x1F1, "DZ"}, {0x1F2, "Dz"}, {0x1F3, "dz"}, {0x1F4, "G"}, {0x1F5, "g"}, {0x1F8, "N"},
    {0x1F9, "n"}, {0x1FA, "A"}, {0x1FB, "a"}, {0x200, "A"}, {0x201, "a"}, {0x202, "A"}, {0x203, "a"}, {0x204, "E"},
    {0x205, "e"}, {0x206, "E"}, {0x207, "e"}, {0x208, "I"}, {0x209, "i"}, {0x20A, "I"}, {0x20B, "i"}, {0x20C, "O"},
    {0x20D, "o"}, {0x20E, "O"}, {0x20F, "o"}, {0x210, "R"}, {0x211, "r"}, {0x212, "R"}, {0x213, "r"}, {0x214, "U"},
    {0x215, "u"}, {0x216, "U"}, {0x217, "u"}, {0x218, "S"}, {0x219, "s"}, {0x21A, "T"}, {0x21B, "t"}, {0x21E, "H"},
    {0x21F, "h"}, {0x226, "A"}, {0x227, "a"}, {0x228, "E"}, {0x229, "e"}, {0x22A, "O"}, {0x22B, "o"}, {0x22C, "O"},
    {0x22D, "o"}, {0x22E, "O"}, {0x22F, "o"}, {0x230, "O"}, {0x231, "o"}, {0x232, "Y"}, {0x233, "y"}, {0x2C6, "^"},
    {0x2DC, "~"}, {0x1E00, "A"}, {0x1E01, "a"}, {0x1E02, "B"}, {0x1E03, "b"}, {0x1E04, "B"}, {0x1E05, "b"},
    {0x1E06, "B"}, {0x1E07, "b"}, {0x1E08, "C"}, {0x1E09, "c"}, {0x1E0A, "D"}, {0x1E0B, "d"}, {0x1E0C, "D"},
    {0x1E0D, "d"}, {0x1E0E, "D"}, {0x1E0F, "d"}, {0x1E10, "D"}, {0x1E11, "d"}, {0x1E12, "D"}, {0x1E13, "d"},
    {0x1E14, "E"}, {0x1E15, "e"}, {0x1E16, "E"}, {0x1E17, "e"}, {0x1E18, "E"}, {0x1E19, "e"}, {0x1E1A, "E"},
    {0x1E1B, "e"}, {0x1E1C, "E"}, {0x1E1D, "e"}, {0x1E1E, "F"}, {0x1E1F, "f"}, {0x1E20, "G"}, {0x1E21, "g"},
    {0x1E22, "H"}, {0x1E23, "h"}, {0x1E24, "H"}, {0x1E25, "h"}, {0x1E26, "H"}, {0x1E27, "h"}, {0x1E28, "H"},
    {0x1E29, "h"}, {0x1E2A, "H"}, {0x1E2B, "h"}, {0x1E2C, "I"}, {0x1E2D, "i"}, {0x1E2E, "I"}, {0x1E2F, "i"},
    {0x1E30, "K"}, {0x1E31, "k"}, {0x1E32, "K"}, {0x1E33, "k"}, {0x1E34, "K"}, {0x1E35, "k"}, {0x1E36, "L"},
    {0x1E37, "l"}, {0x1E38, "L"}, {0x1E39, "l"}, {0x1E3A, "L"}, {0x1E3B, "l"}, {0x1E3C, "L"}, {0x1E3D, "l"},
    {0x1E3E, "M"}, {0x1E3F, "m"}, {0x1E40, "M"}, {0x1E41, "m"}, {0x1E42, "M"}, {0x1E43, "m"}, {0x1E44, "N"},
    {0x1E45, "n"}, {0x1E46, "N"}, {0x1E47, "n"}, {0x1E48, "N"}, {0x1E49, "n"}, {0x1E4A, "N"}, {0x1E4B, "n"},
    {0x1E4C, "O"}, {0x1E4D, "o"}, {0x1E4E, "O"}, {0x1E4F, "o"}, {0x1E50, "O"}, {0x1E51, "o"}, {0x1E52, "O"},
    {0x1E53, "o"}, {0x1E54, "P"}, {0x1E55, "p"}, {0x1E56, "P"}, {0x1E57, "p"}, {0x1E58, "R"}, {0x1E59, "r"},
    {0x1E5A, "R"}, {0x1E5B, "r"}, {0x1E5C, "R"}, {0x1E5D, "r"}, {0x1E5E, "R"}, {0x1E5F, "r"}, {0x1E60, "S"},
    {0x1E61, "s"}, {0x1E62, "S"}, {0x1E63, "s"}, {0x1E64, "S"}, {0x1E65, "s"}, {0x1E66, "S"}, {0x1E67, "s"},
    {0x1E68, "S"}, {0x1E69, "s"}, {0x1E6A, "T"}, {0x1E6B, "t"}, {0x1E6C, "T"}, {0x1E6D, "t"}, {0x1E6E, "T"},
    {0x1E6F, "t"}, {0x1E70, "T"}, {0x1E71, "t"}, {0x1E72, "U"}, {0x1E73, "u"}, {0x1E74, "U"}, {0x1E75, "u"},
    {0x1E76, "U"}, {0x1E77, "u"}, {0x1E78, "U"}, {0x1E79, "u"}, {0x1E7A, "U"}, {0x1E7B, "u"}, {0x1E7C, "V"},
    {0x1E7D, "v"}, {0x1E7E, "V"}, {0x1E7F, "v"}, {0x1E80, "W"}, {0x1E81, "w"}, {0x1E82, "W"}, {0x1E83, "w"},
    {0x1E84, "W"}, {0x1E85, "w"}, {0x1E86, "W"}, {0x1E87, "w"}, {0x1E88, "W"}, {0x1E89, "w"}, {0x1E8A, "X"},
    {0x1E8B, "x"}, {0x1E8C, "X"}, {0x1E8D, "x"}, {0x1E8E, "Y"}, {0x1E8F, "y"}, {0x1E90, "Z"}, {0x1E91, "z"},
    {0x1E92, "Z"}, {0x1E93, "z"}, {0x1E94, "Z"}, {0x1E95, "z"}, {0x1E96, "h"}, {0x1E97, "t"}, {0x1E98, "w"},
    {0x1E99, "y"}, {0x1E9B, "s"}, {0x1EA0, "A"}, {0x1EA1, "a"}, {0x1EA2, "A"}, {0x1EA3, "a"}, {0x1EA4, "A"},
    {0x1EA5, "a"}, {0x1EA6, "A"}, {0x1EA7, "a"}, {0x1EA8, "A"}, {0x1EA9, "a"}, {0x1EAA, "A"}, {0x1EAB, "a"},
    {0x1EAC, "A"}, {0x1EAD, "a"}, {0x1EAE, "A"}, {0x1EAF, "a"}, {0x1EB0, "A"}, {0x1EB1, "a"}, {0x1EB2, "A"},
    {0x1EB3, "a"}, {0x1EB4, "A"}, {0x1EB5, "a"}, {0x1EB6, "A"}, {0x1EB7, "a"}, {0x1EB8, "E"}, {0x1EB9, "e"},
    {0x1EBA, "E"}, {0x1EBB, "e"}, {0x1EBC, "E"}, {0x1EBD, "e"}, {0x1EBE, "E"}, {0x1EBF, "e"}, {0x1EC0, "E"},
    {0x1EC1, "e"}, {0x1EC2, "E"}, {0x1EC3, "e"}, {0x1EC4, "E"}, {0x1EC5, "e"}, {0x1EC6, "E"}, {0x1EC7, "e"},
    {0x1EC8, "I"}, {0x1EC9, "i"}, {0x1ECA, "I"}, {0x1ECB, "i"}, {0x1ECC, "O"}, {0x1ECD, "o"}, {0x1ECE, "O"},
    {0x1ECF, "o"}, {0x1ED0, "O"}, {0x1ED1, "o"}, {0x1ED2, "O"}, {0x1ED3, "o"}, {0x1ED4, "O"}, {0x1ED5, "o"},
    {0x1ED6, "O"}, {0x1ED7, "o"}, {0x1ED8, "O"}, {0x1ED9, "o"}, {0x1EDA, "O"}, {0x1EDB, "o"}, {0x1EDC, "O"},
    {0x1EDD, "o"}, {0x1EDE, "O"}, {0x1EDF, "o"}, {0x1EE0, "O"}, {0x1EE1, "o"}, {0x1EE2, "O"}, {0x1EE3, "o"},
    {0x1EE4, "U"}, {0x1EE5, "u"}, {0x1EE6, "U"}, {0x1EE7, "u"}, {0x1EE8, "U"}, {0x1EE9, "u"}, {0x1EEA, "U"},
    {0x1EEB, "u"}, {0x1EEC, "U"}, {0x1EED, "u"}, {0x1EEE, "U"}, {0x1EEF, "u"}, {0x1EF0, "U"}, {0x1EF1, "u"},
    {0x1EF2, "Y"}, {0x1EF3, "y"}, {0x1EF4, "Y"}, {0x1EF5, "y"}, {0x1EF6, "Y"}, {0x1EF7, "y"}, {0x1EF8, "Y"},
    {0x1EF9, "y"}, {0x2000, " "}, {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "},
    {0x2006, " "}, {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "}, {0x200B, ""}, {0x200C, ""},
    {0x200D, ""}, {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"},
    {0x2017, " "}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"}, {0x2021, "+"}, {0x2022, "*"}, {0x2024, "."}, {0x2025, ".."},
    {0x2026, "..."}, {0x202F, " "}, {0x2030, "%"}, {0x2032, "'"}, {0x2033, "\""}, {0x2039, "<"}, {0x203A, ">"},
    {0x203C, "!!"}, {0x203E, " "}, {0x2044, "/"}, {0x2047, "??"}, {0x2048, "?!"}, {0x2049, "!?"}, {0x205F, " "},
    {0x2060, ""}, {0x2070, "0"}, {0x2071, "i"}, {0x2074, "4"}, {0x2075, "5"}, {0x2076, "6"}, {0x2077, "7"},
    {0x2078, "8"}, {0x2079, "9"}, {0x207A, "+"}, {0x207C, "="}, {0x207D, "("}, {0x207E, ")"}, {0x2080, "0"},
    {0x2081, "1"}, {0x2082, "2"}, {0x2083, "3"}, {0x2084, "4"}, {0x2085, "5"}, {0x2086, "6"}, {0x2087, "7"},
    {0x2088, "8"}, {0x2089, "9"}, {0x208A, "+"}, {0x208C, "="}, {0x208D, "("}, {0x208E, ")"}, {0x2090, "a"},
    {0x2091, "e"}, {0x2092, "o"}, {0x2093, "x"}, {0x2095, "h"}, {0x2096, "k"}, {0x2097, "l"}, {0x2098, "m"},
    {0x2099, "n"}, {0x209A, "p"}, {0x209B, "s"}, {0x209C, "t"}, {0x20A4, "L"}, {0x20A8, "Rs"}, {0x20A9, "W"},
    {0x20AC, "E"}, {0x20B9, "Rs"}, {0x20BA, "TL"}, {0x20BD, "R"}, {0x2100, "a/c"}, {0x2101, "a/s"}, {0x2102, "C"},
    {0x2105, "c/o"}, {0x2106, "c/u"}, {0x210A, "g"}, {0x210B, "H"}, {0x210C, "H"}, {0x210D, "H"}, {0x210E, "h"},
    {0x2110, "I"}, {0x2111, "I"}, {0x2112, "L"}, {0x2113, "l"}, {0x2115, "N"}, {0x2116, "No"}, {0x2119, "P"},
    {0x211A, "Q"}, {0x211B, "R"}, {0x211C, "R"}, {0x211D, "R"}, {0x2120, "SM"}, {0x2121, "TEL"}, {0x2122, "TM"},
    {0x2124, "Z"}, {0x2128, "Z"}, {0x212A, "K"}, {0x212B, "A"}, {0x212C, "B"}, {0x212D, "C"}, {0x212F, "e"},
    {0x2130, "E"}, {0x2131, "F"}, {0x2133, "M"}, {0x2134, "o"}, {0x2139, "i"}, {0x213B, "FAX"}, {0x2145, "D"},
    {0x2146, "d"}, {0x2147, "e"}, {0x2148, "i"}, {0x2149, "j"}, {0x2160, "I"}, {0x2161, "II"}, {0x2162, "III"},
    {0x2163, "IV"}, {0x2164, "V"}, {0x2165, "VI"}, {0x2166, "VII"}, {0x2167, "VIII"}, {0x2168, "IX"}, {0x2169, "X"},
    {0x216A, "XI"}, {0x216B, "XII"}, {0x216C, "L"}, {0x216D, "C"}, {0x216E, "D"}, {0x216F, "M"}, {0x2170, "i"},
    {0x2171, "ii"}, {0x2172, "iii"}, {0x2173, "iv"}, {0x2174, "v"}, {0x2175, "vi"}, {0x2176, "vii"},
    {0x2177, "viii"}, {0x2178, "ix"}, {0x2179, "x"}, {0x217A, "xi"}, {0x217B, "xii"}, {0x217C, "l"}, {0x217D, "c"},
    {0x217E, "d"}, {0x217F, "m"}, {0x2190, "<-"}, {0x2192, "->"}, {0x2194, "<->"}, {0x2212, "-"}, {0x2215, "/"},
    {0x2217, "*"}, {0x2260, "="}, {0x226E, "<"}, {0x226F, ">"}, {0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"},
    {0xFB03, "ffi"}, {0xFB04, "ffl"}, {0xFB05, "st"}, {0xFB06, "st"}, {0xFEFF, ""}, {0xFF01, "!"}, {0xFF02, "\""},
    {0xFF03, "#"}, {0xFF04, "$"}, {0xFF05, "%"}, {0xFF06, "&"}, {0xFF07, "'"}, {0xFF08, "("}, {0xFF09, ")"},
    {0xFF0A, "*"}, {0xFF0B, "+"}, {0xFF0C, ","}, {0xFF0D, "-"}, {0xFF0E, "."}, {0xFF0F, "/"}, {0xFF10, "0"},
    {0xFF11, "1"}, {0xFF12, "2"}, {0xFF13, "3"}, {0xFF14, "4"}, {0xFF15, "5"}, {0xFF16, "6"}, {0xFF17, "7"},
    {0xFF18, "8"}, {0xFF19, "9"}, {0xFF1A, ":"}, {0xFF1B, ";"}, {0xFF1C, "<"}, {0xFF1D, "="}, {0xFF1E, ">"},
    {0xFF1F, "?"}, {0xFF20, "@"}, {0xFF21, "A"}, {0xFF22, "B"}, {0xFF23, "C"}, {0xFF24, "D"}, {0xFF25, "E"},
    {0xFF26, "F"}, {0xFF27, "G"}, {0xFF28, "H"}, {0xFF29, "I"}, {0xFF2A, "J"}, {0xFF2B, "K"}, {0xFF2C, "L"},
    {0xFF2D, "M"}, {0xFF2E, "N"}, {0xFF2F, "O"}, {0xFF30, "P"}, {0xFF31, "Q"}, {0xFF32, "R"}, {0xFF33, "S"},
    {0xFF34, "T"}, {0xFF35, "U"}, {0xFF36, "V"}, {0xFF37, "W"}, {0xFF38, "X"}, {0xFF39, "Y"}, {0xFF3A, "Z"},
    {0xFF3B, "["}, {0xFF3C, "\\"}, {0xFF3D, "]"}, {0xFF3E, "^"}, {0xFF3F, "_"}, {0xFF40, "`"}, {0xFF41, "a"},
    {0xFF42, "b"}, {0xFF43, "c"}, {0xFF44, "d"}, {0xFF45, "e"}, {0xFF46, "f"}, {0xFF47, "g"}, {0xFF48, "h"},
    {0xFF49, "i"}, {0xFF4A, "j"}, {0xFF4B, "k"}, {0xFF4C, "l"}, {0xFF4D, "m"}, {0xFF4E, "n"}, {0xFF4F, "o"},
    {0xFF50, "p"}, {0xFF51, "q"}, {0xFF52, "r"}, {0xFF53, "s"}, {0xFF54, "t"}, {0xFF55, "u"}, {0xFF56, "v"},
    {0xFF57, "w"}, {0xFF58, "x"}, {0xFF59, "y"}, {0xFF5A, "z"}, {0xFF5B, "{"}, {0xFF5C, "|"}, {0xFF5D, "}"},
    {0xFF5E, "~"},
};

// The binary search relies on the table's order, so an entry added out of place may never be
// found, with no error to show for it. The pointer returned leads into the constant table and
// stays good for the whole run.
const translit* find(char32_t u)
{
    // The search stops at the first entry that is not below u, which need not be u itself: 0xA5
    // has no entry and lands on 0xA6.
    auto it = std::lower_bound(std::begin(table), std::end(table), u,
                               [](const translit& t, char32_t c) { return t.from < c; });
    // The end is tested before the entry is read, because a code point above the last one gives
    // the end of the table.
    return it != std::end(table) && it->from == u ? it : nullptr;
}

// The result in the making for one call of text_tocp437 or art_tocp437, which return r when they
// are done.
struct converter {
    cp437text r;
    // Notes one replaced character. The caller writes the replacement itself, so every call here
    // needs the matching output beside it, or the list and the bytes disagree.
    void change(char32_t u, const std::string& to, bool known)
    {
        // The list has one entry for each distinct character. A repeat only raises the count, and
        // the to and known of the first call stand. The search is linear, which suits the few
        // different characters that a text usually lacks.
        for (auto& c : r.changes)
            if (c.from == u) {
                ++c.count;
                return;
            }
        // New entries go to the back, which keeps the order of first use that the header promises.
        r.changes.push_back({u, to, known, 1});
    }
};

// The characters of a valid UTF-8 text, one at a time.
template <class fn>
void eachchar(const uint8_t* p, size_t n, fn each)
{
    // The loop moves on by the bytes that each character took, so a length of 0 would never end.
    // Callers run utf8_looks first, which turns away text with such a sequence. The function
    // passed in cannot stop the loop: one that has seen enough must ignore the rest.
    for (size_t i = 0; i < n;) {
        char32_t u;
        size_t k = utf8_decode((const char*)p + i, n - i, u);
        each(u);
        i += k;
    }
}

}  // namespace

// Decides by trial: the whole text has to decode, and one sequence that does not is enough to
// refuse it. In code page 437 "ü" is the single byte 0x81, which UTF-8 allows only after a lead
// byte, so an old text with accents seldom passes.
bool utf8_looks(const uint8_t* p, size_t n)
{
    // Stays false for an empty or pure ASCII text. That text then goes the way of code page 437,
    // which makes no difference to its characters as the two sets agree there.
    bool beyond = false;
    for (size_t i = 0; i < n;) {
        // ASCII bytes are skipped without decoding, as they say nothing about which of the two
        // encodings this is.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t u;
        size_t k = utf8_decode((const char*)p + i, n - i, u);
        // Both signs of failure are tested before i moves on, so a length of 0 cannot hold the
        // loop in place.
        if (k == 0 || u == utf8_invalid)
            return false;
        beyond = true;
        i += k;
    }
    return beyond;
}

cp437text text_tocp437(const uint8_t* p, size_t n)
{
    converter c;
    c.r.utf8 = utf8_looks(p, n);
    std::string& out = c.r.bytes;
    bool lineend = false;  // a line end is pending: one space before the next character
    // Every byte of the output passes through here, on both paths and from the table as well, so
    // the rules for spaces hold wherever a byte comes from.
    auto put = [&](uint8_t b) {
        // Done before the other tests, so that a tab counts as a space next to a line end and does
        // not lead to two.
        if (b == '\t')
            b = ' ';
        // A line end writes nothing yet. CR LF or a run of empty lines therefore sets the same
        // flag again and comes to one space, and line ends at the very end of the text leave no
        // trace.
        if (b == '\r' || b == '\n') {
            lineend = true;
            return;
        }
        // No space is added at the start of the text or beside one that is there: "a\r\n\r\nb", "a
        // \nb" and "a\n b" all come out as "a b".
        if (lineend && !out.empty() && out.back() != ' ' && b != ' ')
            out += ' ';
        // Cleared even where no space was added. Were it left set, "a\n bc" would become "a b c",
        // the space falling due one character late.
        lineend = false;
        out += (char)b;
    };
    bool ended = false;  // Ctrl-Z: the compile reads no further
    // The bytes are in the code page already, so only put's rules and the Ctrl-Z apply, and the
    // list of changes stays empty.
    if (!c.r.utf8) {
        for (size_t i = 0; i < n && !ended; ++i)
            if (p[i] == 26)
                ended = true;
            else
                put(p[i]);
        return c.r;
    }
    bool first = true;
    // eachchar runs on to the end of the input whatever happens here, so after a Ctrl-Z each
    // further character has to be turned away by the flag.
    eachchar(p, n, [&](char32_t u) {
        if (ended)
            return;
        // Only the first character is dropped without a word. The same code point later in the
        // text is found in the table with an empty replacement and is listed as a change.
        if (first && u == 0xFEFF) {  // a byte order mark
            first = false;
            return;
        }
        first = false;
        // The order of the tests matters. Ctrl-Z has to come before the ASCII range that contains
        // it, and U+00A0 before the code page, which has a byte of its own for it. The table comes
        // last, for what the code page lacks.
        if (u == 26)
            ended = true;
        else if (u < 0x80)
            put((uint8_t)u);
        else if (u == 0xA0) {
            c.change(u, " ", true);  // the code page's own no-break space has no glyph in a font
            put(' ');
        } else if (int b = cp437_from_unicode(u); b >= 0)
            put((uint8_t)b);
        else if (const translit* t = find(u)) {
            // Counted once for each character of the input, however many bytes follow: U+2026 is
            // one change and three dots, U+200B one change and no byte.
            c.change(u, t->to, true);
            // An empty replacement never calls put, so a pending line end stays pending: a line
            // end, U+200B and "b" after "a" still give "a b".
            for (const char* s = t->to; *s; ++s)
                put((uint8_t)*s);
        } else {
            // With known false the user is told that nothing fits, instead of being shown "?" as a
            // transliteration.
            c.change(u, "?", false);
            put('?');
        }
    });
    return c.r;
}

cp437text art_tocp437(const uint8_t* p, size_t n)
{
    converter c;
    c.r.utf8 = utf8_looks(p, n);
    if (!c.r.utf8) {
        // Copied whole, including a Ctrl-Z and whatever follows it: unlike text_tocp437, this
        // function never cuts the art short.
        c.r.bytes.assign((const char*)p, n);
        return c.r;
    }
    eachchar(p, n, [&](char32_t u) {
        // ESC, CR, LF and the other controls are below 0x80 and pass unchanged, so that the escape
        // sequences still work.
        if (u < 0x80) {
            c.r.bytes += (char)u;
            return;
        }
        int b = cp437_from_unicode(u);
        // Runs only when cp437_from_unicode found no byte, and stops at the first match because b
        // is then no longer negative. It starts at 1, since byte 0 has no picture. The smiley
        // U+263A, for example, is byte 1 of the code page.
        for (int i = 1; b < 0 && i < 0x20; ++i)  // the pictures of the control range
            if (cp437_unicode[i] == u)
                b = i;
        // The house is the picture of byte 0x7F, which lies outside the range that the loop above
        // searches.
        if (b < 0 && u == 0x2302)
            b = 0x7F;
        if (b >= 0) {
            c.r.bytes += (char)b;
            return;
        }
        // One cell a character, so that the art keeps its columns.
        const translit* t = find(u);
        // True only for a replacement of exactly one character: "E" for U+20AC will do, while
        // "..." for U+2026 and the empty one for U+200B will not. The first byte is tested first,
        // so nothing is read past the end of an empty string.
        bool one = t && t->to[0] && !t->to[1];
        // Lists what is really written. A character whose spelling in the table is too long or
        // empty therefore counts as one without an equivalent, though text_tocp437 would report it
        // as known.
        c.change(u, one ? t->to : "?", one);
        c.r.bytes += one ? t->to[0] : '?';
    });
    return c.r;
}

std::string textchange_line(const textchange& c)
{
    // The character itself only where it is one to see: never a control or
    // a format character that a terminal might act on.
    char from[8] = {};
    // utf8_encode's result is used as the length, so the space lands just behind the character:
    // U+201C takes three bytes and the space goes to from[3]. The zeros that fill the rest of the
    // array end the string. In the other cases from stays empty and the line starts with "U+".
    if (c.known && !c.to.empty() && c.from >= 0xA1)
        from[utf8_encode(c.from, from)] = ' ';
    // Room enough for the replacements made in this file, which are at most four characters long.
    // A longer one would be cut by snprintf, not written past the end.
    char buf[96];
    // known is tested first, because an unknown character carries "?" in to and would otherwise
    // read as "to ?".
    std::string to = !c.known ? "has no equivalent: ?" : c.to.empty() ? "dropped" : "to " + c.to;
    // Code points are padded to four digits, as they are usually written: 0xA9 gives U+00A9.
    std::snprintf(buf, sizeof buf, "%sU+%04X %s, %d time%s", from, (unsigned)c.from, to.c_str(), c.count,
                  c.count == 1 ? "" : "s");
    return buf;
}
