// Operations on the coordinate table (layout in crdfile.h): a fresh table,
// the two letter-case copies, and the coordinate file read and written byte
// for byte. Small free functions: the coordinate editor and the compile both
// use them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fonteditor/crdfile.h"
#include "shell/savefile.h"

// Every entry not set (x FFFFh, y 0), cell size 5 by 5, spare byte 0.
void crd_fresh(crdfile& c);

// Entry k of each small letter ("a" to "z", entries 65 to 90) takes the three
// bytes of its capital (entries 33 to 58), not-set entries included.
void crd_uppertolower(uint8_t* crds);
// The other way round: each capital takes the bytes of its small letter.
void crd_lowertoupper(uint8_t* crds);

// Read a coordinate file from the start of f into c: as many of its 288 bytes
// as the file holds; bytes the file lacks keep what c held. Returns the number
// of bytes read.
size_t crd_read(FILE* f, crdfile& c);

// The file by DOS name. Saving writes the 288 bytes (charx, chary, the table
// with its spare byte) beside the old file and moves them over it only when
// complete: an old file of that name is unchanged by a save that failed.
// Loading opens for reading only: false when the file can't be opened, and c
// is then unchanged.
saveresult crd_save(const char* name, const crdfile& c);
bool crd_load(const char* name, crdfile& c);
