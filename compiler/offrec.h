// The offset table of an intro executable: its last 256 bytes, 64 unsigned
// 32-bit little-endian positions of the blocks behind the player stub. An
// entry of 0 means no such block (position 0 is the stub's).
#pragma once
#include <cstddef>
#include <cstdint>

struct offrec {
    uint32_t bin[20];     // background picture block of slot i, 0 if the slot is empty
    uint32_t sprite[20];  // always 0
    uint32_t text;
    uint32_t font;
    uint32_t cycle[20];   // always 0
    uint32_t ansi;
    uint32_t misc;        // the settings block
};

constexpr size_t offrecsize = 256;
static_assert(sizeof(offrec) == offrecsize);
static_assert(offsetof(offrec, sprite) == 80 && offsetof(offrec, text) == 160);
static_assert(offsetof(offrec, font) == 164 && offsetof(offrec, cycle) == 168);
static_assert(offsetof(offrec, ansi) == 248 && offsetof(offrec, misc) == 252);

// The table as its 256 file bytes and back, low byte first.
void offrec_pack(const offrec& t, uint8_t* out);
void offrec_unpack(const uint8_t* in, offrec& t);

// The blocks behind the stub, in file order, and their sizes.
constexpr uint32_t pictblocksize = 64000 + 768;  // pixels, then the palette as in the file
constexpr uint32_t settingssize = 900;
constexpr int glyphcount = 95;                   // characters 32 to 126
