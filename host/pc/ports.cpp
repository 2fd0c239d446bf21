#include "host/pc/ports.h"

#include "host/pc/vga.h"

namespace {

// The devices by their port ranges. A device model that the PC gains (a
// sound card at 220h) adds its range here.
struct portrange {
    uint16_t first, last;
    void (*out)(uint16_t port, uint8_t value);
    uint8_t (*in)(uint16_t port);
};
const portrange devices[] = {
    {0x3C0, 0x3DF, vga_out, vga_in},
};

const portrange* deviceat(uint16_t port)
{
    for (const portrange& d : devices)
        if (port >= d.first && port <= d.last)
            return &d;
    return nullptr;
}

}  // namespace

void outportb(uint16_t port, uint8_t value)
{
    if (const portrange* d = deviceat(port))
        d->out(port, value);
}

uint8_t inportb(uint16_t port)
{
    const portrange* d = deviceat(port);
    return d ? d->in(port) : 0xFF;
}
