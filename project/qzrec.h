// The intro project: file base names (qzrec) and settings (miscrec). Both are
// byte images: the content of a project file and, for miscrec, the settings
// block of an intro executable. Numbers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int namelen = 9;  // up to 8 characters and a zero byte

struct qzrec {
    char backpict[20][namelen];  // background pictures A to T, ".PCX"
    char fontpictx[namelen];     // ".PCX"
    char fontpicty[namelen];     // ".PCX", optional
    char fontcrd[namelen];       // ".CRD"
    char text[namelen];          // ".TXT"
    char ansi[namelen];          // ".BIN"
};

struct miscrec {
    uint16_t scrlstart;
    uint16_t scrlend;
    uint8_t scrlgrain;
    uint8_t scrldelay;
    uint8_t bouncetop;
    uint8_t bouncebottom;
    uint8_t bouncegrain;
    uint8_t bouncedelay;
    char mod[namelen];  // ".MOD", only passed on
    uint8_t palstart[20];
    uint8_t palend[20];
    uint8_t paldelay[20];
    uint8_t paldir[20];
    uint8_t fadein;
    uint8_t fadeininfo[9];   // delay, grain, direction string (bytes 2 to 4), reserved
    uint8_t fadeout;
    uint8_t fadeoutinfo[9];
    uint8_t textfadein;
    uint8_t textfadeininfo[5];  // delay, direction character, reserved
    uint8_t textfadeout;
    uint8_t textfadeoutinfo[5];
    uint8_t fontpal[768];  // 256 x red, green, blue, 0 to 63
    uint8_t csrline;
};

static_assert(sizeof(qzrec) == 225);
static_assert(offsetof(qzrec, fontpictx) == 180 && offsetof(qzrec, fontpicty) == 189);
static_assert(offsetof(qzrec, fontcrd) == 198 && offsetof(qzrec, text) == 207 && offsetof(qzrec, ansi) == 216);
static_assert(sizeof(miscrec) == 900);
static_assert(offsetof(miscrec, scrlend) == 2 && offsetof(miscrec, scrlgrain) == 4);
static_assert(offsetof(miscrec, bouncedelay) == 9 && offsetof(miscrec, mod) == 10);
static_assert(offsetof(miscrec, palstart) == 19 && offsetof(miscrec, palend) == 39);
static_assert(offsetof(miscrec, paldelay) == 59 && offsetof(miscrec, paldir) == 79);
static_assert(offsetof(miscrec, fadein) == 99 && offsetof(miscrec, fadeininfo) == 100);
static_assert(offsetof(miscrec, fadeout) == 109 && offsetof(miscrec, fadeoutinfo) == 110);
static_assert(offsetof(miscrec, textfadein) == 119 && offsetof(miscrec, textfadeininfo) == 120);
static_assert(offsetof(miscrec, textfadeout) == 125 && offsetof(miscrec, textfadeoutinfo) == 126);
static_assert(offsetof(miscrec, fontpal) == 131 && offsetof(miscrec, csrline) == 899);

extern qzrec qz;
extern miscrec misc;

// The start-up defaults: only the fields that start-up sets, nothing else.
void resetintro();

// A name field as a string of at most 8 characters, also when a loaded field
// holds no zero byte among its nine.
const char* namestr(const char (&field)[namelen]);
