// The music modules that the player plays, checked against their file: the
// 31-sample ProTracker form with the signature "M.K.", "M!K!", "FLT4" or
// "4CHN" (4 channels), "6CHN" or "8CHN" at byte 1080, and the 15-sample form
// without a signature (4 channels). Every count and length is checked
// against the file's size.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int modtitlesize = 20;
constexpr int modsamplesize = 30;  // one sample header
constexpr int modorders = 128;     // entries of the order table
constexpr int modrows = 64;        // rows of a pattern
constexpr int modnotesize = 4;     // one note of one channel

// One sample header; lengths and loop values count 16-bit words, big-endian.
struct modsample {
    char name[22];
    uint8_t length[2];
    uint8_t finetune;  // low nibble
    uint8_t volume;    // 0 to 64
    uint8_t loopstart[2];
    uint8_t looplength[2];  // 0 or 1: no loop
};
static_assert(sizeof(modsample) == modsamplesize);

// The form of a module as the checks found it.
struct modinfo {
    int samples;   // 31 or 15
    int channels;  // 4, 6 or 8
    int orders;    // song length, 1 to 128
    int patterns;  // the highest entry of the order table, plus 1
};

// Empty when the player can play the module in f (info then filled), else
// why it can't, for a person ("unknown signature ...", "sample 3 ends 200
// bytes past the end of the file", ...).
std::string modcheck(FILE* f, modinfo* info = nullptr);
