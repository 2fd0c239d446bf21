// Reading an intro executable back: the offset table at its end, checked
// against the layout that a finished compile writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/offrec.h"

// The fixed part of a DOS program's MZ header.
constexpr size_t mzheadersize = 28;

// Whether a player stub of size bytes, beginning with the bytes head[0..n),
// is a DOS program that an intro can begin with: the MZ signature, a header
// and a load image that fit its size, and a size that the 32-bit offset
// table can address. False with the reason in why.
bool stubcheck(const uint8_t* head, size_t n, uint64_t size, std::string& why);

struct introlayout {
    uint64_t filesize;
    offrec t;
    uint32_t stub;       // size of the player stub
    int pictures;        // background picture blocks
    uint32_t textbytes;  // n of the text block
    uint8_t w, h;        // cell size of the font block
    bool stubdamaged;    // the table is sound, the stub before it is not
};

// Read the table of f and check every invariant of a finished file and its
// player stub: false, with the reason in why, when f has no valid table or a
// damaged stub.
bool introread(FILE* f, introlayout& l, std::string& why);

// Print the table and the size of every block; a file without a valid table
// gets its reason. The exit status: 0 valid, 1 not valid or not readable.
int introinspect(const char* path, FILE* out, FILE* err);
