// Line input: the one field editor of the system.
#pragma once
#include <cstdint>

unsigned char upcase(unsigned char ch);

// How the line input takes typed characters; any other mode takes them as
// they are.
enum inputmode : int {
    input_upper = 1,   // letters folded to capitals
    input_digits = 3,  // digits only
};

// Edit the zero-terminated buffer s (room for len + 1 bytes) from the cell
// under the cursor, in an inputmode.
void input(char* s, int len, int mode, uint8_t color);
