/*
 * Models the card's DSP and mixer as a state machine over the one global sb16. Bytes written to
 * 22Ch gather in write() until a command has its parameters; execute() then changes settings,
 * queues answers for 22Ah or arms a transfer through start(). A transfer's bytes move only in
 * sb16_advance, which takes them from DMA as they fall due, sets the line out and raises the
 * interrupt at a block's end. sb16_nextevent works out that moment from the same fields.
 */
#include "host/pc/sb16.h"

#include <algorithm>
#include <cstdio>

#include "host/pc/dma.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/pic.h"
#include "host/pc/ports.h"

sb16state sb16;

namespace {

// A byte for the program to read at 22Ah. The DSP holds a few; what the
// program never reads is dropped once they are there, not kept.
constexpr size_t maxreplies = 16;
void reply(uint8_t v)
{
    if (sb16.out.size() < maxreplies)
        sb16.out.push_back(v);
}

// The parameter bytes of each command the DSP provides; -1 for the others.
int parameters(uint8_t cmd)
{
    if (cmd >= 0xC0 && cmd <= 0xC7)
        return 3;
    switch (cmd) {
    case 0x1C: case 0x90: case 0x91: case 0xD0: case 0xD1: case 0xD3: case 0xD4: case 0xD8:
    case 0xDA: case 0xE1: case 0xE8: case 0xF2:
        return 0;
    case 0x10: case 0x40: case 0xE0: case 0xE4:
        return 1;
    case 0x14: case 0x41: case 0x42: case 0x48:
        return 2;
    default:
        return -1;
    }
}

void unprovided(const char* what, unsigned value)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, what, value);
    pc_unprovided(buf);
}

// len is the true count, at least 1, the DSP's less-1 form already undone by the callers. The
// first byte falls due a whole period from now.
void start(sbtransfer t, uint32_t len, bool issigned)
{
    sb16.transfer = t;
    sb16.blocklen = sb16.left = len;
    sb16.signed8 = issigned;
    sb16.paused = sb16.exitauto = false;
    sb16.next_ns = host_ns() + sb16.period_ns;
}

void execute()
{
    const uint8_t* a = sb16.args;
    uint8_t c = sb16.cmd;
    if (c >= 0xC0 && c <= 0xC7) {
        if (a[0] & 0x20)
            unprovided("stereo output of the Sound Blaster (command %02Xh)", c);
        start(c & 0x04 ? sb_auto : sb_single, (uint32_t)(a[1] | a[2] << 8) + 1, a[0] & 0x10);
        return;
    }
    switch (c) {
    case 0x10: lineout_set(host_ns(), (int16_t)((a[0] - 128) << 8)); break;
    case 0x14: start(sb_single, (uint32_t)(a[0] | a[1] << 8) + 1, false); break;
    case 0x91: start(sb_single, sb16.blocksize + 1u, false); break;
    case 0x1C:
    case 0x90: start(sb_auto, sb16.blocksize + 1u, false); break;
    // The constant counts up to 256 in microseconds: 165 gives 91000 ns, and 255 still gives 1000,
    // never 0.
    case 0x40: sb16.period_ns = (uint64_t)(256 - a[0]) * 1000; break;
    case 0x41:
    case 0x42: {
        // The rate comes high byte first, unlike the lengths: 2Bh 11h is 11025, or 90702 ns. Rate
        // 0 takes 1 ms instead of dividing by zero.
        unsigned rate = (unsigned)(a[0] << 8 | a[1]);
        sb16.period_ns = rate ? 1000000000u / rate : 1000000;
        break;
    }
    case 0x48: sb16.blocksize = (uint16_t)(a[0] | a[1] << 8); break;
    case 0xD0: sb16.paused = true; break;
    case 0xD4:
        // Time starts afresh here, or the bytes that fell due during the halt would all play at
        // once.
        if (sb16.paused && sb16.transfer != sb_idle) {
            sb16.paused = false;
            sb16.next_ns = host_ns() + sb16.period_ns;
        }
        break;
    case 0xD1: sb16.speaker = true; break;
    case 0xD3: sb16.speaker = false; break;
    case 0xD8: reply(sb16.speaker ? 0xFF : 0x00); break;
    case 0xDA: sb16.exitauto = true; break;
    case 0xE0: reply((uint8_t)~a[0]); break;
    case 0xE1:
        reply(4);
        reply(5);
        break;
    case 0xE4: sb16.testreg = a[0]; break;
    case 0xE8: reply(sb16.testreg); break;
    case 0xF2:
        sb16.irq8 = true;
        pic_raise(sb16_irq);
        break;
    default: break;
    }
}

