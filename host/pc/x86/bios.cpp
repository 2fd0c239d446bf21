// The BIOS of the machine: one entry point for each vector in the ROM at
// F000:00nn (an IRET, which the processor's hook runs the service before),
// the video services of INT 10h over the PC's text screen, VGA and colour
// registers, the keyboard services of INT 16h over the PC's key queue, the
// equipment and memory size, and the handler of an interrupt that no
// program took.
#include <cstring>

#include "host/pc/frontend.h"
#include "host/pc/keyboard.h"
#include "host/pc/pic.h"
#include "host/pc/vga.h"
#include "host/pc/x86/x86.h"

namespace {

// The BIOS data area's words, by their offsets in segment 40h (little-endian,
// some at odd offsets).
uint16_t bdaword(int off) { return (uint16_t)(pc.bda[off] | pc.bda[off + 1] << 8); }
void setbdaword(int off, uint16_t v)
{
    pc.bda[off] = (uint8_t)v;
    pc.bda[off + 1] = (uint8_t)(v >> 8);
}

void unprovided(uint8_t vector, const char* what = nullptr)
{
    char buf[128];
    if (what)
        std::snprintf(buf, sizeof buf, "INT %02Xh %s", vector, what);
    else
        std::snprintf(buf, sizeof buf, "INT %02Xh function %02Xh (AX=%04Xh)", vector, regs().R_AH, regs().R_AX);
    vm_unprovided(buf);
}

// Where the caller was: its interrupt frame's CS:IP.
void caller(char* buf, size_t n)
{
    uint32_t sp = regs().R_SS_BASE + regs().R_SP;
    std::snprintf(buf, n, "%04X:%04X", rd16(sp + 2), rd16(sp));
}

void scrollup()
{
    uint8_t* t = activetext();
    std::memmove(t, t + 160, 24 * 160);
    for (int i = 24 * 80; i < 25 * 80; ++i) {
        t[2 * i] = ' ';
        t[2 * i + 1] = 0x07;
    }
}

void setmode(uint8_t al)
{
    uint8_t mode = al & 0x7F;
    if (mode != mode_color_text && mode != mode_vga256) {
        unprovided(0x10, "function 00h, a video mode other than 03h and 13h");
        return;
    }
    static uint8_t keep[65536];
    uint8_t dac[768];
    std::memcpy(dac, vgadac, sizeof dac);
    uint8_t* buf = mode == mode_vga256 ? pc.vga : pc.color;
    size_t size = mode == mode_vga256 ? sizeof pc.vga : sizeof pc.color;
    if (al & 0x80)
        std::memcpy(keep, buf, size);
    vm_work(size);
    int10_setmode(mode);
    if (al & 0x80)
        std::memcpy(buf, keep, size);
    if (!vm.paletteload || mode != mode_vga256)
        std::memcpy(vgadac, dac, sizeof dac);  // the text mode's colours are the text attributes' own
    setbdaword(0x4A, mode == mode_vga256 ? 40 : 80);
    setbdaword(0x4C, mode == mode_vga256 ? 0xFA00 : 0x1000);
    pc.bda[0x84] = 24;
    pc.bda[0x85] = mode == mode_vga256 ? 8 : 16;
}

void int10()
{
    x86emu_regs_t& r = regs();
    switch (r.R_AH) {
    case 0x00: setmode(r.R_AL); break;
    case 0x01: setbdaword(0x60, r.R_CX); break;  // the cursor's shape: kept, not drawn otherwise
    case 0x02:
        if (r.R_BH != 0) {
            unprovided(0x10, "function 02h on a display page other than 0");
            return;
        }
        pc.curx = r.R_DL + 1;
        pc.cury = r.R_DH + 1;
        pc.bda[0x50] = r.R_DL;
        pc.bda[0x51] = r.R_DH;
        break;
    case 0x03:
        r.R_DL = (uint8_t)(pc.curx - 1);
        r.R_DH = (uint8_t)(pc.cury - 1);
        r.R_CX = bdaword(0x60);
        break;
    case 0x0E: bios_tty(r.R_AL); break;
    case 0x0F:
        r.R_AL = biosvideomode();
        r.R_AH = (uint8_t)bdaword(0x4A);
        r.R_BH = 0;
        break;
    case 0x12:
        if (r.R_BL != 0x31 || r.R_AL > 1) {
            unprovided(0x10);
            return;
        }
        vm.paletteload = r.R_AL == 0;
        r.R_AL = 0x12;
        break;
    case 0x1A:
        if (r.R_AL != 0) {
            unprovided(0x10);
            return;
        }
        r.R_AL = 0x1A;
        r.R_BX = 0x0008;  // a VGA with a colour display, no other
        break;
    default: unprovided(0x10); break;
    }
}

// The key words that the functions of the 84-key keyboard (00h, 01h) give:
// the separate cursor block's as the keypad's; keys that keyboard lacks
// (F11, F12, ...) are dropped unseen. -1 for such a key.
int standardword(uint16_t k)
{
    if (scanof(k) > 0x84)
        return -1;
    if ((k & 0xFF) == 0xE0 && scanof(k))
        return k & 0xFF00;
    return k;
}

// The first key the function sees, dropped ones taken away; -1 for none.
int nextkey(bool enhanced)
{
    while (!pc.keys.empty()) {
        int w = enhanced ? pc.keys.front() : standardword(pc.keys.front());
        if (w >= 0)
            return w;
        pc.keys.pop_front();
    }
    return -1;
}

void int16()
{
    x86emu_regs_t& r = regs();
    bool enhanced = r.R_AH >= 0x10;
    switch (r.R_AH) {
    case 0x00:
    case 0x10: {
        int w = -1;
        while (!vm_escaped() && (w = nextkey(enhanced)) < 0) {
            if (!vm.opts->realtime || !pc.fe) {
                vm_unprovided("a key: the program waits for one (INT 16h) and none comes");
                return;
            }
            host_wait(host_forever);
            if (vm.stopping)
                return;
        }
        if (vm.stopping)
            return;
        pc.keys.pop_front();
        r.R_AX = (uint16_t)w;
        break;
    }
    case 0x01:
    case 0x11: {
        int w = nextkey(enhanced);
        if (w < 0 && vm.opts->realtime && pc.fe)
            pc.fe->poll(0);  // a look for input without waiting: the frames pace the program and show it
        if (vm_escaped())
            return;
        w = nextkey(enhanced);
        frame_setflag(F_ZF, w < 0);
        if (w >= 0)
            r.R_AX = (uint16_t)w;
        break;
    }
    case 0x02: r.R_AL = pc.bda[0x17]; break;
    case 0x12: r.R_AX = pc.bda[0x17]; break;
    case 0x05:
        // the BIOS's buffer holds 15 keys: AL=1 when it is full
        r.R_AL = pc.keys.size() >= bios_keys;
        if (!r.R_AL)
            host_pushkey(r.R_CX);
        break;
    default: unprovided(0x16); break;
    }
}

// An interrupt that no program took: an interrupt request is ended (its
// line masked, as the BIOS's own handler does); anything else is an
// exception of the processor or a call of a service that is not there.
void untaken(uint8_t v)
{
    int line = v >= 0x08 && v <= 0x0F ? v - 0x08 : v >= 0x70 && v <= 0x77 ? v - 0x70 + 8 : -1;
    if (line >= 0 && (pics[line >> 3].isr & (1 << (line & 7)))) {
        pics[line >> 3].imr |= (uint8_t)(1 << (line & 7));
        pics[line >> 3].isr &= (uint8_t)~(1 << (line & 7));
        if (line >= 8)
            pics[0].isr &= (uint8_t)~0x04;
        return;
    }
    static const char* const exceptions[] = {"divide error", "single step", "non-maskable interrupt",
                                             "breakpoint", "overflow", "bound range", "invalid opcode",
                                             "no coprocessor"};
    char where[16], buf[128];
    caller(where, sizeof where);
    if (v < 8)
        std::snprintf(buf, sizeof buf, "INT %02Xh, the processor's %s, at %s", v, exceptions[v], where);
    else if (v == 0x0D)
        std::snprintf(buf, sizeof buf, "INT 0Dh, the processor's general protection fault (an offset past FFFFh), at %s", where);
    else
        std::snprintf(buf, sizeof buf, "INT %02Xh (AX=%04Xh), called at %s", v, regs().R_AX, where);
    vm_unprovided(buf);
}

}  // namespace

