// Placeholder until the VGA lands.
#include "host/vga.h"

#include <cstring>

uint8_t vgadac[768];

void vga_poweron() { std::memset(vgadac, 0, sizeof vgadac); }
void outportb(uint16_t, uint8_t) {}
uint8_t inportb(uint16_t) { return 0; }
