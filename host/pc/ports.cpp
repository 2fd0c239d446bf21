#include "host/pc/ports.h"

#include <cstdio>

#include "host/pc/dma.h"
#include "host/pc/pc.h"
#include "host/pc/pic.h"
#include "host/pc/pit.h"
#include "host/pc/sb16.h"
#include "host/pc/vga.h"

void port_unprovided(uint16_t port, bool write)
{
    char what[64];
    std::snprintf(what, sizeof what, "%s port %03Xh", write ? "a write to" : "a read of", port);
    pc_unprovided(what);
}

namespace {

// The devices by their port ranges.
struct portrange {
    uint16_t first, last;
    void (*out)(uint16_t port, uint8_t value);
    uint8_t (*in)(uint16_t port);
};
const portrange devices[] = {
    {0x000, 0x00F, dma_out, dma_in},          // the 8237 of channels 0 to 3
    {0x020, 0x021, pic_out, pic_in},          // the first 8259
    {0x040, 0x043, pit_out, pit_in},          // the 8254
    {0x061, 0x061, pit_out, pit_in},          // its channel 2's gate and the speaker
    {0x080, 0x08F, dma_out, dma_in},          // the DMA page registers
    {0x0A0, 0x0A1, pic_out, pic_in},          // the second 8259
    {sb16_base, sb16_base + 0xF, sb16_out, sb16_in},
    {0x3C0, 0x3DF, vga_out, vga_in},
};

const portrange* deviceat(uint16_t port)
{
    for (const portrange& d : devices)
        if (port >= d.first && port <= d.last)
            return &d;
    return nullptr;
}

// The system board's chips and the VGA: ports every PC answers on.
bool ownchip(uint16_t port) { return port < 0x100 || (port >= 0x3B0 && port <= 0x3DF); }

// The sound card plays in the PC's time: what is due by now has played
// before a port tells anything about it.
void catchup()
{
    if (sb16.transfer != sb_idle)
        sb16_advance(host_ns());
}

}  // namespace

void outportb(uint16_t port, uint8_t value)
{
    catchup();
    if (const portrange* d = deviceat(port))
        d->out(port, value);
    else if (ownchip(port))
        port_unprovided(port, true);
}

uint8_t inportb(uint16_t port)
{
    catchup();
    if (const portrange* d = deviceat(port))
        return d->in(port);
    if (ownchip(port))
        port_unprovided(port, false);
    return 0xFF;
}
