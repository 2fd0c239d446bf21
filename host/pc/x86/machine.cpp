// The run of a program on the machine: the virtual clock, the pace against
// the frontend's clock, the interrupts delivered between slices of
// instructions, and the ways a run ends.
#include "host/pc/x86/machine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/pc/dma.h"
#include "host/pc/frontend.h"
#include "host/pc/keyboard.h"
#include "host/pc/lineout.h"
#include "host/pc/pic.h"
#include "host/pc/pit.h"
#include "host/pc/sb16.h"
#include "host/pc/vga.h"
#include "host/pc/x86/x86.h"

namespace {

// Instructions in a slice at most: interrupts come between slices, so
// within a millisecond of the virtual clock.
constexpr uint64_t slice = 10000;
// Behind the real clock by more than this, the pace lets the lost time go
// rather than run to catch up.
constexpr int64_t maxbehind_us = 250000;
// Ahead of it by no more than this, the run goes on without sleeping (the
// end of a retrace comes 1.4 ms after its start): the next longer wait
// takes up the time, and the program wakes once a frame, not twice.
constexpr int64_t slack_us = 2000;

// Ahead of the real clock by more than this between slices (a program
// that never waits for the retrace), the run waits for it; the frontend is
// polled at least this often whatever the program does.
constexpr int64_t pollevery_us = 20000;
constexpr int64_t farahead_us = 50000;

}  // namespace

// An Esc waiting for the program ends the run (escstops).
bool vm_escaped()
{
    if (!vm.opts->escstops)
        return false;
    for (auto k = pc.keys.begin(); k != pc.keys.end(); ++k)
        if (*k == key_esc) {
            pc.keys.erase(k);
            if (!vm.stopping)
                vm.result.end = machine_escaped;
            vm.stopping = true;
            return true;
        }
    return false;
}

namespace {

// The virtual clock ahead of the real one: wait for it (input comes
// meanwhile); far behind, take the real clock's time as the new start. A
// wait for the retrace shows its frame when the retrace comes (vga.cpp), so
// only other waits show the screen as it is.
uint64_t seenretraces;

void pace()
{
    const bool retrace = vga_retracewaits != seenretraces;
    seenretraces = vga_retracewaits;
    for (int64_t enough = slack_us;; enough = 0) {
        uint64_t real = pc.fe->now_us() - vm.real0_us;
        uint64_t virt = (vm_now_ns() - vm.virt0_ns) / 1000;
        int64_t ahead = (int64_t)virt - (int64_t)real;
        if (ahead < -maxbehind_us)
            vm.real0_us += (uint64_t)(-ahead);
        if (ahead <= enough || vm_escaped() || vm.stopping)
            return;
        const int ms = (int)((ahead + 999) / 1000);
        if (retrace)
            pc.fe->poll(ms);
        else
            host_wait(ms);
    }
}

// Between slices: the frontend polled on the real clock (its Esc and its
// close whatever the program does), and a run far ahead of the real clock
// waits for it.
uint64_t lastpoll_us;

void lookout()
{
    const uint64_t real = pc.fe->now_us();
    if (real - lastpoll_us >= (uint64_t)pollevery_us) {
        lastpoll_us = real;
        pc.fe->poll(0);
    }
    if (vm_escaped())
        return;
    const int64_t ahead = (int64_t)((vm_now_ns() - vm.virt0_ns) / 1000) - (int64_t)(real - vm.real0_us);
    if (ahead > farahead_us) {
        pace();
        lastpoll_us = pc.fe->now_us();
    }
}

struct virtualclock : pcclock {
    uint64_t now_ns() override { return vm_now_ns(); }
    void waituntil_ns(uint64_t ns) override
    {
        uint64_t now = vm_now_ns();
        if (ns > now)
            vm.base_ns += ns - now;
        if (vm.opts->realtime && pc.fe)
            pace();
    }
} vclock;

void sound(bool all)
{
    if (all) {
        if (sb16.transfer != sb_idle)
            sb16_advance(vm_now_ns());
        lineout_until(vm_now_ns());
    }
    if (vm.opts->sound_out) {
        if (all || lineout.samples.size() >= 4096)
            vm.opts->sound_out(lineout_take());
    } else if (!vm.opts->realtime || !pc.fe)
        lineout.samples.clear();  // nobody listens
}

}  // namespace

void vm_work(uint64_t bytes)
{
    // A run's first 16 MiB take no time, as in DOS on DOSBox, which counts
    // its services no cycles: an intro loads its blocks and writes its
    // dumps as before.
    constexpr uint64_t free = 16u << 20;
    auto cycles = [](uint64_t total) { return total > free ? (total - free) / 16 : 0; };
    vm.hostwork += bytes;
    vm.extra += cycles(vm.workdone + bytes) - cycles(vm.workdone);
    vm.workdone += bytes;
}

uint64_t vm_now_ns() { return vm.base_ns + cpu_cycles() * machine_ns_per_cycle; }