void frame_setflag(uint16_t flag, bool on)
{
    uint32_t at = regs().R_SS_BASE + (uint16_t)(regs().R_SP + 4);
    uint16_t f = rd16(at);
    wr16(at, on ? (uint16_t)(f | flag) : (uint16_t)(f & ~flag));
}

void bios_tty(uint8_t c)
{
    // what the program wrote, its last 64 KB at least
    std::string& out = vm.result.console;
    if (out.size() >= 2 * console_kept)
        out.erase(0, out.size() - console_kept);
    out += (char)c;
    vm_work(16);  // a character takes a cycle
    if (biosvideomode() == mode_vga256)
        return;  // the graphics mode's text is not drawn
    uint8_t* t = activetext();
    switch (c) {
    case 7: ++pc.bells; return;
    case 8:
        if (pc.curx > 1)
            --pc.curx;
        return;
    case 13: pc.curx = 1; return;
    case 10: break;
    default:
        if (pc.curx >= 1 && pc.curx <= 80 && pc.cury >= 1 && pc.cury <= 25)
            t[((pc.cury - 1) * 80 + pc.curx - 1) * 2] = c;
        if (++pc.curx <= 80)
            return;
        pc.curx = 1;
        break;
    }
    if (++pc.cury > 25) {
        vm_work(24 * 160);
        scrollup();
        pc.cury = 25;
    }
}

