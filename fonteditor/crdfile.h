// The coordinate table and the coordinate file (.CRD): the cell size, then
// 95 entries of a 16-bit x (FFFFh: not set; 320 and up: font picture Y) and
// an 8-bit y, for the characters 32 to 126, then one spare byte.
#pragma once
#include <cstdint>

constexpr int crdentries = 95;
constexpr int crdtablesize = 286;  // 95 entries of 3 bytes, one spare byte
constexpr int crdfilesize = 288;   // charx, chary, the table
constexpr uint16_t crdunset = 0xFFFF;

struct crdfile {
    uint8_t charx;
    uint8_t chary;
    uint8_t crds[crdtablesize];
};
static_assert(sizeof(crdfile) == crdfilesize);
static_assert(crdentries * 3 + 1 == crdtablesize);

inline uint16_t crd_x(const uint8_t* crds, int entry)
{
    return (uint16_t)(crds[entry * 3] | crds[entry * 3 + 1] << 8);
}
inline uint8_t crd_y(const uint8_t* crds, int entry) { return crds[entry * 3 + 2]; }
inline void crd_set(uint8_t* crds, int entry, uint16_t x, uint8_t y)
{
    crds[entry * 3] = (uint8_t)(x & 0xFF);
    crds[entry * 3 + 1] = (uint8_t)(x >> 8);
    crds[entry * 3 + 2] = y;
}

// The reader rule: which font picture an entry's x names.
enum crdfont { crd_notset, crd_fontx, crd_fonty };
inline crdfont crd_which(uint16_t x)
{
    if (x == crdunset)
        return crd_notset;
    return (int16_t)x > 319 ? crd_fonty : crd_fontx;
}
