// The I/O ports of the PC: each device answers on its own range. A port that
// no device answers on reads as an open bus (FFh) and takes writes unheard,
// as where no card sits in a slot.
#pragma once
#include <cstdint>

void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// A port of the PC's own chips that no device model answers (the system
// board's below 100h, the VGA's that are not wired), where an open bus would
// be a wrong answer: reported through pc_unprovided.
void port_unprovided(uint16_t port, bool write);
