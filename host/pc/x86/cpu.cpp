// The processor: libx86emu's 386 in real mode over the PC's memory and
// ports, with the machine's corrections and its count of cycles.
//
// Memory goes through one handler: 4 KB pages straight into the PC's
// conventional memory, frame buffer and text buffers, the first page (the
// vectors and the BIOS data area, pc.bda) byte by byte, the BIOS's ROM at
// F0000h; addresses past 1 MB wrap (A20 off), nothing answers between the
// text buffers and the ROM.
//
// Before each instruction (libx86emu's code hook) the machine looks at it:
// an entry point of the BIOS (F000:00nn, one for each vector) runs that
// service; a repeated string instruction has its repetitions counted as
// cycles, and a repeated MOVS, STOS or OUTS within memory is done there at
// once rather than an element at a time through the memory handler; PUSHF
// gets the flags' bits 12 to 14 (IOPL and NT) that libx86emu leaves out of
// what it pushes, as a 386 keeps them in real mode; a coprocessor
// instruction other than those that look for one ends the run. The look is
// also the sandbox's: an instruction over 15 bytes, code past its segment's
// end and the instructions of protected mode end the run; AAM 0 and the
// division that would trap on the host raise the divide error; a repetition
// with 32-bit addresses runs in pieces. Every address is reduced to 1 MB
// however large a base and an offset are.
#include <cstring>
#include <string>

#include "host/pc/ports.h"
#include "host/pc/x86/x86.h"

x86machine vm;

namespace {

uint8_t* pages[256];  // linear >> 12, null where memory is reached byte by byte

uint8_t* byteat(uint32_t a)
{
    a &= 0xFFFFF;
    if (a >= 0xF0000)
        return vm.rom + (a - 0xF0000);
    return pc_bus(a);
}

// The slow way, byte by byte: the first page, the ROM, across pages.
uint32_t readbytes(uint32_t a, unsigned size)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < size; ++i) {
        const uint8_t* p = byteat(a + i);
        v |= (uint32_t)(p ? *p : 0xFF) << (8 * i);
    }
    return v;
}

void writebytes(uint32_t a, uint32_t v, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        if (((a + i) & 0xFFFFF) < 0xF0000)  // the ROM takes no writes
            if (uint8_t* p = byteat(a + i))
                *p = (uint8_t)(v >> (8 * i));
}

template <class T>
inline uint32_t readmem(uint32_t a)
{
    a &= 0xFFFFF;
    uint8_t* p = pages[a >> 12];
    unsigned o = a & 0xFFF;
    if (p && o <= 0x1000 - sizeof(T)) {
        T v;
        std::memcpy(&v, p + o, sizeof v);
        return v;
    }
    return readbytes(a, sizeof(T));
}

template <class T>
inline void writemem(uint32_t a, uint32_t v)
{
    a &= 0xFFFFF;
    uint8_t* p = pages[a >> 12];
    unsigned o = a & 0xFFF;
    if (p && o <= 0x1000 - sizeof(T)) {
        T t = (T)v;
        std::memcpy(p + o, &t, sizeof t);
        return;
    }
    writebytes(a, v, sizeof(T));
}

uint32_t portin(uint16_t port, unsigned size)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= (uint32_t)inportb((uint16_t)(port + i)) << (8 * i);
    return v;
}

void portout(uint16_t port, uint32_t v, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        outportb((uint16_t)(port + i), (uint8_t)(v >> (8 * i)));
}

unsigned memio_slow(u32 addr, u32* val, unsigned type);

