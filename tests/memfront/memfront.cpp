/*
 * Stands in for a screen, keyboard and mouse: input comes from a queued script, and output is
 * compared with a copy of what was last shown. The builder calls append events and return the
 * object, so a test can chain them; poll then takes them from the front in order. Waiting moves a
 * counted clock instead of sleeping, and a program that waits on past the end of the script is
 * stopped by an exception. The cell helpers read the active text buffer directly, without needing
 * a present.
 */
#include "tests/memfront/memfront.h"

#include <cstring>

#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"

// Returns whether the picture differs from the one last presented, and keeps the new one in shown:
// 8 bytes of state, then either 64000 pixels and 768 DAC bytes or 4000 bytes of text.
bool memfront::present()
{
    ++presents;
    // What a screen shows: the mode, the cursor, the bell and the text
    // buffer, or the frame buffer and the DAC.
    uint8_t mode = biosvideomode();
    bool graphics = mode == mode_vga256 || mode == mode_cga_hires;
    // The mode is part of the head, so a switch between text and graphics counts as a change even
    // though both share the space after it. The last four bytes stay 0.
    const uint8_t head[8] = {mode, (uint8_t)pc.curx, (uint8_t)pc.cury, (uint8_t)pc.bells};
    bool changed = std::memcmp(shown, head, sizeof head) != 0;
    if (graphics) {
        changed = changed || std::memcmp(shown + 8, pc.vga, 64000) != 0 ||
                  std::memcmp(shown + 8 + 64000, vgadac, 768) != 0;
        if (changed) {
            std::memcpy(shown + 8, pc.vga, 64000);
            std::memcpy(shown + 8 + 64000, vgadac, 768);
        }
    } else {
        changed = changed || std::memcmp(shown + 8, activetext(), 4000) != 0;
        if (changed)
            std::memcpy(shown + 8, activetext(), 4000);
    }
    std::memcpy(shown, head, sizeof head);
    return changed;
}

void memfront::poll(int timeout_ms)
{
    bool called = false;
    while (!script.empty()) {
        // Moved out and popped before it is handled, so a check can append to the script while it
        // runs.
        memevent ev = std::move(script.front());
        script.pop_front();
        idle_us = 0;
        switch (ev.what) {
        case memevent::key: host_pushkey(ev.word); return;
        case memevent::motion: mouse_feed_move(ev.x, ev.y); return;
        // press and release store the button in x and 1 or 0 in y, for down or up.
        case memevent::button: mouse_feed_button(ev.x, ev.y != 0); return;
        case memevent::idle: clock += (uint64_t)ev.ms * 1000; return;
        case memevent::call:  // checks run back to back with the next input
            ev.fn();
            called = true;
            break;
        }
    }
    // Nothing more in the script. A wait until input would last for ever,
    // unless a check just now changed what the program finds.
    if (timeout_ms == host_forever && !called)
        throw script_exhausted("the program waits for input after the end of the test script");
    // A poll with no timeout still counts as 1 ms, so a program that spins on it reaches the idle
    // limit too. Each script event sets idle_us back to 0.
    uint64_t step = (uint64_t)(timeout_ms > 0 ? timeout_ms : 1) * 1000;
    clock += step;
    idle_us += step;
    if (idle_us > idle_limit_us)
        throw script_exhausted("the program waits for input after the end of the test script");
}

bool memfront::graphics_begin()
{
    ++graphics_begins;
    return display;
}

memfront& memfront::keys(const std::string& typed)
{
    // unsigned char keeps characters from 80h up positive on their way to key_typed.
    for (unsigned char c : typed)
        key(key_typed(c));
    return *this;
}

memfront& memfront::key(uint16_t word)
{
    script.push_back({memevent::key, word, 0, 0, 0, {}});
    return *this;
}

memfront& memfront::moveto(int x, int y)
{
    script.push_back({memevent::motion, 0, x, y, 0, {}});
    return *this;
}

memfront& memfront::press(int button)
{
    script.push_back({memevent::button, 0, button, 1, 0, {}});
    return *this;
}

memfront& memfront::release(int button)
{
    script.push_back({memevent::button, 0, button, 0, 0, {}});
    return *this;
}

memfront& memfront::then(std::function<void()> fn)
{
    script.push_back({memevent::call, 0, 0, 0, 0, std::move(fn)});
    return *this;
}

memfront& memfront::wait(int ms)
{
    script.push_back({memevent::idle, 0, 0, 0, ms, {}});
    return *this;
}

void memfront_start(memfront& fe, bool mono, bool mousepresent)
{
    // Detached first, so that no frontend from an earlier start is attached while the machine is
    // reset.
    pc.fe = nullptr;
    pc_poweron(mono, mousepresent);
    host_attach(&fe);
}

// A row is 80 cells of character and attribute, 160 bytes: cell 3, 2 has its character at 326 and
// its attribute at 327.
uint8_t cellch(int x, int y) { return activetext()[y * 160 + x * 2]; }
uint8_t cellattr(int x, int y) { return activetext()[y * 160 + x * 2 + 1]; }

std::string celltext(int x, int y, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (char)cellch(x + i, y);
    return s;
}

std::string rowtext(int y) { return celltext(0, y, 80); }