namespace {

uint64_t realms()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The run's limit of real time reached: how far it got.
void overtime(uint64_t ms)
{
    char buf[160];
    const uint64_t at = vm_now_ns() / 1000000;
    std::snprintf(buf, sizeof buf, "ran %g s of real time without ending, and got to %llu.%03llu s of its own time",
                  (double)ms / 1000, (unsigned long long)(at / 1000), (unsigned long long)(at % 1000));
    vm.result.end = machine_overtime;
    vm.result.message = buf;
    vm.stopping = true;
}

}  // namespace

void vm_unprovided(const std::string& what)
{
    if (vm.stopping)
        return;
    vm.result.end = machine_unprovided;
    vm.result.message = "asked for " + what + ", which the machine does not provide";
    vm.stopping = true;
}

void vm_fault(const std::string& what)
{
    if (vm.stopping)
        return;
    vm.result.end = machine_fault;
    vm.result.message = what;
    vm.stopping = true;
}

void vm_exit(int code)
{
    if (vm.stopping)
        return;
    vm.result.end = machine_exited;
    vm.result.exitcode = code;
    vm.stopping = true;
}

machineresult machine_run(const machineopts& opts)
{
    vm.opts = &opts;
    vm.result = machineresult{};
    vm.stopping = false;
    vm.base_ns = 0;
    vm.workdone = 0;
    std::memset(pc.ram, 0, sizeof pc.ram);
    // The machine's clock first: the devices power on at its time 0, not at
    // the host's (hours since it started, a terminal's clock).
    cpu_open();
    pcclock* before = pc.clock;
    void (*unprovided)(const char*) = pc_unprovided;
    pc.clock = &vclock;
    pc_unprovided = [](const char* what) { vm_unprovided(what); };
    pic_poweron();
    pit_poweron();
    dma_poweron();
    sb16_poweron(opts.sound);
    lineout_poweron();
    bios_poweron();
    vga_newclock();

    if (dos_load()) {
        uint32_t vectors[16];
        auto readvectors = [&](uint32_t* v) {
            for (int i = 0; i < 16; ++i) {
                int n = i < 8 ? 0x08 + i : 0x70 + i - 8;
                v[i] = (uint32_t)rd16(n * 4u) | (uint32_t)rd16(n * 4u + 2) << 16;
            }
        };
        readvectors(vectors);
        vm.result.masks_before[0] = pics[0].imr;
        vm.result.masks_before[1] = pics[1].imr;
        vm.virt0_ns = 0;
        vm.real0_us = pc.fe ? pc.fe->now_us() : 0;
        lastpoll_us = vm.real0_us;
        const uint64_t start_ms = opts.timeout_ms ? realms() : 0;
        while (!vm.stopping) {
            if ((regs().R_FLG & F_IF) && pic_pending())
                cpu_interrupt(pic_acknowledge());
            uint64_t now = vm_now_ns(), n = slice;
            if (uint64_t ev = sb16_nextevent(); ev != UINT64_MAX)
                n = ev > now ? std::min(n, (ev - now) / machine_ns_per_cycle + 1) : 1;
            cpu_run(n);
            if (sb16.transfer != sb_idle)
                sb16_advance(vm_now_ns());
            sound(false);
            if (opts.done && !vm.stopping && opts.done()) {
                vm.result.end = machine_finished;
                vm.stopping = true;
            }
            if (opts.limit_ns && vm_now_ns() >= opts.limit_ns && !vm.stopping) {
                vm.result.end = machine_timeout;
                vm.result.message = "ran until the time limit";
                vm.stopping = true;
            }
            if (opts.timeout_ms && !vm.stopping && realms() - start_ms >= opts.timeout_ms)
                overtime(opts.timeout_ms);
            if (opts.realtime && pc.fe && !vm.stopping)
                lookout();
            while (pc.keys.size() > bios_keys)
                pc.keys.pop_back();  // a full buffer takes no more
        }
        sound(true);
        dos_closeall(vm.result.end == machine_exited || vm.result.end == machine_finished);
        uint32_t after[16];
        readvectors(after);
        for (int i = 0; i < 16; ++i)
            vm.result.vectors_changed += after[i] != vectors[i];
        vm.result.masks_after[0] = pics[0].imr;
        vm.result.masks_after[1] = pics[1].imr;
        vm.result.keys_left = !pc.keys.empty();
        vm.result.breakcheck = vm.breakcheck;
    }
    vm.result.instructions = vm.emu->x86.R_TSC;
    vm.result.cycles = cpu_cycles();
    vm.result.ns = vm_now_ns();
    // The card leaves its slot on the machine's clock, and the line out
    // falls silent: past the run, the PC's time is the host's, whose moments
    // the line out's samples never counted.
    sb16_poweron(false);
    lineout_poweron();
    cpu_close();
    pc.clock = before;
    pc_unprovided = unprovided;
    vga_newclock();
    return vm.result;
}
