// The I/O ports of the PC: each device answers on its own range. A port that
// no device answers on reads as an open bus (FFh) and takes writes unheard.
#pragma once
#include <cstdint>

void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);
