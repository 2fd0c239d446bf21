/*
 * Models the timer without any periodic work: a channel stores the tick at which its count began,
 * and a read works out the count from the time passed since. Writes to the control port choose the
 * mode and byte order, writes to the data port load the count, and port 61h opens or closes the
 * gate of channel 2. Requests outside the model are reported through pc_unprovided.
 */
#include "host/pc/pit.h"

#include <cstdio>

#include "host/pc/pc.h"
#include "host/pc/ports.h"

pitstate pit;

namespace {

// The product needs 128 bits: in 64 it would overflow after a little over four hours of PC time.
uint64_t ticks() { return (uint64_t)((unsigned __int128)host_ns() * pit_hz / 1000000000u); }

// Channels 0 and 1 count as always open.
bool gate(int n) { return n != 2 || (pit.port61 & 1); }

// The count of channel n now: it runs down from the reload value, in steps
// of 2 in mode 3, from the moment it was loaded (or its gate rose).
uint16_t countnow(int n)
{
    const pitchannel& c = pit.ch[n];
    if (!c.loaded)
        return 0;
    if (!gate(n))
        return pit.frozen;
    // A reload of 1000 after 300 ticks reads 700 in mode 2 and 400 in mode 3. In the default modes
    // 100 reads 65535 after 101 ticks, wrapping at 16 bits.
    uint64_t t = ticks() - c.start;
    uint64_t r = c.reload ? c.reload : 65536;
    switch (c.mode) {
    case 2: return (uint16_t)(r - t % r);
    case 3: return (uint16_t)(r - (2 * t) % r);
    default: return (uint16_t)(r - t);  // 0, 1, 4, 5: down through 0 and on
    }
}

// The output of channel 2 (bit 5 of port 61h).
bool out2()
{
    const pitchannel& c = pit.ch[2];
    if (!c.loaded || !gate(2))
        return c.mode != 0;
    uint64_t t = ticks() - c.start;
    uint64_t r = c.reload ? c.reload : 65536;
    switch (c.mode) {
    case 0: return t >= r;
    case 3: return (2 * t) % r < r / 2 + (r & 1);
    // Mode 4 is low for the single tick at which the count reaches 0.
    case 4: return t != r;
    default: return t % r != r - 1;
    }
}

void unprovided(const char* what)
{
    // The text lives only for this call; a handler that wants it later must copy it.
    char buf[96];
    std::snprintf(buf, sizeof buf, "the timer's %s", what);
    pc_unprovided(buf);
}

}  // namespace

void pit_poweron()
{
    pit = pitstate{};
    // Reload 0 means 65536, counted from tick 0 of the PC's time.
    pit.ch[0] = pitchannel{3, 3, 0, 0, true, false, false, false, 0, 0};
}

void pit_out(uint16_t port, uint8_t value)
{
    if (port == 0x61) {
        if (value & 2)
            unprovided("speaker (bit 1 of port 61h)");
        bool rose = (value & 1) && !(pit.port61 & 1), fell = !(value & 1) && (pit.port61 & 1);
        // Must run before port61 changes: with the gate bit already low, countnow would just
        // return the old frozen value.
        if (fell)
            pit.frozen = countnow(2);
        pit.port61 = value & 3;
        if (rose && pit.ch[2].mode != 0 && pit.ch[2].mode != 4)
            pit.ch[2].start = ticks();  // the count starts again at the rising edge
        return;
    }
    if (port == 0x43) {
        // Bits 6 and 7 pick the channel, 4 and 5 the access, 1 to 3 the mode: B6h is channel 2,
        // low then high byte, mode 3.
        int n = value >> 6;
        if (n == 3) {
            unprovided("read-back command");
            return;
        }
        pitchannel& c = pit.ch[n];
        int access = (value >> 4) & 3;
        if (access == 0) {  // a latch of the count
            // A second latch before the first is read out changes nothing, so the program gets the
            // earlier count.
            if (!c.latched) {
                c.latch = countnow(n);
                c.latched = true;
                c.readhigh = false;
            }
            return;
        }
        if (n != 2) {
            unprovided(n == 0 ? "channel 0 (its interrupt, IRQ 0)" : "channel 1");
            return;
        }
        if (value & 1)
            unprovided("BCD counting");
        c.mode = (value >> 1) & 7;
        // Modes 6 and 7 are other codes for 2 and 3.
        if (c.mode > 5)
            c.mode -= 4;
        c.access = (uint8_t)access;
        // Until a full new count is written, the channel reads 0.
        c.loaded = false;
        c.writehigh = c.readhigh = c.latched = false;
        return;
    }
    int n = port - 0x40;
    if (n != 2) {
        unprovided(n == 0 ? "channel 0 (its interrupt, IRQ 0)" : "channel 1");
        return;
    }
    pitchannel& c = pit.ch[2];
    bool complete = true;
    if (c.access == 1)
        c.reload = value;
    else if (c.access == 2)
        c.reload = (uint32_t)value << 8;
    else if (!c.writehigh) {
        // The old count stays in force until the high byte arrives: 34h and then 12h load 1234h.
        c.pending = value;
        c.writehigh = true;
        complete = false;
    } else {
        c.reload = (uint32_t)c.pending | (uint32_t)value << 8;
        c.writehigh = false;
    }
    if (complete) {
        c.loaded = true;
        c.start = ticks();
        // With the gate low reads return frozen, so it must take the new count.
        if (!gate(2))
            pit.frozen = (uint16_t)c.reload;
    }
}

uint8_t pit_in(uint16_t port)
{
    if (port == 0x61) {
        bool refresh = (host_ns() / 15085) & 1;  // the memory refresh, every 15 microseconds
        return (uint8_t)(pit.port61 | (refresh ? 0x10 : 0) | (out2() ? 0x20 : 0));
    }
    int n = port - 0x40;
    if (n == 1 || n == 3) {
        unprovided(n == 1 ? "channel 1" : "control port (a read)");
        return 0xFF;
    }
    pitchannel& c = pit.ch[n];
    // An unlatched count is worked out anew for each byte, so its two halves can come from
    // different moments; a latch keeps them together.
    uint16_t v = c.latched ? c.latch : countnow(n);
    uint8_t b;
    if (c.access == 1)
        b = (uint8_t)v;
    else if (c.access == 2)
        b = (uint8_t)(v >> 8);
    else {
        b = c.readhigh ? (uint8_t)(v >> 8) : (uint8_t)v;
        c.readhigh = !c.readhigh;
        if (c.readhigh)
            return b;  // the latch holds until its high byte is read
    }
    // Reached after a one-byte read or the high byte; the next read follows the running count
    // again.
    c.latched = false;
    return b;
}
