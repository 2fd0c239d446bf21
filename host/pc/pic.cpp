#include "host/pc/pic.h"

#include <cstdio>

#include "host/pc/pc.h"

picchip pics[2];

namespace {

constexpr uint8_t vectorbase[2] = {0x08, 0x70};

// The line of the request chip c would pass on: the highest priority that
// is not masked and that nothing in service outranks (or equals); -1 none.
int serviceable(const picchip& c, uint8_t extra = 0)
{
    uint8_t req = (uint8_t)((c.irr | extra) & ~c.imr);
    for (int n = 0; n < 8; ++n) {
        if (c.isr & (1 << n))
            return -1;
        if (req & (1 << n))
            return n;
    }
    return -1;
}

// The second chip's output on line 2 of the first.
uint8_t cascade() { return serviceable(pics[1]) >= 0 ? 0x04 : 0x00; }

}  // namespace

void pic_poweron()
{
    pics[0] = picchip{0, 0xF8, 0, false};
    pics[1] = picchip{0, 0xEE, 0, false};
}

void pic_raise(int line)
{
    if (line >= 0 && line < 16)
        pics[line >> 3].irr |= (uint8_t)(1 << (line & 7));
}

bool pic_pending() { return serviceable(pics[0], cascade()) >= 0; }

uint8_t pic_acknowledge()
{
    int n = serviceable(pics[0], cascade());
    if (n < 0)
        return vectorbase[0] + 7;  // a spurious request: line 7, nothing in service
    pics[0].isr |= (uint8_t)(1 << n);
    if (n != 2) {
        pics[0].irr &= (uint8_t)~(1 << n);
        return (uint8_t)(vectorbase[0] + n);
    }
    int m = serviceable(pics[1]);
    pics[1].isr |= (uint8_t)(1 << m);
    pics[1].irr &= (uint8_t)~(1 << m);
    return (uint8_t)(vectorbase[1] + m);
}

void pic_out(uint16_t port, uint8_t value)
{
    picchip& c = pics[port >= 0xA0];
    if (port & 1) {
        c.imr = value;  // OCW1
        return;
    }
    char what[96];
    if (value & 0x10) {
        std::snprintf(what, sizeof what, "an initialisation of the interrupt controller (%02Xh to port %02Xh)",
                      value, port);
        pc_unprovided(what);
    } else if (value & 0x08) {
        // OCW3: the register port 20h reads; poll and special mask are not provided
        if (value & 0x64) {
            std::snprintf(what, sizeof what, "the interrupt controller's command %02Xh (OCW3)", value);
            pc_unprovided(what);
        } else if (value & 0x02)
            c.readisr = value & 0x01;
    } else {
        switch (value >> 5) {
        case 1:  // the end of the request in service with the highest priority
            for (int n = 0; n < 8; ++n)
                if (c.isr & (1 << n)) {
                    c.isr &= (uint8_t)~(1 << n);
                    break;
                }
            break;
        case 3: c.isr &= (uint8_t)~(1 << (value & 7)); break;  // the end of that one
        case 2: break;                                           // nothing
        default:
            std::snprintf(what, sizeof what, "the interrupt controller's command %02Xh (OCW2)", value);
            pc_unprovided(what);
        }
    }
}

uint8_t pic_in(uint16_t port)
{
    const picchip& c = pics[port >= 0xA0];
    if (port & 1)
        return c.imr;
    return c.readisr ? c.isr : c.irr;
}
