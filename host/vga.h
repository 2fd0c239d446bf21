// The VGA below the graphics library: the DAC colour registers behind ports
// 3C7h, 3C8h and 3C9h, and the retrace bit of port 3DAh.
#pragma once
#include <cstdint>

void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// The 256 colour registers, red, green, blue, 6 bits each.
extern uint8_t vgadac[768];
void vga_poweron();
