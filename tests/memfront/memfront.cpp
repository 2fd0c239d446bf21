#include "tests/memfront/memfront.h"

#include <cstring>

#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"

bool memfront::present()
{
    ++presents;
    // What a screen shows: the mode, the cursor and the text buffer, or the
    // frame buffer and the DAC.
    uint8_t now[sizeof shown] = {};
    uint8_t mode = biosvideomode();
    bool graphics = mode == mode_vga256 || mode == mode_cga_hires;
    now[0] = mode;
    now[1] = (uint8_t)pc.curx;
    now[2] = (uint8_t)pc.cury;
    now[3] = (uint8_t)pc.bells;
    if (graphics) {
        std::memcpy(now + 8, pc.vga, 64000);
        std::memcpy(now + 8 + 64000, vgadac, 768);
    } else {
        std::memcpy(now + 8, activetext(), 4000);
    }
    bool changed = std::memcmp(now, shown, sizeof shown) != 0;
    std::memcpy(shown, now, sizeof shown);
    return changed;
}

void memfront::poll(int timeout_ms)
{
    bool called = false;
    while (!script.empty()) {
        memevent ev = std::move(script.front());
        script.pop_front();
        idle_us = 0;
        switch (ev.what) {
        case memevent::key: host_pushkey(ev.word); return;
        case memevent::move: mouse_feed_move(ev.x, ev.y); return;
        case memevent::button: mouse_feed_button(ev.x, ev.y != 0); return;
        case memevent::sleep: clock += (uint64_t)ev.ms * 1000; return;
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
    script.push_back({memevent::move, 0, x, y, 0, {}});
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
    script.push_back({memevent::sleep, 0, 0, 0, ms, {}});
    return *this;
}

void memfront_start(memfront& fe, bool mono, bool mousepresent)
{
    pc.fe = nullptr;
    pc_poweron(mono, mousepresent);
    host_attach(&fe);
}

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