// The common accesses, within a page of memory, without a call; the rest
// through memio_slow.
unsigned memio(x86emu_t*, u32 addr, u32* val, unsigned type)
{
    const uint32_t a = addr & 0xFFFFF;
    uint8_t* const p = pages[a >> 12];
    const unsigned o = a & 0xFFF;
    if (p) {
        switch (type) {
        case X86EMU_MEMIO_X | X86EMU_MEMIO_8:
        case X86EMU_MEMIO_R | X86EMU_MEMIO_8:
        case X86EMU_MEMIO_X | X86EMU_MEMIO_8_NOPERM:
        case X86EMU_MEMIO_R | X86EMU_MEMIO_8_NOPERM: *val = p[o]; return 0;
        case X86EMU_MEMIO_X | X86EMU_MEMIO_16:
        case X86EMU_MEMIO_R | X86EMU_MEMIO_16:
            if (o <= 0xFFE) {
                *val = readmem<uint16_t>(a);
                return 0;
            }
            break;
        case X86EMU_MEMIO_X | X86EMU_MEMIO_32:
        case X86EMU_MEMIO_R | X86EMU_MEMIO_32:
            if (o <= 0xFFC) {
                *val = readmem<uint32_t>(a);
                return 0;
            }
            break;
        case X86EMU_MEMIO_W | X86EMU_MEMIO_8:
        case X86EMU_MEMIO_W | X86EMU_MEMIO_8_NOPERM: p[o] = (uint8_t)*val; return 0;
        case X86EMU_MEMIO_W | X86EMU_MEMIO_16:
            if (o <= 0xFFE) {
                writemem<uint16_t>(a, *val);
                return 0;
            }
            break;
        case X86EMU_MEMIO_W | X86EMU_MEMIO_32:
            if (o <= 0xFFC) {
                writemem<uint32_t>(a, *val);
                return 0;
            }
            break;
        default: break;
        }
    }
    return memio_slow(addr, val, type);
}

__attribute__((noinline)) unsigned memio_slow(u32 addr, u32* val, unsigned type)
{
    switch (type) {
    case X86EMU_MEMIO_X | X86EMU_MEMIO_8:
    case X86EMU_MEMIO_R | X86EMU_MEMIO_8:
    case X86EMU_MEMIO_X | X86EMU_MEMIO_8_NOPERM:
    case X86EMU_MEMIO_R | X86EMU_MEMIO_8_NOPERM: *val = readmem<uint8_t>(addr); break;
    case X86EMU_MEMIO_X | X86EMU_MEMIO_16:
    case X86EMU_MEMIO_R | X86EMU_MEMIO_16: *val = readmem<uint16_t>(addr); break;
    case X86EMU_MEMIO_X | X86EMU_MEMIO_32:
    case X86EMU_MEMIO_R | X86EMU_MEMIO_32: *val = readmem<uint32_t>(addr); break;
    case X86EMU_MEMIO_W | X86EMU_MEMIO_8:
    case X86EMU_MEMIO_W | X86EMU_MEMIO_8_NOPERM: writemem<uint8_t>(addr, *val); break;
    case X86EMU_MEMIO_W | X86EMU_MEMIO_16: writemem<uint16_t>(addr, *val); break;
    case X86EMU_MEMIO_W | X86EMU_MEMIO_32: writemem<uint32_t>(addr, *val); break;
    default: {
        static const unsigned sizes[4] = {1, 2, 4, 1};
        unsigned size = sizes[type & 3];
        if ((type & ~0xFFu) == X86EMU_MEMIO_I)
            *val = portin((uint16_t)addr, size);
        else if ((type & ~0xFFu) == X86EMU_MEMIO_O)
            portout((uint16_t)addr, *val, size);
        break;
    }
    }
    return 0;
}

// What codecheck does with an instruction, by its first byte.
enum opkind : uint8_t { op_plain, op_prefix, op_pushf, op_string, op_fpu, op_twobyte, op_aam, op_idiv };
opkind opkinds[256];

void classify()
{
    for (int p : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3})
        opkinds[p] = op_prefix;
    opkinds[0x9C] = op_pushf;
    for (int s : {0x6C, 0x6D, 0x6E, 0x6F, 0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF})
        opkinds[s] = op_string;
    for (int f = 0xD8; f <= 0xDF; ++f)
        opkinds[f] = op_fpu;
    opkinds[0x0F] = op_twobyte;
    opkinds[0xD4] = op_aam;
    opkinds[0xF7] = op_idiv;
}

