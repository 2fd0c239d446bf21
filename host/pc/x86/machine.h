// A real-mode PC that runs a DOS program: a 386 (libx86emu) with 640 KB of
// conventional memory, the BIOS's video and keyboard services, the DOS
// services of a small program (its memory blocks, its files on the DOS file
// layer, its interrupt vectors), the interrupt controllers, the timer, the
// DMA controller and a Sound Blaster 16, over the same PC as the program's
// own screens: its text buffers, frame buffer, colour registers and key
// queue. Time is virtual (see machine_ns_per_cycle): the same run gives the
// same frames on every host, at any speed.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The processor's speed in the virtual clock: every instruction, and every
// repetition of a string instruction, takes this long (10 million a second,
// what `qz play --dosbox` gives DOSBox with cycles=fixed 10000).
constexpr uint64_t machine_ns_per_cycle = 100;

struct machineopts {
    std::string program;       // its DOS file name in the current directory (NAME.EXE or NAME.COM)
    std::string programpath;   // a host path to read it from instead (the editor's temporary intro)
    std::string tail;          // its command tail
    bool sound = true;         // the Sound Blaster in its slot and BLASTER in the environment
    // BLASTER as the environment has it when not the card's: "" leaves it out
    // (a SET BLASTER= before the program), another value is given as it is.
    std::optional<std::string> blaster;
    bool stdout_nul = false;   // standard output sent to NUL (a "> NUL"): handle 1 writes nothing
    bool realtime = false;     // paced against the frontend's clock, which shows it and gives the keys
    bool escstops = false;     // an Esc key ends the run at once (not given to the program)
    uint64_t limit_ns = 0;     // the run ends when the virtual clock passes this (0: no end)
    uint64_t timeout_ms = 0;   // the run ends after this much real time (0: no end; a run paced by a frontend has none)
    // Files the program creates under these DOS names stay in memory, not in
    // the directory; each is handed over when the program closes it.
    std::vector<std::string> captured;
    std::function<void(const std::string& name, const std::vector<uint8_t>& data)> onclose;
    // Asked between slices of instructions: true ends the run (what it was for is done).
    std::function<bool()> done;
    // Called now and then with the line out's new samples (none: they are let go).
    std::function<void(const std::vector<int16_t>&)> sound_out;
};

enum machineend {
    machine_exited,      // the program ended (exitcode)
    machine_finished,    // done() said so
    machine_escaped,     // Esc (escstops)
    machine_timeout,     // the virtual clock reached limit_ns
    machine_cantload,    // the program could not be read or loaded (message)
    machine_unprovided,  // the program asked for something the machine does not provide (message)
    machine_fault,       // the program did what a 386 refuses (message)
    machine_overtime,    // the run reached its limit of real time (message)
};

struct machineresult {
    machineend end;
    int exitcode = 0;
    std::string message;   // what ended the run, when not the program ("asked for ...")
    std::string console;   // what the program wrote to standard output and standard error (its last 64 KB at least)
    uint64_t instructions = 0, cycles = 0, ns = 0;
    // What the program left behind, against how it found the machine: the
    // interrupt masks of both controllers, the hardware interrupts' vectors
    // (08h to 0Fh, 70h to 77h) that differ, keys left in the queue, DOS's
    // break checking.
    uint8_t masks_before[2] = {}, masks_after[2] = {};
    int vectors_changed = 0;
    bool keys_left = false;
    uint8_t breakcheck = 1;
};

// Run the program on the PC as it stands (pc_poweron first): the text
// screen and the colour registers are the program's from here on. With a
// frontend attached (realtime) the frames are shown as they come.
machineresult machine_run(const machineopts& opts);
