/*
 * Models the DMA controller as one global state that port writes set up and a device drains byte
 * by byte. Address and count pass through 8-bit ports in two halves, low first, with one flip-flop
 * shared by all channels and by reads and writes. Settings outside the supported set are reported
 * through pc_unprovided.
 */
#include "host/pc/dma.h"

#include <cstdio>

#include "host/pc/pc.h"
#include "host/pc/ports.h"

dmacontroller dma;

namespace {

// The page register of each channel: 87h, 83h, 81h, 82h.
constexpr uint8_t pageport[4] = {0x87, 0x83, 0x81, 0x82};

void unprovided(const char* what, uint16_t port, uint8_t value)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s of the DMA controller (%02Xh to port %02Xh)", what, value, port);
    pc_unprovided(buf);
}

}  // namespace

void dma_poweron()
{
    dma = dmacontroller{};
    for (auto& c : dma.ch)
        c.masked = true;
}

void dma_out(uint16_t port, uint8_t value)
{
    if (port >= 0x80) {
        // Every page register keeps its byte for reading back, but only four of them feed a
        // channel: 83h sets channel 1.
        dma.pages[port - 0x80] = value;
        for (int n = 0; n < 4; ++n)
            if (pageport[n] == port)
                dma.ch[n].page = value;
        return;
    }
    if (port < 8) {
        // Even ports hold addresses and odd ones counts, so port 5 is the count of channel 2.
        dmachannel& c = dma.ch[port >> 1];
        uint16_t& base = port & 1 ? c.basecount : c.baseaddr;
        // With the flip-flop clear, writing 34h and then 12h gives 1234h; the half not written is
        // kept.
        base = dma.flipflop ? (uint16_t)((base & 0x00FF) | value << 8) : (uint16_t)((base & 0xFF00) | value);
        dma.flipflop = !dma.flipflop;
        (port & 1 ? c.count : c.addr) = base;
        return;
    }
    switch (port) {
    case 0x08:
        if (value)
            unprovided("a command", port, value);
        break;
    case 0x09: unprovided("a software request", port, value); break;
    case 0x0A: dma.ch[value & 3].masked = value & 4; break;
    case 0x0B:
        // Only memory-to-device transfers outside cascade mode pass without a report; the mode is
        // stored either way.
        if ((value & 0x0C) != 0x08 || (value & 0xC0) == 0xC0)
            unprovided("a transfer to memory, or in cascade mode,", port, value);
        dma.ch[value & 3].mode = value;
        break;
    case 0x0C: dma.flipflop = false; break;
    case 0x0D:
        dma.flipflop = false;
        dma.status = 0;
        for (auto& c : dma.ch)
            c.masked = true;
        break;
    case 0x0E:
        for (auto& c : dma.ch)
            c.masked = false;
        break;
    case 0x0F:
        for (int n = 0; n < 4; ++n)
            dma.ch[n].masked = value & (1 << n);
        break;
    default: break;
    }
}

uint8_t dma_in(uint16_t port)
{
    if (port >= 0x80)
        return dma.pages[port - 0x80];
    if (port < 8) {
        const dmachannel& c = dma.ch[port >> 1];
        uint16_t v = port & 1 ? c.count : c.addr;
        uint8_t b = dma.flipflop ? (uint8_t)(v >> 8) : (uint8_t)v;
        dma.flipflop = !dma.flipflop;
        return b;
    }
    if (port == 0x08) {
        // Reading the status clears the terminal count bits, so each is seen once.
        uint8_t s = dma.status;
        dma.status = 0;
        return s;
    }
    port_unprovided(port, false);
    return 0xFF;
}

bool dma_take(int ch, uint8_t& byte, bool& tc)
{
    dmachannel& c = dma.ch[ch];
    if (c.masked)
        return false;
    const uint8_t* m = pc_bus((uint32_t)c.page << 16 | c.addr);
    byte = m ? *m : 0xFF;
    c.addr = (uint16_t)(c.mode & 0x20 ? c.addr - 1 : c.addr + 1);  // within its 64 KB page
    // Tested before the decrement, because the count is one less than the bytes to move: a count
    // of 0 still moves one byte, then wraps to FFFFh.
    tc = c.count == 0;
    c.count = (uint16_t)(c.count - 1);
    if (tc) {
        dma.status |= (uint8_t)(1 << ch);
        // Auto-initialise reloads address and count from the base values, so the next call starts
        // the same block again.
        if (c.mode & 0x10) {
            c.addr = c.baseaddr;
            c.count = c.basecount;
        } else
            c.masked = true;
    }
    return true;
}