// Where the instruction being looked at is.
std::string here()
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", regs().R_CS, (unsigned)regs().R_IP);
    return buf;
}

// The coprocessor instructions a program uses to look for one: FNINIT,
// FNSTSW and FNSTCW. Without a coprocessor they change nothing, and the
// program sees that it has none.
bool looksforfpu(uint8_t op, uint8_t modrm)
{
    if (op == 0xDB && modrm == 0xE3)
        return true;  // fninit
    if (op == 0xDF && modrm == 0xE0)
        return true;  // fnstsw ax
    return (op == 0xDD || op == 0xD9) && (modrm & 0x38) == 0x38 && (modrm & 0xC0) != 0xC0;  // fnstsw/fnstcw m16
}

// The bytes of a coprocessor instruction after its opcode (16-bit addressing).
unsigned fpulength(uint8_t modrm)
{
    unsigned mod = modrm >> 6, rm = modrm & 7;
    return 1 + (mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 6) ? 2 : 0);
}

// A coprocessor instruction (its opcode after i prefix bytes): one that
// looks for a coprocessor is passed over, as without one it does nothing;
// true then. Any other ends the run.
bool fpu(unsigned i, uint8_t op, uint8_t modrm)
{
    if (looksforfpu(op, modrm)) {
        regs().R_EIP = (regs().R_EIP + i + 1 + fpulength(modrm)) & 0xFFFF;
        return true;
    }
    char what[128];
    std::snprintf(what, sizeof what, "an instruction of the coprocessor (%02Xh %02Xh at %sh): the machine has none",
                  op, modrm, here().c_str());
    vm_unprovided(what);
    return false;
}

// The corrections of the instruction before: its repetitions counted (a
// piece of a longer one resumed unless it faulted), the flags it pushed
// completed.
void settle(bool faulted = false)
{
    x86emu_regs_t& r = regs();
    if (vm.reppending) {
        uint32_t left = vm.rep32 ? r.R_ECX : r.R_CX;
        uint32_t done = vm.repcount - left;
        vm.extra += done ? done - 1 : 0;
        vm.slicereps += done;
        vm.reppending = false;
        if (vm.repbeyond) {
            // a piece of a longer repetition: the rest again from its start,
            // unless its condition ended it
            const bool ended = left != 0 || (vm.repuntil >= 0 && ((r.R_FLG & F_ZF) != 0) == (vm.repuntil == 1));
            r.R_ECX = left + vm.repbeyond;
            if (!ended && !faulted) {
                r.R_EIP = vm.repstart;
                vm.repcut = true;
            }
            vm.repbeyond = 0;
        }
    }
    if (vm.pushfpending) {
        uint32_t at = r.R_SS_BASE + r.R_SP;
        wr16(at, (uint16_t)(rd16(at) | (r.R_FLG & 0x7000)));
        vm.pushfpending = false;
    }
}

bool look(const uint8_t* code);

// The bytes of code at CS:EIP that look() may read (15 prefixes at most,
// then an opcode of two bytes and its ModR/M byte), through the memory
// handler's map (the first page, the frame buffer, the ROM, wrapping at
// 1 MB); EIP is at most FFFFh here.
constexpr unsigned codebytes = 18;

const uint8_t* fetch(uint32_t at, uint8_t* buf)
{
    if (at >= 0x1000 && (uint64_t)at + codebytes <= sizeof pc.ram)
        return pc.ram + at;
    for (unsigned i = 0; i < codebytes; ++i)
        buf[i] = (uint8_t)readbytes(at + i, 1);
    return buf;
}

