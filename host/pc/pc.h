// The emulated PC: memory that the program addresses by segment, the BIOS data
// byte of the video mode, the keyboard queue, the cursor, the speaker and the
// clock. Plain state with no OS calls; a frontend presents it and feeds it
// input. Each device keeps its state in its own file of host/pc beside this
// one (the mouse driver, the VGA, the graphics library, the DOS directory
// search), and pc_poweron resets them all.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>

static_assert(std::endian::native == std::endian::little,
              "the byte images of the system assume a little-endian host");

struct frontend;
struct pcclock;

// Text modes and the one graphics mode in use.
enum : uint8_t { mode_color_text = 3, mode_cga_hires = 6, mode_mono_text = 7, mode_vga256 = 0x13 };

struct pcstate {
    uint8_t ram[0xA0000];       // conventional memory, for a program on the processor (host/pc/x86)
    uint8_t bda[256];           // BIOS data area, segment 0040h (linear 400h, in place of ram's bytes there)
    uint8_t vga[65536];         // segment A000h
    uint8_t mono[0x8000];       // segment B000h
    uint8_t color[0x8000];      // segment B800h
    uint8_t textmode;           // the text mode that the program started in (3 or 7)
    uint8_t normalattr;         // the console's normal attribute, for clrscr
    int curx, cury;             // cursor, counted from 1
    std::deque<uint16_t> keys;  // BIOS key words: character low, scan code high
    int getch_pending;          // scan code that getch hands out next, or -1
    int bells;                  // how many times the bell rang (putch(7)); frontends ring it for real
    uint64_t clock_us;          // the frontend's clock, read at every wait
    uint64_t inputs;            // input events fed so far (keys, mouse moves and buttons)
    int quietpolls;             // polls in a row that found nothing new (host_poll)
    frontend* fe;
    pcclock* clock;             // the machine's virtual clock while a program runs on the processor
};

extern pcstate pc;

// Segment:offset into the emulated memory. Segments other than the four
// above have no memory behind them and give nullptr.
uint8_t* MK_FP(uint16_t seg, uint16_t off);

// BIOS data byte 0040:0049, the current video mode.
inline uint8_t& biosvideomode() { return pc.bda[0x49]; }

// The text buffer that the current text mode shows.
uint8_t* activetext();

// The memory by linear address as the bus sees it (the processor, the DMA
// controller): conventional memory with the BIOS data area in it, the frame
// buffer and the two text buffers; nullptr where no memory answers (the
// ROMs are the processor's own).
uint8_t* pc_bus(uint32_t linear);

// Power on the whole PC: zero memory, text mode 3 or 7 (mono) with a blank
// screen, empty queues, the bell not rung, and every device as at power-on:
// the mouse driver (installed, or no mouse), the VGA, the graphics library,
// the DOS directory search. The frontend stays attached.
void pc_poweron(bool mono, bool mousepresent);

// Set a video mode as INT 10h function 0 does: text modes clear their buffer
// to blanks in attribute 07h; mode 13h clears the frame buffer.
void int10_setmode(uint8_t mode);

// Input from a frontend (the mouse driver counts its own).
void host_pushkey(uint16_t keyword);

// The program waits: present what changed, then take input for up to
// timeout_ms, or until input comes with host_forever. A timed wait (the
// retrace) keeps its time.
constexpr int host_forever = -1;
void host_wait(int timeout_ms);

// A poll of the program's that found nothing for it (no key for kbhit, no
// press for the mouse driver): as host_wait for up to timeout_ms, until the
// program has polled host_idlepolls times in a row with nothing new: no
// input, nothing new on the screen, no timed wait and no look at the clock.
// It is idle then, waiting in a loop for input, and the wait lasts until
// input comes; so every loop of the system reaches a wait, nothing spins,
// and an idle program wakes only for input. The periods of the polls:
constexpr int host_idlepolls = 8;
constexpr int host_keypoll_ms = 10;   // kbhit
constexpr int host_mousepoll_ms = 5;  // INT 33h functions 5 and 6
void host_poll(int timeout_ms);

// Microseconds of the frontend's clock (the last reading without a frontend).
uint64_t host_us();

// The time the devices go by. While a program runs on the processor it is
// the machine's virtual clock, which moves with the instructions executed
// and jumps ahead when the program waits for a moment (the next edge of the
// retrace): every run is the same, and none busy-waits. Otherwise it is the
// frontend's clock.
struct pcclock {
    virtual ~pcclock() = default;
    virtual uint64_t now_ns() = 0;
    // The program waits for that moment: the clock is there when it returns.
    virtual void waituntil_ns(uint64_t ns) = 0;
};
// Nanoseconds of the PC's time: the virtual clock, or the frontend's.
uint64_t host_ns();
// Wait until the PC's time reaches us: the virtual clock jumps there; with
// the frontend's clock, the frontend waits (taking input meanwhile); without
// a frontend the time jumps there too.
void host_waituntil_us(uint64_t us);

// What a program asks of the PC that no model provides (a port of the
// system board's chips without a model, a command of the sound card's DSP):
// while a program runs on the processor, its run ends with a message naming
// it, never a silent wrong answer; otherwise nothing happens.
extern void (*pc_unprovided)(const char* what);

// End the program with status, leaving message to be printed on standard
// output once the frontend has given the terminal back.
[[noreturn]] void host_exit(int status, const char* message);
// Print that message; the program registers it with atexit before its
// frontend, so that it runs after the frontend's own exit handler.
void host_exitmessage();

