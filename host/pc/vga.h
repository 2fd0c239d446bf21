// The VGA below the graphics library: the DAC colour registers behind ports
// 3C7h, 3C8h and 3C9h, and the retrace bit of port 3DAh.
#pragma once
#include <cstdint>

#include "host/pc/ports.h"

// The VGA's ports (3C0h to 3DFh), through outportb and inportb.
void vga_out(uint16_t port, uint8_t value);
uint8_t vga_in(uint16_t port);

// The 256 colour registers, red, green, blue, 6 bits each.
extern uint8_t vgadac[768];

// The DAC's address registers: a write or read index, then three data
// accesses a colour (red, green, blue), after which the index moves on.
struct vgadacstate {
    uint8_t windex, wcomp;  // next colour and component 3C9h takes
    uint8_t rindex, rcomp;  // next colour and component 3C9h gives
    uint8_t reading;        // 3 after a 3C7h write, 0 after a 3C8h write (port 3C7h reads it)
};
extern vgadacstate vgaregs;

// Power on: the default palette of mode 13h, index registers at 0.
void vga_poweron();
// The palette that the BIOS loads with mode 13h: 16 text colours, 16 greys,
// 216 colours of 24 hues, 8 blacks.
void vga_defaultpalette();

// The display runs at 70 frames a second; each frame begins with its vertical
// retrace, during which bit 3 of 3DAh is set.
constexpr uint64_t vga_frame_us70 = 1'000'000;  // a frame in 1/70 microseconds
constexpr uint64_t vga_retrace_us70 = 100'000;  // a retrace in 1/70 microseconds (1.43 ms)
bool vga_inretrace(uint64_t us);
// The PC's time went over to another clock (the machine's starts from 0):
// the next read of 3DAh is not taken for a poll of the last interval.
void vga_newclock();
// How many times a 3DAh poll slept until the next edge of the retrace signal.
extern uint64_t vga_retracewaits;