int codecheck(x86emu_t* e)
{
    x86emu_regs_t& r = e->x86;
    if (vm.reppending || vm.pushfpending)
        settle();
    if (vm.stopping)
        return 1;
    if (vm.repcut || vm.hostwork >= cpu_slicework || vm.slicereps >= cpu_slicereps) {
        vm.repcut = false;
        vm.hostwork = 0;
        return 1;  // the slice ends between the pieces, after much work, or after many repetitions
    }
    for (;;) {
        if (r.R_CS == 0xF000 && r.R_EIP < 0x100) {
            bios_service((uint8_t)r.R_EIP);
            return vm.stopping ? 1 : 0;
        }
        if (r.R_EIP > 0xFFFF) {
            char what[128];
            std::snprintf(what, sizeof what, "ran to %04X:%08Xh, past the end of its code segment (a general protection fault)",
                          r.R_CS, (unsigned)r.R_EIP);
            vm_fault(what);
            return 1;
        }
        uint8_t buf[codebytes];
        const uint32_t at = (uint32_t)(((uint64_t)r.R_CS_BASE + r.R_EIP) & 0xFFFFF);
        const uint8_t* code = fetch(at, buf);
        if (opkinds[code[0]] == op_plain)
            return 0;
        if (!look(code))
            return vm.stopping || r.R_TSC >= vm.emu->max_instr ? 1 : 0;
    }
}

// The host memory of linear bytes [a, a + n), when they lie in pages that
// follow each other in one buffer; null otherwise.
uint8_t* span(uint64_t a, uint32_t n)
{
    if (a + n > 0x100000 || n == 0)
        return nullptr;
    uint8_t* const p = pages[a >> 12];
    if (!p)
        return nullptr;
    for (uint32_t pg = (a >> 12) + 1; pg <= (a + n - 1) >> 12; ++pg)
        if (pages[pg] != p + ((pg - (a >> 12)) << 12))
            return nullptr;
    return p + (a & 0xFFF);
}

// A repeated MOVS, STOS or OUTS with 16-bit addresses, going up, that
// neither wraps an offset nor leaves memory: done here at once, as libx86emu
// would do it an element at a time, and counted as it counts it (one
// instruction, the other repetitions as cycles). False: left to libx86emu.
bool fastrep(unsigned len, uint8_t op, bool o32, int seg)
{
    x86emu_regs_t& r = regs();
    const uint32_t count = r.R_CX;
    if (count == 0 || (r.R_FLG & F_DF))
        return false;
    const uint32_t size = !(op & 1) ? 1 : o32 ? 4 : 2, n = count * size;
    auto done = [&] {
        r.R_CX = 0;
        r.R_EIP = (r.R_EIP + len) & 0xFFFF;
        ++r.R_TSC;
        vm.extra += count - 1;
        return true;
    };
    // DS:SI or the override's segment, when it does not wrap
    auto source = [&]() -> const uint8_t* { return r.R_SI + n > 0x10000 ? nullptr : span((uint64_t)r.seg[seg].base + r.R_SI, n); };
    if (op == 0x6E || op == 0x6F) {
        const uint8_t* src = source();
        if (!src)
            return false;
        for (uint32_t i = 0; i < n; i += size) {
            uint32_t v = 0;
            std::memcpy(&v, src + i, size);
            portout(r.R_DX, v, size);
        }
        vm.slicereps += count;
        r.R_SI = (uint16_t)(r.R_SI + n);
        return done();
    }
    if (r.R_DI + n > 0x10000)
        return false;
    uint8_t* dst = span((uint64_t)r.R_ES_BASE + r.R_DI, n);
    if (!dst)
        return false;
    if (op == 0xA4 || op == 0xA5) {
        const uint8_t* src = source();
        if (!src)
            return false;
        if (dst <= src || dst >= src + n)
            std::memmove(dst, src, n);
        else
            for (uint32_t i = 0; i < n; i += size)  // overlapping upwards: element by element, as the CPU does
                std::memmove(dst + i, src + i, size);
        r.R_SI = (uint16_t)(r.R_SI + n);
    } else {
        const uint32_t v = r.R_EAX;
        if (size == 1)
            std::memset(dst, (uint8_t)v, n);
        else
            for (uint32_t i = 0; i < n; i += size)
                std::memcpy(dst + i, &v, size);
    }
    r.R_DI = (uint16_t)(r.R_DI + n);
    return done();
}

