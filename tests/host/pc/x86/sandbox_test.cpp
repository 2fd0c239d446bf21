// Hostile and damaged programs: whatever a program does, the run ends with a
// message that names it, and the host neither crashes nor hangs nor lets it
// reach past its folder or its budgets.
#include <string>

#include "host/pc/lineout.h"
#include "tests/host/pc/x86/machinefixture.h"

namespace {

bool has(const machineresult& r, const std::string& what) { return r.message.find(what) != std::string::npos; }

// Faults of the processor: the program gets the interrupt a 386 raises (its
// own handler, or the BIOS's, which ends the run naming the place).
TEST_F(machinefixture, faults_of_the_processor_end_the_run_at_their_place)
{
    struct faultcase {
        const char* what;
        const char* code;  // at 0100h after a 4-byte prologue
        const char* message;
    } cases[] = {
        {"AAM 0", "db 0D4h, 0", "divide error, at 0192:0104"},
        {"AAM 0 after a prefix", "db 2Eh, 0D4h, 0", "divide error, at 0192:0104"},
        {"the lowest 64-bit number by -1", "mov edx, 80000000h\nxor eax, eax\nmov ebx, -1\nidiv ebx",
         "divide error, at 0192:0113"},
        {"the lowest 32-bit number by -1", "mov dx, 8000h\nxor ax, ax\nmov bx, -1\nidiv bx", "divide error, at 0192:010C"},
        {"an instruction past the segment's end", "mov eax, 0FFFFFFF0h - 1920h\njmp eax", "general protection fault"},
        {"52 prefixes", "times 52 db 66h\nnop", "longer than 15 bytes"},
        {"15 prefixes", "times 15 db 26h\nnop", "longer than 15 bytes at 0192:0104"},
        {"entering protected mode", "mov eax, cr0\nor al, 1\nmov cr0, eax", "protected mode (MOV CR0 at 0192:0109)"},
        {"LMSW", "mov ax, 1\nlmsw ax", "protected mode (LMSW at 0192:0107)"},
        {"LGDT", "lgdt [0]", "a descriptor table (LGDT at 0192:0104)"},
        {"LIDT", "o32 lidt [0]", "a descriptor table (LIDT at 0192:0104)"},
    };
    for (const auto& c : cases) {
        machineresult r = run("F", std::string("nop\nnop\nnop\nnop\n") + c.code + "\n" + exit0);
        EXPECT_TRUE(r.end == machine_unprovided || r.end == machine_fault) << c.what;
        EXPECT_TRUE(has(r, c.message)) << c.what << ": " << r.message;
    }
    // the program's own handler of INT 0 gets AAM 0, with the place of the AAM
    machineresult r = run("F", R"(
        mov ax, 2500h
        mov dx, handler
        int 21h
        db 0D4h, 0
        mov ax, 4C01h
        int 21h
handler:
        pop ax
        sub ax, 100h
        mov ah, 4Ch
        int 21h
)");
    EXPECT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(r.exitcode, 8);
    // 14 prefixes and the opcode make 15 bytes, which a 386 runs
    r = run("F", "times 14 db 3Eh\nnop\n" + std::string(exit0));
    EXPECT_EQ(r.end, machine_exited) << r.message;
}

// Code outside conventional memory is looked at as well: prefixes in the
// frame buffer end the run there too.
TEST_F(machinefixture, code_in_the_frame_buffer_is_looked_at)
{
    machineresult r = run("F", R"(
        mov ax, 0A000h
        mov es, ax
        xor di, di
        mov al, 66h
        mov cx, 60
        rep stosb
        mov byte [es:di], 90h
        jmp 0A000h:0
)");
    EXPECT_EQ(r.end, machine_fault);
    EXPECT_TRUE(has(r, "longer than 15 bytes at A000:0000")) << r.message;
}

// A chain of memory blocks the program damaged: every function of DOS's
// memory answers error 7 and the walk of the chain ends.
TEST_F(machinefixture, a_damaged_chain_of_memory_blocks)
{
    machineresult r = run("M", R"(
        mov ax, cs
        dec ax
        mov es, ax
        mov byte [es:0], 'M'
        mov word [es:3], 0FFFFh     ; the next block is this one again
        mov bx, 10h
        mov ah, 48h
        int 21h
        mov [res], ax
        setc [res + 6]
        mov ax, cs
        mov es, ax
        mov ah, 49h
        int 21h
        mov [res + 2], ax
        setc [res + 7]
        mov bx, 20h
        mov ah, 4Ah
        int 21h
        mov [res + 4], ax
        setc [res + 8]
)" + savebytes("res", 9) + R"(
name    db 'R.BIN', 0
res     times 9 db 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(readfile("R.BIN"), (std::vector<uint8_t>{7, 0, 7, 0, 7, 0, 1, 1, 1}));
}

// What a program fills is bounded as the PC bounds it: the console's record
// keeps its end, the BIOS's key buffer takes 15 keys, the DSP keeps a few
// bytes for the program to read.
TEST_F(machinefixture, buffers_a_program_fills_are_bounded)
{
    machineresult r = run("B", R"(
        mov si, 100
.con:   mov ah, 40h
        mov bx, 1
        mov cx, 0FFFFh
        xor dx, dx
        int 21h
        dec si
        jnz .con
        mov dx, last
        mov ah, 9
        int 21h
        mov si, 100
.key:   mov ah, 05h
        mov cx, 1E61h
        int 16h
        cmp al, 0
        jne .full
        inc byte [res]
.full:  dec si
        jnz .key
        mov dx, 22Ch
        mov cx, 1000
.dsp:   mov al, 0E1h
        out dx, al
        loop .dsp
        mov dx, 22Eh
.read:  in al, dx
        test al, 80h
        jz .none
        sub dx, 4
        in al, dx
        add dx, 4
        inc byte [res + 1]
        jmp .read
.none:
)" + savebytes("res", 2) + R"(
name    db 'R.BIN', 0
last    db 'the end$'
res     db 0, 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(readfile("R.BIN"), (std::vector<uint8_t>{15, 16}));
    EXPECT_GE(r.console.size(), 65536u);
    EXPECT_LE(r.console.size(), 2 * 65536u);
    EXPECT_EQ(r.console.substr(r.console.size() - 7), "the end");
    EXPECT_TRUE(r.keys_left);
}

// The line out over a long time at one level keeps its last few seconds,
// the same samples as when it went a piece at a time.
TEST(lineout, a_long_time_keeps_the_last_seconds)
{
    lineout_poweron();
    lineout_set(1'000'000'000, 1000);
    lineout_until(1'200'000'000'000);  // 20 minutes
    const lineoutstate once = lineout;
    lineout_poweron();
    lineout_set(1'000'000'000, 1000);
    for (uint64_t ns = 1'000'000'000; ns < 1'200'000'000'000; ns += 7'000'000'000)
        lineout_until(ns);
    lineout_until(1'200'000'000'000);
    EXPECT_EQ(once.emitted, 1200u * lineout_rate);
    EXPECT_EQ(once.emitted, lineout.emitted);
    EXPECT_EQ(once.dropped, lineout.dropped);
    EXPECT_EQ(once.samples, lineout.samples);
    EXPECT_LE(once.samples.size(), 5u * lineout_rate);
}

// Every run has a budget of what its files may grow by, in the folder and
// in memory: a write past it is a full disk (fewer bytes written), and a
// seek far out costs nothing until it is written.
TEST_F(machinefixture, the_disk_budget)
{
    for (const char* file : {"BIG.BIN", "KEPT.BIN"}) {
        machineopts o;
        o.captured = {"KEPT.BIN"};
        std::vector<uint8_t> kept;
        o.onclose = [&](const std::string&, const std::vector<uint8_t>& d) { kept = d; };
        writefile("N.TXT", std::string(file) + '\0');
        machineresult r = run("D", R"(
        mov dx, 100h + 400h
        mov ah, 3Dh
        mov al, 0
        push dx
        mov dx, nfile
        int 21h
        mov bx, ax
        mov dx, fname
        mov cx, 13
        mov ah, 3Fh
        int 21h
        mov ah, 3Eh
        int 21h
        pop dx
        mov dx, fname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov si, 0
.seek:  mov cx, [offs + si]             ; 64 MiB + 1, then 7FFF FFFFh, then 1 MiB
        mov dx, [offs + si + 2]
        mov ax, 4200h
        int 21h
        mov dx, fname
        mov cx, 1
        mov ah, 40h
        int 21h
        mov [res + si], ax
        add si, 4
        cmp si, 12
        jb .seek
        mov ax, 4200h
        mov cx, 0500h
        xor dx, dx
        int 21h
        xor cx, cx                      ; the end set at 80 MiB: a full disk
        mov ah, 40h
        int 21h
        setc [res + 12]
        mov ah, 3Eh
        int 21h
        mov dx, rname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, res
        mov cx, 13
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
)" + std::string(exit0) + R"(
nfile   db 'N.TXT', 0
rname   db 'R.BIN', 0
offs    dw 0400h, 0001h, 7FFFh, 0FFFFh, 0010h, 0000h
res     times 13 db 0FFh
fname   times 14 db 0
)", o);
        ASSERT_EQ(r.end, machine_exited) << file << ": " << r.message;
        std::vector<uint8_t> res = readfile("R.BIN");
        EXPECT_EQ(res, (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 1})) << file;
        size_t size = std::string(file) == "KEPT.BIN" ? kept.size() : readfile(file).size();
        EXPECT_EQ(size, (1u << 20) + 1) << file;
    }
}

}  // namespace
