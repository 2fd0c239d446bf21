// Hostile and damaged programs: whatever a program does, the run ends with a
// message that names it, and the host neither crashes nor hangs nor lets it
// reach past its folder or its budgets.
#include <cstring>
#include <filesystem>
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
        {"an offset past FFFFh", "mov esi, 10000h\nnop\nmov al, [esi]",
         "general protection fault (an offset past FFFFh), at 0192:010B"},
        {"4 G repetitions with 32-bit addresses", "mov ecx, 0FFFFFFFFh\nxor esi, esi\na32 rep lodsb",
         "general protection fault (an offset past FFFFh), at 0192:010D"},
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

// A repetition with 32-bit addresses runs in pieces, each ending a slice,
// and ends as one instruction ends on a 386: the count, the addresses and
// the flags where its condition stopped it, also at a piece's last element;
// its cycles as many as its repetitions.
TEST_F(machinefixture, long_repetitions_in_pieces)
{
    struct repcase {
        const char* what;
        const char* code;  // ESI = 1000h, EDI = 7000h, both 25000 zero bytes; ECX = 25000
        uint32_t ecx, di;
        bool zf;
    } cases[] = {
        {"stores", "a32 rep stosb", 0, 0x7000 + 25000, false},
        {"equal to a piece's end, then not", "mov byte [7000h + 10000], 1\na32 repe cmpsb", 25000 - 10001,
         0x7000 + 10001, false},
        {"unequal at a piece's last element", "mov byte [7000h + 9999], 1\na32 repe cmpsb", 25000 - 10000,
         0x7000 + 10000, false},
        {"a byte found in the second piece", "mov byte [7000h + 15000], 1\nmov al, 1\na32 repne scasb",
         25000 - 15001, 0x7000 + 15001, true},
    };
    for (const auto& c : cases) {
        machineresult r = run("R", std::string(R"(
        mov esi, 1000h
        mov edi, 7000h
        mov ecx, 25000
        xor eax, eax
        cld
        cmp al, 1                       ; ZF clear
)") + c.code + R"(
        mov [res], ecx
        mov [res + 4], edi
        setz [res + 8]
)" + savebytes("res", 9) + R"(
name    db 'R.BIN', 0
res     times 9 db 0
)");
        ASSERT_EQ(r.end, machine_exited) << c.what << ": " << r.message;
        std::vector<uint8_t> b = readfile("R.BIN");
        ASSERT_EQ(b.size(), 9u);
        uint32_t ecx, edi;
        std::memcpy(&ecx, &b[0], 4);
        std::memcpy(&edi, &b[4], 4);
        EXPECT_EQ(ecx, c.ecx) << c.what;
        EXPECT_EQ(edi, c.di) << c.what;
        EXPECT_EQ(b[8], c.zf) << c.what;
    }
    // as many cycles as the same repetition with 16-bit addresses
    machineresult a = run("A", "mov edi, 7000h\nmov ecx, 25000\na32 rep stosb\n" + std::string(exit0));
    machineresult b = run("B", "mov edi, 7000h\nmov ecx, 25000\nrep stosb\n" + std::string(exit0));
    EXPECT_EQ(a.cycles, b.cycles);
    EXPECT_GT(a.instructions, b.instructions);  // the pieces
}

// What DOS and the BIOS do for a program takes virtual time past a run's
// first 16 MiB, a cycle for every 16 bytes: a flood of big writes, to NUL or
// to the console, runs out of the program's time rather than keep the host
// at it.
TEST_F(machinefixture, the_services_work_takes_time)
{
    const char* const handles[] = {"1", "2"};  // standard output sent to NUL; standard error
    for (const char* h : handles) {
        machineopts o;
        o.stdout_nul = true;
        machineresult r = run("W", std::string(R"(
        mov si, 300
.l:     mov ah, 40h
        mov bx, )") + h + R"(
        mov cx, 0FFFFh
        xor dx, dx
        int 21h
        dec si
        jnz .l
)" + exit0, o);
        EXPECT_EQ(r.end, machine_exited) << h << ": " << r.message;
        EXPECT_GE(r.cycles, (300u * 0xFFFF - (16u << 20)) / 16) << "handle " << h;
    }
}

// A slice of the run is bounded in repetitions done an element at a time
// too: a loop of long ones (here OUTSB that wraps its offset, which
// libx86emu does) is looked at between slices and stops at its time limit,
// not a minute of its own time later.
TEST_F(machinefixture, long_repetitions_end_their_slice)
{
    machineopts o;
    o.limit_ns = 20'000'000;
    machineresult r = run("O", R"(
        mov dx, 192h
.l:     mov cx, 0FFFFh
        mov si, 10h
        rep outsb
        jmp .l
)", o);
    EXPECT_EQ(r.end, machine_timeout) << r.message;
    EXPECT_LT(r.ns, 200'000'000u);
}

// Every headless run has a limit of real time: a program that never ends
// is stopped with how far it got.
TEST_F(machinefixture, a_limit_of_real_time)
{
    machineopts o;
    o.limit_ns = 3'600'000'000'000;
    o.timeout_ms = 300;
    machineresult r = run("T", "jmp $\n", o);
    EXPECT_EQ(r.end, machine_overtime);
    EXPECT_TRUE(has(r, "ran 0.3 s of real time without ending, and got to ")) << r.message;
    EXPECT_GT(r.ns, 0u);
}

// In a window the frontend is polled on its clock whatever the program
// does: Esc ends the play in a busy loop and in the loops of INT 16h, and
// never reaches the program.
TEST_F(machinefixture, esc_ends_a_play_whatever_the_program_does)
{
    struct ticking : memfront {
        uint64_t now_us() override { return clock += 50; }  // time passes as the machine runs
    };
    const char* bad = "\n        mov ax, 4C01h\n        int 21h\n";
    struct esccase {
        const char* what;
        std::string code;
    } cases[] = {
        {"a busy loop", "jmp $"},
        {"INT 16h 00h", R"(
.l:     xor ah, ah
        int 16h
        cmp al, 27
        jne .l
)" + std::string(bad)},
        {"INT 16h 01h, then 00h", R"(
.l:     mov ah, 1
        int 16h
        jz .l
        xor ah, ah
        int 16h
        cmp al, 27
        je .bad
        mov [got], al
        jmp .l
.bad:   )" + std::string(bad) + "got db 0\n"},
    };
    for (const auto& c : cases) {
        ticking fe2;
        memfront_start(fe2);
        fe2.keys("a").key(key_esc);
        machineopts o;
        o.realtime = true;
        o.escstops = true;
        machineresult r = run("E", c.code, o);
        EXPECT_EQ(r.end, machine_escaped) << c.what << ": " << r.end << " " << r.message;
        EXPECT_LT(fe2.clock, 200'000u) << c.what;
        pc.fe = nullptr;
    }
}

// The DOS file layer opens only what lies in the folder: a link that leads
// out of it is not followed, for reading or for writing (access denied),
// one within it is; DOS's device names are devices, never host files.
TEST_F(machinefixture, the_folder_and_the_devices)
{
    namespace fs = std::filesystem;
    fs::create_directory("box");
    writefile("outside.txt", "outside");
    const fs::path outside = fs::absolute("outside.txt");
    fs::current_path("box");
    writefile("DATA.TXT", "data");
    fs::create_symlink("../outside.txt", "LINK.TXT");
    fs::create_symlink(outside, "ABS.TXT");
    fs::create_symlink("DATA.TXT", "INSIDE.TXT");
    fs::create_symlink("..", "UP.TXT");
    machineresult r = run("L", R"(
        mov si, names
        mov di, res
.name:  mov al, 0
.mode:  mov dx, si
        mov ah, 3Dh
        push ax
        int 21h
        setc [di]
        mov [di + 1], al
        jc .next
        mov bx, ax
        mov ah, 3Fh
        mov cx, 4
        lea dx, [di + 2]
        int 21h
        mov ah, 3Eh
        int 21h
.next:  add di, 6
        pop ax
        inc al
        cmp al, 3
        jb .mode
.skip:  lodsb
        test al, al
        jnz .skip
        cmp byte [si], 0
        jne .name
        mov dx, nul                     ; NUL.EXE made, written, closed
        xor cx, cx
        mov ah, 3Ch
        int 21h
        setc [di]
        mov bx, ax
        mov ah, 40h
        mov cx, 4
        int 21h
        mov [di + 1], al
        mov ah, 3Eh
        int 21h
        mov dx, con                     ; CON: the console
        mov ax, 3D01h
        int 21h
        mov bx, ax
        mov ah, 40h
        mov dx, hello
        mov cx, 5
        int 21h
)" + savebytes("res", 5 * 18 + 2) + R"(
names   db 'LINK.TXT', 0, 'ABS.TXT', 0, 'INSIDE.TXT', 0, 'UP.TXT', 0, 'DATA.TXT', 0, 0
nul     db 'nul.exe', 0
con     db 'CON', 0
hello   db 'hello'
name    db 'R.BIN', 0
res     times 5 * 18 + 2 db 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    std::vector<uint8_t> res = readfile("R.BIN");
    ASSERT_EQ(res.size(), 5u * 18 + 2);
    const char* const names[] = {"LINK.TXT", "ABS.TXT", "INSIDE.TXT", "UP.TXT", "DATA.TXT"};
    for (int n = 0; n < 5; ++n)
        for (int mode = 0; mode < 3; ++mode) {
            const uint8_t* e = &res[(size_t)(n * 3 + mode) * 6];
            const bool in = n >= 2 && n != 3;
            EXPECT_EQ(e[0], in ? 0 : 1) << names[n] << " mode " << mode;
            if (in)
                EXPECT_EQ(std::string((const char*)e + 2, 4), "data") << names[n] << " mode " << mode;
            else
                EXPECT_EQ(e[1], 5) << names[n] << " mode " << mode;  // access denied
        }
    EXPECT_EQ(res[90], 0);  // NUL.EXE made
    EXPECT_EQ(res[91], 4);  // and its 4 bytes taken
    EXPECT_FALSE(fs::exists("NUL.EXE") || fs::exists("nul.exe"));
    EXPECT_NE(r.console.find("hello"), std::string::npos);
    fs::current_path("..");
    EXPECT_EQ(readfile("outside.txt"), (std::vector<uint8_t>{'o', 'u', 't', 's', 'i', 'd', 'e'}));
    // the other devices are not there: the run ends naming them
    for (const char* dev : {"PRN", "com1.txt", "CLOCK$", "LPT3"}) {
        r = run("P", "mov dx, dev\nmov ax, 3D01h\nint 21h\n" + std::string(exit0) + "dev db '" + dev + "', 0\n");
        EXPECT_EQ(r.end, machine_unprovided) << dev;
        EXPECT_TRUE(has(r, "the device")) << dev << ": " << r.message;
    }
}

}  // namespace