// An instruction that is more than plain: false when it is done with (its
// count or its flags will be seen to, or it was done here and the run is to
// stop for the slice's end), true when it was passed over or done and the
// next one is to be looked at.
// A divide error (INT 0) as a 386 raises it: the return address is the
// instruction's, so that a handler sees where it happened.
bool dividefault()
{
    cpu_interrupt(0);
    return true;
}

uint32_t reg32(unsigned i)
{
    const x86emu_regs_t& r = regs();
    const uint32_t v[8] = {r.R_EAX, r.R_ECX, r.R_EDX, r.R_EBX, r.R_ESP, r.R_EBP, r.R_ESI, r.R_EDI};
    return v[i & 7];
}

// The instructions of protected mode: a write of CR0 that sets PE, LMSW, and
// the loads of descriptor tables end the run, as the machine is a PC in
// real mode only.
void realmode(uint8_t op, uint8_t modrm)
{
    const unsigned reg = modrm >> 3 & 7;
    const char* what = nullptr;
    if (op == 0x22 && reg == 0 && (reg32(modrm) & 1))
        what = "protected mode (MOV CR0";
    else if (op == 0x01 && reg == 6)
        what = "protected mode (LMSW";
    else if (op == 0x01 && (reg == 2 || reg == 3))
        what = reg == 2 ? "a descriptor table (LGDT" : "a descriptor table (LIDT";
    else if (op == 0x00 && (reg == 2 || reg == 3))
        what = reg == 2 ? "a descriptor table (LLDT" : "a task register (LTR";
    if (what)
        vm_unprovided(std::string(what) + " at " + here() + ")");
}

// A repeated string instruction with 32-bit addresses runs in pieces of at
// most this many repetitions, each ending the slice, as a 386 lets
// interrupts in between them: no one instruction holds the host for long.
constexpr uint32_t reppiece = 10000;

// An instruction that is more than plain: false when it is done with (its
// count or its flags will be seen to, or it was done here and the run is to
// stop for the slice's end), true when it was passed over or done and the
// next one is to be looked at.
bool look(const uint8_t* code)
{
    x86emu_regs_t& r = regs();
    opkind k = opkinds[code[0]];
    bool rep = false, repne = false, a32 = false, o32 = false;
    int i = 0, seg = R_DS_INDEX;
    while (k == op_prefix && i < 15) {
        uint8_t p = code[i++];
        if (p == 0xF2 || p == 0xF3) {
            rep = true;
            repne = p == 0xF2;
        }
        a32 = a32 != (p == 0x67);
        o32 = o32 != (p == 0x66);
        switch (p) {
        case 0x26: seg = R_ES_INDEX; break;
        case 0x2E: seg = R_CS_INDEX; break;
        case 0x36: seg = R_SS_INDEX; break;
        case 0x3E: seg = R_DS_INDEX; break;
        case 0x64: seg = R_FS_INDEX; break;
        case 0x65: seg = R_GS_INDEX; break;
        default: break;
        }
        if (i < 15)
            k = opkinds[code[i]];
    }
    if (k == op_prefix) {
        vm_fault("ran an instruction longer than 15 bytes at " + here() + ", which a 386 refuses (a general protection fault)");
        return false;
    }
    switch (k) {
    case op_string:
        if (rep && !a32 && (code[i] == 0xA4 || code[i] == 0xA5 || code[i] == 0xAA || code[i] == 0xAB ||
                            code[i] == 0x6E || code[i] == 0x6F) &&
            fastrep((unsigned)i + 1, code[i], o32, seg))
            return r.R_TSC < vm.emu->max_instr;
        if (rep) {
            vm.reppending = true;
            vm.rep32 = a32;
            vm.repcount = a32 ? r.R_ECX : r.R_CX;
            vm.repbeyond = 0;
            if (a32 && r.R_ECX > reppiece) {
                vm.repbeyond = r.R_ECX - reppiece;
                vm.repcount = r.R_ECX = reppiece;
                vm.repstart = r.R_EIP;
                // CMPS and SCAS end early on their condition
                const bool compares = (code[i] & 0xF6) == 0xA6;
                vm.repuntil = !compares ? -1 : repne ? 1 : 0;
            }
        }
        return false;
    case op_pushf: vm.pushfpending = true; return false;
    case op_fpu: return fpu((unsigned)i, code[i], code[i + 1]);
    case op_twobyte: realmode(code[i + 1], code[i + 2]); return false;
    case op_aam: return code[i + 1] == 0 && dividefault();
    case op_idiv: {
        // The one quotient that libx86emu's division would take the host down
        // with (the lowest number by -1); every divisor overflows it on a 386.
        const bool lowest = o32 ? r.R_EDX == 0x80000000u && r.R_EAX == 0 : r.R_DX == 0x8000 && r.R_AX == 0;
        return (code[i + 1] >> 3 & 7) == 7 && lowest && dividefault();
    }
    default: return false;
    }
}

