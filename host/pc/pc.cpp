/*
 * Holds the PC's shared state and ties the program to its frontend: memory lookup by segment or
 * linear address, power-on of the devices, and the waits through which input arrives and time
 * passes. Waits present the screen, let the frontend feed input, then read its clock. A count of
 * quiet polls, cleared by input, screen changes, timed waits and looks at the clock, decides when
 * a poll may sleep until input comes.
 */
#include "host/pc/pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/pc/dma.h"
#include "host/pc/dos.h"
#include "host/pc/frontend.h"
#include "host/pc/graph.h"
#include "host/pc/lineout.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pic.h"
#include "host/pc/pit.h"
#include "host/pc/sb16.h"
#include "host/pc/vga.h"

pcstate pc;
void (*pc_unprovided)(const char* what) = [](const char*) {};

uint8_t* MK_FP(uint16_t seg, uint16_t off)
{
    // Segments match by exact value, with no normalising: A001:0000 gives nullptr. The frame
    // buffer needs no bounds check, as it covers all 65536 offsets.
    switch (seg) {
    case 0x0040: return off < sizeof pc.bda ? pc.bda + off : nullptr;
    case 0xA000: return pc.vga + off;
    case 0xB000: return off < sizeof pc.mono ? pc.mono + off : nullptr;
    case 0xB800: return off < sizeof pc.color ? pc.color + off : nullptr;
    default: return nullptr;
    }
}

uint8_t* pc_bus(uint32_t linear)
{
    // Must come before the test for ram, whose range includes these addresses. Each later test
    // relies on the ones before it for its lower bound.
    if (linear >= 0x400 && linear < 0x500)
        return pc.bda + (linear - 0x400);
    if (linear < sizeof pc.ram)
        return pc.ram + linear;
    if (linear < 0xB0000)
        return pc.vga + (linear - 0xA0000);
    if (linear < 0xB8000)
        return pc.mono + (linear - 0xB0000);
    if (linear < 0xC0000)
        return pc.color + (linear - 0xB8000);
    return nullptr;
}

uint8_t* activetext()
{
    return biosvideomode() == mode_mono_text ? pc.mono : pc.color;
}

static void blanktext(uint8_t* buf, size_t n)
{
    for (size_t i = 0; i + 1 < n; i += 2) {
        buf[i] = ' ';
        buf[i + 1] = 0x07;
    }
}

void int10_setmode(uint8_t mode)
{
    biosvideomode() = mode;
    if (mode == mode_color_text)
        blanktext(pc.color, sizeof pc.color);
    else if (mode == mode_mono_text)
        blanktext(pc.mono, sizeof pc.mono);
    else if (mode == mode_vga256) {
        std::memset(pc.vga, 0, sizeof pc.vga);
        vga_defaultpalette();  // as the BIOS loads it with the mode
    }
    // Modes that clear no buffer, such as 6, still send the cursor home.
    pc.curx = pc.cury = 1;
}

// Clears field by field, since the frontend and the virtual clock must stay attached. The mode
// byte lives in the BIOS data area, so that is zeroed before the mode is set, and the mode is set
// before the mouse driver rounds its position by it.
void pc_poweron(bool mono, bool mousepresent)
{
    std::memset(pc.ram, 0, sizeof pc.ram);
    std::memset(pc.bda, 0, sizeof pc.bda);
    std::memset(pc.vga, 0, sizeof pc.vga);
    pc.keys.clear();
    pc.getch_pending = -1;
    pc.bells = 0;
    pc.inputs = 0;
    pc.quietpolls = 0;
    pc.textmode = mono ? mode_mono_text : mode_color_text;
    pc.normalattr = 0x07;
    int10_setmode(pc.textmode);
    // Setting the mode blanked only the active text buffer; this does the other.
    blanktext(mono ? pc.color : pc.mono, mono ? sizeof pc.color : sizeof pc.mono);
    vga_poweron();
    pic_poweron();
    pit_poweron();
    dma_poweron();
    sb16_poweron(false);
    lineout_poweron();
    graph_poweron();
    mouse_poweron(mousepresent);
    dos_poweron();
}

void host_attach(frontend* fe)
{
    pc.fe = fe;
    if (fe)
        pc.clock_us = fe->now_us();
}

void host_pushkey(uint16_t keyword)
{
    pc.keys.push_back(keyword);
    ++pc.inputs;
}

void host_wait(int timeout_ms)
{
    pc.quietpolls = 0;
    if (!pc.fe)
        return;
    pc.fe->present();
    pc.fe->poll(timeout_ms);
    pc.clock_us = pc.fe->now_us();
}

void host_poll(int timeout_ms)
{
    if (!pc.fe)
        return;
    if (pc.fe->present())
        pc.quietpolls = 0;
    const uint64_t before = pc.inputs;
    // Eight quiet polls in a row keep their timeout; the ninth waits for input. Even a timeout of
    // 0 becomes an endless wait then.
    pc.fe->poll(pc.quietpolls >= host_idlepolls ? host_forever : timeout_ms);
    pc.clock_us = pc.fe->now_us();
    pc.quietpolls = pc.inputs != before ? 0 : pc.quietpolls + 1;
}

uint64_t host_us()
{
    pc.quietpolls = 0;  // the program goes by the clock: its loop is not idle
    if (pc.clock)
        return pc.clock->now_ns() / 1000;
    if (pc.fe)
        pc.clock_us = pc.fe->now_us();
    return pc.clock_us;
}

uint64_t host_ns()
{
    return pc.clock ? pc.clock->now_ns() : host_us() * 1000;
}

void host_waituntil_us(uint64_t us)
{
    if (pc.clock) {
        pc.clock->waituntil_ns(us * 1000);
        return;
    }
    // Input can end a wait early, so the clock is read again each time round.
    for (;;) {
        uint64_t now = host_us();
        if (now >= us)
            return;
        if (!pc.fe) {
            pc.clock_us = us;  // no frontend, no real time: jump to the moment
            return;
        }
        // Rounded up to whole milliseconds: 2500 microseconds left wait 3 ms. Rounded down, the
        // last fraction would be a wait of 0 and the loop would spin.
        host_wait((int)((us - now + 999) / 1000));
    }
}

static const char* exitmessage;

void host_exit(int status, const char* message)
{
    // Only the pointer is kept, so the text must still exist when the exit handlers run. Null
    // prints nothing.
    exitmessage = message;
    std::exit(status);
}

void host_exitmessage()
{
    if (exitmessage) {
        std::printf("%s\n", exitmessage);
        std::fflush(stdout);
    }
}
