// The memory frontend for tests: a script of keys, mouse events and checks,
// a fake clock, and the screen read back as cells and text. A test library:
// the program does not link it. Key words for scripts: host/pc/keyboard.h.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/pc/frontend.h"
#include "host/pc/keyboard.h"

// Thrown when the program waits with nothing left in the script for longer
// than the memory frontend allows: a test would otherwise hang.
struct script_exhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct memevent {
    enum kind { key, motion, button, call, idle } what;
    uint16_t word;   // key: BIOS key word
    int x, y;        // move: 640x200 units; button: x = button, y = down
    int ms;          // sleep
    std::function<void()> fn;
};

struct memfront : frontend {
    std::deque<memevent> script;
    uint64_t clock = 0;                  // microseconds
    uint64_t idle_limit_us = 600'000'000;  // ten minutes of fake idle time
    uint64_t idle_us = 0;
    bool display = true;                 // graphics_begin succeeds
    int presents = 0, graphics_begins = 0, graphics_ends = 0;

    uint8_t shown[64000 + 768 + 8] = {};  // what the last present saw, for present's answer
    bool present() override;
    void poll(int timeout_ms) override;
    uint64_t now_us() override { return clock; }
    bool graphics_begin() override;
    void graphics_end() override { ++graphics_ends; }

    // Script building.
    memfront& keys(const std::string& typed);     // characters as typed on a US keyboard
    memfront& key(uint16_t word);                 // one BIOS key word
    memfront& moveto(int x, int y);               // device position in 640x200 units
    memfront& pixel(int px, int py) { return moveto(px * 2, py); }
    memfront& press(int button = 0);
    memfront& release(int button = 0);
    memfront& click(int button = 0) { return press(button).release(button); }
    memfront& then(std::function<void()> fn);     // runs when the program next waits
    memfront& wait(int ms);
};

// Power the PC on with a memory frontend attached (colour text unless mono),
// a mouse driver installed unless told otherwise.
void memfront_start(memfront& fe, bool mono = false, bool mousepresent = true);

// The text screen as the active text mode shows it.
uint8_t cellch(int x, int y);
uint8_t cellattr(int x, int y);
std::string rowtext(int y);              // 80 characters, code page 437 bytes
std::string celltext(int x, int y, int n);
