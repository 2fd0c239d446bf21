// The 8254 timer (ports 40h to 43h, 1193182 ticks a second) and port 61h.
// Channel 2, whose gate is bit 0 of port 61h, counts as the program sets it
// (modes 0 to 5, binary, its count read through a latch or directly), the
// way a program times itself. Channel 0 runs as the BIOS set it (mode 3,
// count 65536) and can be read; reprogramming it, its interrupt (IRQ 0),
// channel 1 and the speaker (bit 1 of port 61h) are not provided.
#pragma once
#include <cstdint>

void pit_out(uint16_t port, uint8_t value);
uint8_t pit_in(uint16_t port);

constexpr uint64_t pit_hz = 1193182;

struct pitchannel {
    uint8_t mode;        // 0 to 5
    uint8_t access;      // 1 low byte, 2 high byte, 3 low then high
    uint32_t reload;     // the count written, 0 meaning 65536
    uint64_t start;      // the tick at which the count began (or the gate rose)
    bool loaded;         // a count was written
    bool writehigh;      // the next byte written is the high one (access 3)
    bool readhigh;       // the next byte read is the high one
    bool latched;
    uint16_t latch;
    uint8_t pending;     // the low byte of a count being written
};
struct pitstate {
    pitchannel ch[3];
    uint8_t port61;      // bits 0 and 1 as written
    uint16_t frozen;     // channel 2's count while its gate is low
};
extern pitstate pit;

// Power on: channel 0 running in mode 3, channel 2 not set up, its gate low.
void pit_poweron();