void bios_poweron()
{
    std::memset(vm.rom, 0, sizeof vm.rom);
    std::memset(vm.rom, 0xCF, 0x100);  // IRET at every entry point
    vm.rom[0xFFFE] = 0xFC;             // an AT
    for (int v = 0; v < 256; ++v) {
        wr16(v * 4u, (uint16_t)v);
        wr16(v * 4u + 2, 0xF000);
    }
    setbdaword(0x10, 0x0020);            // 80x25 colour, no diskette drives, no coprocessor
    setbdaword(0x13, 640);
    setbdaword(0x1A, 0x1E);
    setbdaword(0x1C, 0x1E);
    setbdaword(0x80, 0x1E);
    setbdaword(0x82, 0x3E);
    setbdaword(0x4A, 80);
    setbdaword(0x4C, 0x1000);
    setbdaword(0x63, 0x3D4);
    pc.bda[0x84] = 24;
    pc.bda[0x85] = 16;
    pc.bda[0x96] = 0x10;               // the enhanced keyboard
    pc.bda[0x50] = (uint8_t)(pc.curx - 1);
    pc.bda[0x51] = (uint8_t)(pc.cury - 1);
    vm.paletteload = true;
}

void bios_service(uint8_t v)
{
    x86emu_regs_t& r = regs();
    switch (v) {
    case 0x10: int10(); break;
    case 0x16: int16(); break;
    case 0x11: r.R_AX = bdaword(0x10); break;
    case 0x12: r.R_AX = bdaword(0x13); break;
    case 0x20: vm_exit(0); break;
    case 0x21: dos_service(); break;
    case 0x28: break;  // DOS is idle: nothing to do
    case 0x29: bios_tty(r.R_AL); break;
    default: untaken(v); break;
    }
}
