// The two list screens of the editor: background pictures and palette
// cycles, twenty slots each, lettered A to T.
#pragma once

void pbackpicts();
void backpicts();
void ppalcycle();
void palcycle();
