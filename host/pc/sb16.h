// A Sound Blaster 16 at 220h, IRQ 7, DMA 1 (the 16-bit channel 5 unused), as
// BLASTER=A220 I7 D1 H5 T6 names it, DSP version 4.05: reset, version,
// speaker, direct output, 8-bit mono output through DMA channel 1 in single
// blocks and auto-initialised (commands 14h, 1Ch, 90h, 91h, C0h to C7h), the
// time constant and the sample rate, halt and continue, its interrupt (line
// 7) and the acknowledge at 22Eh, the mixer's registers kept. 16-bit
// output, recording, stereo and the FM synthesis are not provided. The card
// plays in the PC's time onto the line out (host/pc/lineout.h).
#pragma once
#include <cstdint>
#include <deque>

constexpr uint16_t sb16_base = 0x220;
constexpr int sb16_irq = 7;
constexpr int sb16_dma = 1;
constexpr const char* sb16_blaster = "A220 I7 D1 H5 T6";

void sb16_out(uint16_t port, uint8_t value);
uint8_t sb16_in(uint16_t port);

enum sbtransfer : uint8_t { sb_idle, sb_single, sb_auto };

struct sb16state {
    bool present;             // the card is in a slot; without it its ports are an open bus
    bool resetting;           // 1 was written to the reset port
    std::deque<uint8_t> out;  // bytes for the program to read at 22Ah
    uint8_t cmd;              // the command whose parameters come
    int need, got;            // its parameter bytes in all, and so far
    uint8_t args[3];
    bool speaker;
    uint64_t period_ns;       // of a sample: the time constant's, or the rate's
    uint16_t blocksize;       // command 48h's, less 1
    sbtransfer transfer;
    bool paused, exitauto, signed8;
    uint32_t blocklen, left;  // bytes of the block in all, and still to play
    uint64_t next_ns;         // when the next byte plays
    bool irq8;                // the 8-bit interrupt waits for its acknowledge
    uint8_t testreg;
    uint8_t mixindex;
    uint8_t mixer[256];
};
extern sb16state sb16;

// Play up to the moment ns: the bytes due by then taken from DMA onto the
// line out, and the interrupt of a block that ended. The ports do it before
// every access.
void sb16_advance(uint64_t ns);
// When the card next raises its interrupt, if nothing changes; UINT64_MAX
// when it does not play.
uint64_t sb16_nextevent();

// Power on: the card in its slot or not; silent either way.
void sb16_poweron(bool present);
