// Key codes: the character in the low byte, the scan code in the high byte.
#pragma once
#include <cstdint>

union scan {
    uint16_t c;
    signed char ch[2];  // ch[0] character, ch[1] scan code
};

// The next key code from the BIOS keyboard service; waits for one.
uint16_t get_key();
