#include "host/pc/vga.h"

#include <cstring>

#include "host/pc/frontend.h"
#include "host/pc/pc.h"
#include "host/pc/text.h"

uint8_t vgadac[768];
vgadacstate vgaregs;
uint64_t vga_retracewaits;

namespace {

// The part of the frame a moment falls in: 2k for the retrace of frame k,
// 2k + 1 for the picture that follows it.
int64_t frameinterval(uint64_t us)
{
    uint64_t t = us * 70;
    uint64_t k = t / vga_frame_us70, phase = t % vga_frame_us70;
    return (int64_t)(2 * k + (phase >= vga_retrace_us70 ? 1 : 0));
}

// The first microsecond of the interval after the one us falls in.
uint64_t nextedge(uint64_t us)
{
    uint64_t t = us * 70;
    uint64_t k = t / vga_frame_us70, phase = t % vga_frame_us70;
    uint64_t edge = phase < vga_retrace_us70 ? k * vga_frame_us70 + vga_retrace_us70
                                             : (k + 1) * vga_frame_us70;
    return (edge + 69) / 70;
}

// The interval 3DAh reported last. A read in the same interval is a poll
// waiting for the signal to change, so it sleeps until the next edge and
// reports the interval after it, never skipping one when the sleep ran long.
int64_t lastinterval = -1;

uint8_t inputstatus()
{
    uint64_t now = host_us();
    int64_t iv = frameinterval(now);
    if (iv == lastinterval) {
        ++vga_retracewaits;
        host_waituntil_us(nextedge(now));  // taking input meanwhile, never spinning on the port
        iv = lastinterval + 1;
        if (iv % 2 == 0 && pc.fe)
            pc.fe->present();  // the frame the retrace waited for
    }
    lastinterval = iv;
    // Bit 3: vertical retrace; bit 0: display disabled, as it is then.
    return iv % 2 == 0 ? 0x09 : 0x00;
}

}  // namespace

bool vga_inretrace(uint64_t us) { return frameinterval(us) % 2 == 0; }

void vga_newclock() { lastinterval = -1; }

void vga_defaultpalette()
{
    static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Nine rings of 24 hues: three intensities, three saturations each; a
    // ring walks blue, magenta, red, yellow, green, cyan and back, each
    // component taking the five levels of its ring.
    static const uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    static const uint8_t hue[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    std::memset(vgadac, 0, sizeof vgadac);
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c)
            vgadac[i * 3 + c] = (uint8_t)(text_rgb[i] >> (16 - 8 * c) >> 2 & 63);  // the text colours
        std::memset(vgadac + (16 + i) * 3, greys[i], 3);
    }
    for (int ring = 0; ring < 9; ++ring)
        for (int h = 0; h < 24; ++h)
            for (int c = 0; c < 3; ++c)
                vgadac[(32 + ring * 24 + h) * 3 + c] = levels[ring][hue[h][c]];
}

void vga_poweron()
{
    vga_defaultpalette();
    vgaregs = vgadacstate{};
    lastinterval = -1;
    vga_retracewaits = 0;
}

void vga_out(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3C7:
        vgaregs.rindex = value;
        vgaregs.rcomp = 0;
        vgaregs.reading = 3;
        break;
    case 0x3C8:
        vgaregs.windex = value;
        vgaregs.wcomp = 0;
        vgaregs.reading = 0;
        break;
    case 0x3C9:
        vgadac[vgaregs.windex * 3 + vgaregs.wcomp] = value & 0x3F;
        if (++vgaregs.wcomp == 3) {
            vgaregs.wcomp = 0;
            ++vgaregs.windex;  // wraps from 255 to 0 as the DAC does
        }
        break;
    default:
        port_unprovided(port, true);  // nothing else is wired
        break;
    }
}

uint8_t vga_in(uint16_t port)
{
    switch (port) {
    case 0x3C7: return vgaregs.reading;
    case 0x3C8: return vgaregs.windex;
    case 0x3C9: {
        uint8_t v = vgadac[vgaregs.rindex * 3 + vgaregs.rcomp];
        if (++vgaregs.rcomp == 3) {
            vgaregs.rcomp = 0;
            ++vgaregs.rindex;
        }
        return v;
    }
    case 0x3DA: return inputstatus();
    default:
        port_unprovided(port, false);  // nothing else is wired
        return 0xFF;
    }
}
