// The 8237 DMA controller of channels 0 to 3 (ports 00h to 0Fh) with the page
// registers (80h to 8Fh): a device takes bytes from memory through a channel
// that the program set up (address, count, page, mode) and unmasked. The
// second controller (16-bit channels 4 to 7, C0h to DFh) is not provided.
#pragma once
#include <cstdint>

void dma_out(uint16_t port, uint8_t value);
uint8_t dma_in(uint16_t port);

struct dmachannel {
    uint16_t baseaddr, basecount;  // as the program wrote them
    uint16_t addr, count;          // where the transfer stands: the next byte, the bytes left less 1
    uint8_t mode;                  // port 0Bh's byte: bit 4 auto-initialise, bit 5 addresses down
    uint8_t page;                  // address bits 16 to 23
    bool masked;
};
struct dmacontroller {
    dmachannel ch[4];
    bool flipflop;      // the next address or count byte is the high one
    uint8_t status;     // bits 0 to 3: the channel reached its terminal count since the last read
    uint8_t pages[16];  // the page registers as written, 80h to 8Fh
};
extern dmacontroller dma;

// A device on channel ch reads its next byte from memory into byte (memory to
// the device). False when the channel is masked: no byte moves. tc is set
// when that byte was the transfer's last (the count ran out): an
// auto-initialised channel starts over, another one masks itself.
bool dma_take(int ch, uint8_t& byte, bool& tc);

// Power on: every channel masked, nothing set up.
void dma_poweron();