// A fault that libx86emu raises with an error code (a general protection
// fault: an offset past FFFFh) is entered as a 386 enters it in real mode,
// without one: the frame is the return address and the flags only.
int faulted(x86emu_t*, u8 vector, unsigned type)
{
    if (!(type & INTR_MODE_ERRCODE))
        return 0;
    settle(true);
    x86emu_regs_t& r = regs();
    if (type & INTR_MODE_RESTART) {
        setseg(R_CS_INDEX, r.saved_cs);
        r.R_EIP = r.saved_eip;
    }
    cpu_interrupt(vector);
    return 1;
}

void mappages()
{
    for (int p = 0; p < 256; ++p) {
        uint32_t a = (uint32_t)p << 12;
        pages[p] = a == 0 ? nullptr : a >= 0xF0000 ? vm.rom + (a - 0xF0000) : pc_bus(a);
    }
    for (int p = 0xF0; p < 0x100; ++p)
        pages[p] = nullptr;  // the ROM is read byte by byte and never written
}

}  // namespace

uint8_t rd8(uint32_t a) { return (uint8_t)readmem<uint8_t>(a); }
uint16_t rd16(uint32_t a) { return (uint16_t)readmem<uint16_t>(a); }
void wr8(uint32_t a, uint8_t v) { writemem<uint8_t>(a, v); }
void wr16(uint32_t a, uint16_t v) { writemem<uint16_t>(a, v); }

void setseg(int index, uint16_t value) { x86emu_set_seg_register(vm.emu, vm.emu->x86.seg + index, value); }

uint64_t cpu_cycles() { return vm.emu->x86.R_TSC + vm.extra; }

void cpu_open()
{
    classify();
    mappages();
    vm.emu = x86emu_new(0, 0);
    x86emu_set_memio_handler(vm.emu, memio);
    x86emu_set_code_handler(vm.emu, codecheck);
    x86emu_set_intr_handler(vm.emu, faulted);
    vm.extra = 0;
    vm.reppending = vm.pushfpending = vm.repcut = false;
    vm.hostwork = 0;
    vm.repbeyond = 0;
}

void cpu_close()
{
    if (vm.emu)
        x86emu_done(vm.emu);
    vm.emu = nullptr;
}

void cpu_run(uint64_t n)
{
    vm.emu->max_instr = vm.emu->x86.R_TSC + n;
    vm.slicereps = 0;
    x86emu_run(vm.emu, X86EMU_RUN_MAX_INSTR);
    settle();
}

void cpu_interrupt(uint8_t vector)
{
    x86emu_regs_t& r = regs();
    uint16_t sp = r.R_SP;
    auto push = [&](uint16_t v) {
        sp = (uint16_t)(sp - 2);
        wr16(r.R_SS_BASE + sp, v);
    };
    push((uint16_t)((r.R_FLG & 0x7FD5) | 2));
    push(r.R_CS);
    push(r.R_IP);
    r.R_SP = sp;
    r.R_FLG &= ~(uint32_t)(F_IF | F_TF);
    uint16_t ip = rd16(vector * 4u), cs = rd16(vector * 4u + 2);
    setseg(R_CS_INDEX, cs);
    r.R_EIP = ip;
}
