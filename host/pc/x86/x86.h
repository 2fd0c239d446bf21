// Inside the machine: the processor and its state, shared by the processor
// (cpu.cpp), the BIOS (bios.cpp), DOS (dosapi.cpp) and the run (machine.cpp).
#pragma once
#include <x86emu.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"

// A DOS handle's file.
enum { dev_nul = 1, dev_con = 2 };
struct dosfile {
    bool used = false;
    int device = 0;           // dev_nul, dev_con: a device, no file
    FILE* f = nullptr;        // a file of the directory
    bool created = false;     // made by function 3Ch: committed when closed (dos_create)
    std::string name;         // its DOS name
    bool capture = false;     // kept in memory (machineopts::captured)
    std::vector<uint8_t> data;
    size_t pos = 0;
    uint64_t size = 0;        // a file of the directory's length, as the program wrote it
    void* newfile = nullptr;  // the dos_newfile of a created file
};

struct x86machine {
    x86emu_t* emu = nullptr;
    const machineopts* opts = nullptr;
    machineresult result;
    bool stopping = false;        // the run ends after this instruction
    uint8_t rom[0x10000];         // segment F000h: the BIOS's entry points
    uint64_t extra = 0;           // cycles beyond one an instruction (string repetitions)
    uint64_t base_ns = 0;         // the virtual clock's jumps
    // bytes the services moved for the program since the last slice's end:
    // past cpu_slicework the slice ends early, so that the run looks at the
    // real clock however much one instruction asks of the host
    uint64_t hostwork = 0;
    uint64_t slicereps = 0;       // repetitions done an element at a time in the slice
    uint64_t workdone = 0;        // all of them in the run
    // the instruction that codecheck looked at, to count its repetitions
    bool reppending = false;
    bool rep32 = false;
    uint32_t repcount = 0;
    // a repetition done in pieces: those beyond this piece, where it starts,
    // what ends it early (-1 nothing, 0 ZF clear, 1 ZF set), a piece just done
    uint32_t repbeyond = 0, repstart = 0;
    int repuntil = -1;
    bool repcut = false;
    bool pushfpending = false;
    // the BIOS
    bool paletteload = true;      // INT 10h 1200h/31h: a mode set loads the default palette
    // DOS
    uint16_t psp = 0, env = 0;
    uint8_t breakcheck = 1;       // INT 21h 33h
    dosfile files[20];
    uint64_t diskused = 0;        // what the files grew by in this run
    std::string programname;      // C:\NAME.EXE
    // real time (opts->realtime)
    uint64_t real0_us = 0, virt0_ns = 0;
};
extern x86machine vm;

// Registers and memory.
inline x86emu_regs_t& regs() { return vm.emu->x86; }
uint8_t rd8(uint32_t linear);
uint16_t rd16(uint32_t linear);
void wr8(uint32_t linear, uint8_t v);
void wr16(uint32_t linear, uint16_t v);
inline uint32_t lin(uint16_t seg, uint16_t off) { return (uint32_t)seg * 16 + off; }
void setseg(int index, uint16_t value);  // R_ES_INDEX ...

constexpr uint64_t cpu_slicework = 4 << 20;
// A slice ends early after this many repetitions done an element at a
// time (by libx86emu, or to a port): many long ones in a row would hold the
// host for seconds. The copies and fills done at once don't count.
constexpr uint64_t cpu_slicereps = 1000000;
// A service moved bytes for the program: they count against the slice, and
// past a run's first 16 MiB take virtual time (a cycle for every 16), so
// that no run keeps the host busy without end in no time of its own.
void vm_work(uint64_t bytes);

// The cycles executed (instructions and string repetitions) and the clock.
uint64_t cpu_cycles();
uint64_t vm_now_ns();

// The processor: power on with memory and vectors, run up to n
// instructions (less when something stops it), an interrupt entered.
void cpu_open();
void cpu_close();
void cpu_run(uint64_t n);
void cpu_interrupt(uint8_t vector);

// The run ends now with a message (the program asked for what the machine
// does not provide).
void vm_unprovided(const std::string& what);
// An Esc in the key queue ends the run when the run is to stop on one
// (escstops): true then, the key taken away, never given to the program.
bool vm_escaped();
// The run ends now: the program did what a 386 refuses (message).
void vm_fault(const std::string& what);
// The run ends now: the program exited with code.
void vm_exit(int code);

// The services of the BIOS and of DOS, entered with the caller's registers
// and its interrupt frame on the stack (IP, CS, FLAGS); a service that
// returns flags sets them in that frame.
void bios_service(uint8_t vector);
void dos_service();
void frame_setflag(uint16_t flag, bool on);
// The BIOS's own data and the interrupt vectors at power-on.
void bios_poweron();
// DOS: the memory blocks, the environment and PSP, the program loaded and
// its registers set; false with the reason in vm.result.message.
bool dos_load();
// At the end: files the program left open are closed (created ones kept,
// as DOS does, when it exited; dropped when the run was stopped).
void dos_closeall(bool keep);
// The keys the BIOS's buffer holds; what the program wrote to the console
// is kept for its last this many bytes at least.
constexpr size_t bios_keys = 15;
constexpr size_t console_kept = 65536;
// Console output (handles 1 and 2, INT 10h 0Eh): the character at the
// cursor on the text screen, as the BIOS's teletype writes it.
void bios_tty(uint8_t c);
