// The font coordinate editor: a font picture prompt, the table screen and its
// command loop. Each visit starts with a fresh table; only a coordinate file
// keeps the work.
#pragma once
#include <cstdint>

#include "fonteditor/crdfile.h"

extern char pcxfile[13];  // the current font picture, base name and ".PCX"
extern int whichfont;     // 0: it counts as font picture X, 1: as Y
extern int Gd, Gm;        // graphics driver and mode; Gd 0 (detect) at entry

void crdedit();

// The commands of the loop, each ending on the screen the loop expects.
void choosefont(crdfile& t, int which);     // Alt-X (0), Alt-Y (1)
bool savecrd(const crdfile& t);             // Alt-S; false: "Can't open file!" or "Can't write file!" shown
bool loadcrd(crdfile& t);                   // Alt-L; false: "Can't open file!" shown
void copyquestion(crdfile& t, bool upper);  // PgDn (upper to lower), PgUp
