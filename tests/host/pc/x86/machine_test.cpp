#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/pc/keyboard.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"
#include "tests/host/pc/x86/machinefixture.h"

namespace {

// What a program asks for that the machine does not provide ends its run
// with a message naming it, before the program goes on with a wrong answer.
TEST_F(machinefixture, unprovided_calls_end_the_run_with_their_message)
{
    struct unprovided {
        const char* what;
        const char* code;
        const char* message;
    } cases[] = {
        {"a DOS function", "mov ah, 2Ah\nint 21h", "INT 21h function 2Ah"},
        {"a BIOS service", "mov ah, 88h\nint 15h", "INT 15h (AX=8800h)"},
        {"a video mode", "mov ax, 0012h\nint 10h", "a video mode other than 03h and 13h"},
        {"a keyboard function", "mov ah, 03h\nint 16h", "INT 16h function 03h"},
        {"the keyboard controller", "in al, 60h", "a read of port 060h"},
        {"the VGA's CRT controller", "mov dx, 3D4h\nout dx, al", "a write to port 3D4h"},
        {"the timer's channel 0", "mov al, 36h\nout 43h, al", "the timer's channel 0"},
        {"the PC speaker", "in al, 61h\nor al, 3\nout 61h, al", "the timer's speaker"},
        {"an interrupt controller's set-up", "mov al, 11h\nout 20h, al", "initialisation of the interrupt controller"},
        {"16-bit output of the Sound Blaster", "mov dx, 22Ch\nmov al, 0B6h\nout dx, al", "DSP command B6h"},
        {"a coprocessor instruction", "fld1", "an instruction of the coprocessor"},
        {"a division by 0", "xor bl, bl\ndiv bl", "the processor's divide error"},
        {"an invalid opcode", "db 0Fh, 0FFh", "INT 06h"},
        {"a key that never comes", "xor ah, ah\nint 16h", "a key: the program waits for one"},
    };
    for (const auto& c : cases) {
        machineresult r = run("P", std::string(c.code) + "\n" + exit0);
        EXPECT_EQ(r.end, machine_unprovided) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find("which the machine does not provide"), std::string::npos) << c.what;
    }
    // a program that looks for a coprocessor finds none, and goes on
    machineresult r = run("P", "fninit\nmov word [sw], 5A5Ah\nfnstsw [sw]\nmov al, [sw]\nmov ah, 4Ch\nint 21h\n"
                               "sw dw 0\n");
    EXPECT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(r.exitcode, 0x5A);
}

