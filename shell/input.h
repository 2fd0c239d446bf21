// Line input: the one field editor of the system.
#pragma once
#include <cstdint>

unsigned char upcase(unsigned char ch);

// Edit the zero-terminated buffer s (room for len + 1 bytes) from the cell
// under the cursor. Mode 1 folds letters to capitals, mode 3 takes digits only.
void input(char* s, int len, int xxx, uint8_t color);