// While parameters are owed, a byte is one of them whatever its value. parameters() gives at most
// 3, the size of args, so got stays inside it.
void write(uint8_t value)
{
    if (sb16.need > 0) {
        sb16.args[sb16.got++] = value;
        if (sb16.got == sb16.need) {
            sb16.need = 0;
            execute();
        }
        return;
    }
    int n = parameters(value);
    if (n < 0) {
        unprovided("the Sound Blaster's DSP command %02Xh", value);
        return;
    }
    sb16.cmd = value;
    sb16.need = n;
    sb16.got = 0;
    if (n == 0)
        execute();
}

void reset()
{
    lineout_set(host_ns(), 0);
    sb16.out.clear();
    sb16.need = sb16.got = 0;
    sb16.speaker = false;
    sb16.transfer = sb_idle;
    sb16.paused = sb16.exitauto = false;
    sb16.irq8 = false;
    sb16.period_ns = 1000000000u / 11025;
    sb16.blocksize = 0x7FF;
}

}  // namespace

void sb16_poweron(bool present)
{
    sb16 = sb16state{};
    sb16.present = present;
    reset();
    sb16.mixer[0x80] = 0x04;  // IRQ 7
    sb16.mixer[0x81] = 0x22;  // DMA 1, high DMA 5
}

void sb16_advance(uint64_t ns)
{
    while (sb16.transfer != sb_idle && !sb16.paused && sb16.next_ns <= ns) {
        uint8_t b;
        bool tc;
        // Each byte is set at its own due time, not at ns, so a late call does not shift the
        // samples.
        uint64_t t = sb16.next_ns;
        sb16.next_ns += sb16.period_ns;
        if (!dma_take(sb16_dma, b, tc))
            continue;  // the channel is masked: the DSP waits, its time goes on
        lineout_set(t, (int16_t)(sb16.signed8 ? (int8_t)b * 256 : (b - 128) * 256));
        if (--sb16.left > 0)
            continue;
        sb16.irq8 = true;
        pic_raise(sb16_irq);
        if (sb16.transfer == sb_auto && !sb16.exitauto)
            sb16.left = sb16.blocklen;
        else {
            sb16.transfer = sb_idle;
            lineout_set(sb16.next_ns, 0);  // the last sample played out
        }
    }
    lineout_until(ns);
}

// left counts the byte due at next_ns, hence the less 1: with 2048 left the interrupt comes 2047
// periods after it. A masked DMA channel makes it later, as left then stands still.
uint64_t sb16_nextevent()
{
    if (sb16.transfer == sb_idle || sb16.paused)
        return UINT64_MAX;
    return sb16.next_ns + (uint64_t)(sb16.left - 1) * sb16.period_ns;
}

void sb16_out(uint16_t port, uint8_t value)
{
    if (!sb16.present)
        return;
    switch (port - sb16_base) {
    case 0x4: sb16.mixindex = value; break;
    case 0x5:
        if (sb16.mixindex == 0x00) {
            // Only the registers below 80h are cleared, so the interrupt and DMA choices at 80h
            // and 81h outlive it.
            std::fill(sb16.mixer, sb16.mixer + 0x80, 0);  // the mixer's reset
        } else if ((sb16.mixindex == 0x80 || sb16.mixindex == 0x81) && value != sb16.mixer[sb16.mixindex]) {
            unprovided("another interrupt line or DMA channel for the Sound Blaster (mixer %02Xh)", sb16.mixindex);
        } else if (sb16.mixindex < 0x80)
            sb16.mixer[sb16.mixindex] = value;
        break;
    case 0x6:
        // A reset takes 1 and then 0: the 1 empties the queue, the 0 puts AAh in it. A 0 with no 1
        // before it does nothing.
        if (value & 1) {
            reset();
            sb16.resetting = true;
        } else if (sb16.resetting) {
            sb16.resetting = false;
            reply(0xAA);
        }
        break;
    case 0xC: write(value); break;
    default: unprovided("a write to the Sound Blaster's port %03Xh (its FM synthesis)", port); break;
    }
}

uint8_t sb16_in(uint16_t port)
{
    if (!sb16.present)
        return 0xFF;
    switch (port - sb16_base) {
    case 0x4: return sb16.mixindex;
    case 0x5:
        // Register 82h is made from irq8 and not from the array; reading it acknowledges nothing.
        if (sb16.mixindex == 0x82)
            return sb16.irq8 ? 0x01 : 0x00;
        return sb16.mixer[sb16.mixindex];
    case 0xA: {
        if (sb16.out.empty())
            return 0xFF;
        uint8_t b = sb16.out.front();
        sb16.out.pop_front();
        return b;
    }
    case 0xC: return 0x7F;  // ready for a command
    case 0x6: return 0xFF;  // the reset port reads nothing
    case 0xE:
        sb16.irq8 = false;  // the acknowledge of the 8-bit interrupt
        // Bit 7 tells whether a byte waits at 22Ah, so one read both polls and acknowledges.
        return sb16.out.empty() ? 0x7F : 0xFF;
    case 0xF: return 0xFF;
    default: unprovided("a read of the Sound Blaster's port %03Xh (its FM synthesis)", port); return 0xFF;
    }
}
