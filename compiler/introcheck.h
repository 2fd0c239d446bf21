// Reading an intro executable back: the offset table at its end, checked
// against the layout that a finished compile writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/offrec.h"

struct introlayout {
    uint64_t filesize;
    offrec t;
    uint32_t stub;       // size of the player stub
    int pictures;        // background picture blocks
    uint32_t textbytes;  // n of the text block
    uint8_t w, h;        // cell size of the font block
};

// Read the table of f and check every invariant of a finished file: false,
// with the reason in why, when f has no valid table.
bool introread(FILE* f, introlayout& l, std::string& why);

// Print the table and the size of every block; a file without a valid table
// gets its reason. The exit status: 0 valid, 1 not valid or not readable.
int introinspect(const char* path, FILE* out, FILE* err);