// The 386 in real mode as the player uses it: the flags' bits 12 to 14 kept
// through POPF and PUSHF (its check for a 386), 32-bit registers and
// instructions, FS and GS; and the cycles of the virtual clock, one for each
// repetition of a string instruction.
TEST_F(machinefixture, a_386_in_real_mode)
{
    machineresult r = run("P", R"(
        pushf
        pop ax
        or ah, 0F0h
        push ax
        popf
        pushf
        pop ax
        and ah, 0F0h
        mov [res], ah               ; 70h on a 386: IOPL and NT, not bit 15
        mov eax, 12345678h
        movzx edx, byte [val]
        imul esi, eax, 3
        shl eax, 4                  ; carry: bit 28
        setc [res + 1]
        mov [res + 2], esi
        mov [res + 6], edx
        push ds
        pop fs
        mov ax, cs
        mov gs, ax
        mov ebx, [fs:val]
        mov [gs:res + 10], ebx
        mov ecx, 100000
        xor eax, eax
.l:     add eax, ecx
        dec ecx
        jnz .l
        mov [res + 14], eax
        mov di, buf
        mov cx, 1000
        rep stosb
)" + savebytes("res", 18) + R"(
val     db 0F0h, 1, 2, 3
name    db 'C:\R.BIN', 0
res     times 18 db 0
buf     times 1000 db 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    std::vector<uint8_t> b = readfile("R.BIN");
    ASSERT_EQ(b.size(), 18u);
    EXPECT_EQ(b[0], 0x70);
    EXPECT_EQ(b[1], 1);
    auto dword = [&](int at) { uint32_t v; std::memcpy(&v, &b[at], 4); return v; };
    EXPECT_EQ(dword(2), 0x12345678u * 3);
    EXPECT_EQ(dword(6), 0xF0u);
    EXPECT_EQ(dword(10), 0x030201F0u);
    EXPECT_EQ(dword(14), 100000u * 100001u / 2);
    EXPECT_EQ(r.cycles - r.instructions, 999u);  // rep stosb of 1000 bytes: 1000 cycles
    EXPECT_EQ(r.ns, r.cycles * machine_ns_per_cycle);
}

// Repeated MOVS, STOS and OUTS as a 386 does them, an element at a time:
// copies that overlap upwards repeat what they copy, DF set goes down, a
// segment override names the source, an offset wraps within its segment,
// each byte goes to the port; SI, DI and CX end as they do there, and each
// repetition is a cycle.
TEST_F(machinefixture, repeated_string_moves_and_stores)
{
    struct stringcase {
        const char* what;
        const char* code;  // SI = buf + 0, DI = buf + 1, CX = 8 unless it sets them
        std::vector<uint8_t> buf;
        int si, di;        // after, from buf (diwrap: DI itself)
        bool diwrap;
        unsigned extra;    // cycles beyond one an instruction
    } cases[] = {
        {"bytes, one up", "rep movsb", {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15}, 8, 9, false, 7},
        {"dwords, two up", "mov di, buf + 2\nmov cx, 3\nrep movsd",
         {0, 1, 0, 1, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 14, 15}, 12, 14, false, 2},
        {"words going down", "mov si, buf + 12\nmov di, buf + 13\nmov cx, 4\nstd\nrep movsw",
         {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 15}, 4, 5, false, 3},
        {"from FS", "mov ax, ds\ndec ax\nmov fs, ax\nmov si, buf + 24\nmov di, buf\nmov cx, 4\n"
                    "db 0F3h, 64h, 0A5h    ; rep movsw fs:",
         {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15}, 32, 8, false, 3},
        {"dwords stored", "mov eax, 0A0B0C0Dh\nmov cx, 3\nrep stosd",
         {0, 0x0D, 0x0C, 0x0B, 0x0A, 0x0D, 0x0C, 0x0B, 0x0A, 0x0D, 0x0C, 0x0B, 0x0A, 13, 14, 15}, 0, 13, false, 2},
        {"an offset that wraps", "mov ax, ds\nadd ax, 1000h\nmov es, ax\nmov di, 0FFFEh\nmov cx, 4\n"
                                 "mov al, 77h\nrep stosb\nmov al, [es:0FFFFh]\nmov ah, [es:1]\nmov [buf], ax",
         {0x77, 0x77, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, 2, true, 3},
        {"bytes out to the DAC and back", "mov dx, 3C8h\nxor al, al\nout dx, al\ninc dx\nmov cx, 6\nrep outsb\n"
                                          "mov dx, 3C7h\nout dx, al\nmov dx, 3C9h\nmov di, buf + 8\nmov cx, 6\nrep insb",
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 14, 15}, 6, 14, false, 10},
    };
    for (const auto& c : cases) {
        machineresult r = run("S", std::string(R"(
        mov si, buf
        mov di, buf + 1
        mov cx, 8
)") + c.code + R"(
        cld
        sub si, buf
        sub di, buf
        mov [res], si
        mov [res + 2], di
        mov [res + 4], cx
        mov word [res + 6], buf
)" + savebytes("buf", 24) + R"(
name    db 'C:\S.BIN', 0
buf     db 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
res     times 8 db 0
)");
        ASSERT_EQ(r.end, machine_exited) << c.what << ": " << r.message;
        std::vector<uint8_t> b = readfile("S.BIN");
        ASSERT_EQ(b.size(), 24u) << c.what;
        auto word = [&](int at) { return (uint16_t)(b[at] | b[at + 1] << 8); };
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16), c.buf) << c.what;
        EXPECT_EQ(word(16), (uint16_t)c.si) << c.what;
        EXPECT_EQ(word(18), (uint16_t)(c.diwrap ? c.di - word(22) : c.di)) << c.what;
        EXPECT_EQ(word(20), 0) << c.what;
        EXPECT_EQ(r.cycles - r.instructions, c.extra) << c.what;
    }
}

// The program's DOS as DOSBox lays it out (measured there with this
// program): the environment at 188h with BLASTER and the program's path, the
// PSP at 192h, the memory up to 9FFFh; the PIC masks, DOS 5, the enhanced
// keyboard, mode 3. Memory blocks are given first fit, freed and resized
// with DOS's errors.
TEST_F(machinefixture, dos_as_dosbox_lays_it_out)
{
    machineresult r = run("PROBE", R"(
        mov ax, [2Ch]
        mov [res], ax
        mov [res + 2], ds
        mov ax, [2]
        mov [res + 4], ax
        mov bx, 100h                ; keep 4 KB
        mov ah, 4Ah
        int 21h
        mov bx, 0FFFFh
        mov ah, 48h
        int 21h
        mov [res + 6], ax           ; error 8
        mov [res + 8], bx           ; the largest block
        mov ah, 48h
        int 21h
        mov [res + 10], ax          ; where it is
        mov es, ax
        mov bx, 10h
        mov ah, 4Ah                 ; shrunk to 16 paragraphs
        int 21h
        mov bx, 100h
        mov ah, 48h                 ; the next one behind it
        int 21h
        mov [res + 12], ax
        mov es, ax
        mov ah, 49h
        int 21h
        mov ax, 1234h
        mov es, ax
        mov ah, 49h                 ; not a block: error 9
        int 21h
        mov [res + 14], ax
        in al, 21h
        mov [res + 16], al
        in al, 0A1h
        mov [res + 17], al
        mov ah, 30h
        int 21h
        mov [res + 18], ax
        push ds
        xor ax, ax
        mov ds, ax
        mov al, [496h]
        mov ah, [449h]
        pop ds
        mov [res + 20], ax
        push ds
        pop es
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, res
        mov cx, 22
        mov ah, 40h
        int 21h
        push ds
        mov ds, [2Ch]
        xor dx, dx
        mov cx, 64
        mov ah, 40h
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
name    db 'PROBE.OUT', 0
res     times 22 db 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    std::vector<uint8_t> b = readfile("PROBE.OUT");
    ASSERT_EQ(b.size(), 22u + 64u);
    auto word = [&](int at) { return (unsigned)(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(word(0), 0x188u);   // environment
    EXPECT_EQ(word(2), 0x192u);   // PSP
    EXPECT_EQ(word(4), 0x9FFFu);  // top of memory
    EXPECT_EQ(word(6), 8u);
    EXPECT_EQ(word(8), 0x9D6Cu);
    EXPECT_EQ(word(10), 0x293u);
    EXPECT_EQ(word(12), 0x293u + 0x11);
    EXPECT_EQ(word(14), 9u);
    EXPECT_EQ(b[16], 0xF8);
    EXPECT_EQ(b[17], 0xEE);
    EXPECT_EQ(word(18), 5u);
    EXPECT_EQ(b[20], 0x10);
    EXPECT_EQ(b[21], 3);
    std::string env(b.begin() + 22, b.end());
    std::string want = std::string("BLASTER=A220 I7 D1 H5 T6\0\0\x01\0C:\\PROBE.COM\0", 41);
    EXPECT_EQ(env.substr(0, want.size()), want);
}


// The environment's BLASTER as the caller sets it (the player tests' SET
// BLASTER= lines), with or without the card; standard output sent to NUL
// while standard error still reaches the screen.
TEST_F(machinefixture, the_callers_blaster_and_standard_output_to_nul)
{
    const std::string probe = R"(
        mov dx, a
        mov cx, 1
        mov bx, 1
        mov ah, 40h
        int 21h
        mov dx, b
        mov bx, 2
        mov ah, 40h
        int 21h
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        push ds
        mov ds, [2Ch]
        xor dx, dx
        mov cx, 32
        mov ah, 40h
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
a       db 'A'
b       db 'B'
name    db 'ENV.OUT', 0
)";
    struct {
        bool sound;
        std::optional<std::string> blaster;
        bool nul;
        std::string env, console;
    } cases[] = {
        {true, std::nullopt, false, std::string("BLASTER=A220 I7 D1 H5 T6\0\0", 26), "AB"},
        {false, std::nullopt, true, std::string("\0\x01\0C:\\E.COM", 12), "B"},
        {true, std::string(""), false, std::string("\0\x01\0C:\\E.COM", 12), "AB"},
        {false, std::string("A220 I5 D1 T3"), true, std::string("BLASTER=A220 I5 D1 T3\0\0", 23), "B"},
    };
    for (const auto& c : cases) {
        machineopts o;
        o.sound = c.sound;
        o.blaster = c.blaster;
        o.stdout_nul = c.nul;
        machineresult r = run("E", probe, o);
        ASSERT_EQ(r.end, machine_exited) << r.message;
        std::vector<uint8_t> env = readfile("ENV.OUT");
        EXPECT_EQ(std::string(env.begin(), env.begin() + (long)c.env.size()), c.env) << c.console;
        EXPECT_EQ(r.console, c.console);
    }
}

// Files by handle on the DOS file layer: drive C: and the root are the
// current directory, names in any case; DOS's errors for a file that is not
// there and for a directory. Standard output goes to the text screen.
TEST_F(machinefixture, files_by_handle)
{
    writefile("in.dat", std::string("0123456789"));
    machineresult r = run("P", R"(
        mov dx, inname
        mov ax, 3D00h
        int 21h
        jc fail
        mov [h], ax
        mov bx, ax
        mov ax, 4200h
        xor cx, cx
        mov dx, 4
        int 21h                     ; to byte 4
        mov ah, 3Fh
        mov cx, 100
        mov dx, buf
        int 21h                     ; 6 bytes come
        mov [n], ax
        mov ax, 4202h
        xor cx, cx
        xor dx, dx
        int 21h
        mov [size], ax
        mov ah, 3Eh
        int 21h
        mov dx, outname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, buf
        mov cx, [n]
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        mov dx, missing
        mov ax, 3D00h
        int 21h
        mov [e1], ax                ; 2: no such file
        mov dx, indir
        mov ax, 3D00h
        int 21h
        mov [e2], ax                ; 3: no such path
        mov dx, msg
        mov ah, 9
        int 21h
        mov al, [size]
        mov ah, 4Ch
        int 21h
fail:   mov ax, 4C01h
        int 21h
inname  db 'c:\IN.DAT', 0
outname db 'Out.Txt', 0
missing db 'NONE.DAT', 0
indir   db 'C:\SUB\IN.DAT', 0
msg     db 'HELLO', 13, 10, '$'
h       dw 0
n       dw 0
size    dw 0
e1      dw 0
e2      dw 0
buf     times 100 db 0
)");
    ASSERT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(r.exitcode, 10);
    EXPECT_EQ(readfile("OUT.TXT"), std::vector<uint8_t>({'4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(r.console, "HELLO\r\n");
    EXPECT_EQ(std::string((const char*)pc.color, 10), std::string("H\x07" "E\x07" "L\x07" "L\x07" "O\x07", 10));
    EXPECT_EQ(pc.cury, 2);
}

// Files the program creates under the captured names stay out of the
// directory and are handed over when closed; done() ends the run.
TEST_F(machinefixture, captured_files)
{
    machineopts o;
    o.captured = {"QZDUMP.BIN"};
    std::vector<uint8_t> got;
    o.onclose = [&](const std::string& name, const std::vector<uint8_t>& data) {
        EXPECT_EQ(name, "QZDUMP.BIN");
        got = data;
    };
    o.done = [&] { return !got.empty(); };
    machineresult r = run("P", R"(
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, name
        mov cx, 4
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
forever:
        jmp forever
name    db 'QZDUMP.BIN', 0
)", o);
    EXPECT_EQ(r.end, machine_finished);
    EXPECT_EQ(got, std::vector<uint8_t>({'Q', 'Z', 'D', 'U'}));
    EXPECT_FALSE(std::filesystem::exists("QZDUMP.BIN"));
}

// The keys of the PC's queue through INT 16h: the enhanced functions give
// every key, the standard ones drop F11 unseen and give the separate cursor
// keys as the keypad's; function 01h leaves the key in the queue.
TEST_F(machinefixture, keys_through_int16)
{
    pc_poweron(false, false);
    machineopts o;
    o.program = "P.COM";
    o.limit_ns = 1'000'000'000;
    ASSERT_TRUE(assemble("P", R"(
        mov ah, 01h
        int 16h
        mov [k], ax                 ; F11 dropped: the up arrow, still there
        mov ah, 00h
        int 16h
        mov [k + 2], ax
        mov ah, 11h
        int 16h
        mov [k + 4], ax
        mov ah, 10h
        int 16h
        mov [k + 6], ax
        mov ah, 11h
        int 16h
        jnz bad                     ; nothing left
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, k
        mov cx, 8
        mov ah, 40h
        int 21h
        mov ax, 4C00h
        int 21h
bad:    mov ax, 4C01h
        int 21h
name    db 'K.BIN', 0
k       times 4 dw 0
)"));
    host_pushkey(key_f11);
    host_pushkey(key_up);
    host_pushkey(key_f12);
    machineresult r = machine_run(o);
    ASSERT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(r.exitcode, 0);
    std::vector<uint8_t> k = readfile("K.BIN");
    ASSERT_EQ(k.size(), 8u);
    auto word = [&](int i) { return (uint16_t)(k[2 * i] | k[2 * i + 1] << 8); };
    EXPECT_EQ(word(0), (uint16_t)(key_up & 0xFF00));
    EXPECT_EQ(word(1), (uint16_t)(key_up & 0xFF00));
    EXPECT_EQ(word(2), (uint16_t)key_f12);
    EXPECT_EQ(word(3), (uint16_t)key_f12);
    EXPECT_FALSE(r.keys_left);
}

// The virtual clock: a wait for the retrace jumps to it, so the timer's
// channel 2 counts a frame of 1193182 / 70 ticks between two retraces
// whatever the program did meanwhile, and the same run gives the same
// readings every time.
TEST_F(machinefixture, retrace_and_timer_in_virtual_time)
{
    const char* prog = R"(
        in al, 61h
        and al, 0FCh
        or al, 1
        out 61h, al
        mov al, 0B4h
        out 43h, al
        xor al, al
        out 42h, al
        out 42h, al
        call waitvr
        call readpit
        mov [t], ax
        mov cx, 5000
.busy:  loop .busy                  ; half a millisecond of the frame
        call waitvr
        call readpit
        mov bx, [t]
        sub bx, ax
        mov [t], bx
        call readpit
        mov [t + 2], ax
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, t
        mov cx, 4
        mov ah, 40h
        int 21h
        mov ax, 4C00h
        int 21h
waitvr: mov dx, 3DAh
.a:     in al, dx
        test al, 8
        jnz .a
.b:     in al, dx
        test al, 8
        jz .b
        ret
readpit:
        mov al, 80h
        out 43h, al
        in al, 42h
        mov ah, al
        in al, 42h
        xchg al, ah
        ret
name    db 'T.BIN', 0
t       dw 0, 0
)";
    std::vector<uint8_t> first;
    for (int k = 0; k < 2; ++k) {
        machineresult r = run("P", prog);
        ASSERT_EQ(r.end, machine_exited) << r.message;
        std::vector<uint8_t> t = readfile("T.BIN");
        ASSERT_EQ(t.size(), 4u);
        unsigned period = t[0] | t[1] << 8;
        EXPECT_TRUE(period == 17045 || period == 17046) << period;
        if (k == 0)
            first = t;
        else
            EXPECT_EQ(t, first);
    }
}

// The Sound Blaster: reset and version, then one block of 8-bit DMA at
// 10 kHz (time constant 9Ch) on channel 1; its interrupt (line 7, vector
// 0Fh) comes when the last byte has played, 100 samples later, and the line
// out holds the block's level for that long.
TEST_F(machinefixture, sound_blaster_plays_a_dma_block)
{
    machineopts o;
    std::vector<int16_t> s;
    o.sound_out = [&](const std::vector<int16_t>& more) { s.insert(s.end(), more.begin(), more.end()); };
    machineresult r = run("P", R"(
        mov dx, 226h
        mov al, 1
        out dx, al
        xor al, al
        out dx, al
        mov dx, 22Eh
.w:     in al, dx
        test al, 80h
        jz .w
        mov dx, 22Ah
        in al, dx
        mov [res], al               ; AAh
        mov al, 0E1h
        call dsp
        mov dx, 22Ah
        in al, dx
        mov [res + 1], al           ; 4
        in al, dx
        mov [res + 2], al           ; 5
        mov ax, 250Fh
        mov dx, isr
        int 21h
        in al, 21h
        and al, 7Fh
        out 21h, al
        ; channel 1: the block, 100 bytes
        mov al, 5
        out 0Ah, al
        out 0Ch, al
        mov al, 49h                 ; single, memory to the card, channel 1
        out 0Bh, al
        mov ax, cs
        shr ax, 12
        out 83h, al
        mov ax, cs
        shl ax, 4
        add ax, block
        out 02h, al
        mov al, ah
        out 02h, al
        mov al, 99
        out 03h, al
        xor al, al
        out 03h, al
        mov al, 1
        out 0Ah, al
        mov al, 0D1h
        call dsp
        mov al, 40h
        call dsp
        mov al, 9Ch
        call dsp
        mov al, 14h
        call dsp
        mov al, 99
        call dsp
        xor al, al
        call dsp
        sti
.idle:  cmp byte [irqs], 0
        je .idle
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, res
        mov cx, 3
        mov ah, 40h
        int 21h
        mov ax, 4C00h
        int 21h
dsp:    mov dx, 22Ch
        mov ah, al
.b:     in al, dx
        test al, 80h
        jnz .b
        mov al, ah
        out dx, al
        ret
isr:    push ax
        push dx
        mov dx, 22Eh
        in al, dx
        inc byte [cs:irqs]
        mov al, 20h
        out 20h, al
        pop dx
        pop ax
        iret
irqs    db 0
name    db 'S.BIN', 0
res     times 3 db 0
block   times 100 db 0C0h
)", o);
    ASSERT_EQ(r.end, machine_exited) << r.message;
    EXPECT_EQ(readfile("S.BIN"), std::vector<uint8_t>({0xAA, 4, 5}));
    // 100 samples of 100 microseconds: the program ran 10 ms and a little
    EXPECT_GE(r.ns, 10'000'000u);
    EXPECT_LT(r.ns, 12'000'000u);
    int high = (int)std::count(s.begin(), s.end(), (int16_t)(0x40 * 256));
    EXPECT_NEAR(high, 441, 2);  // 10 ms at 44100 Hz
}

}  // namespace
