// Cell picking of the coordinate editor in a window with the pointer still:
// the picking loop polls the keyboard and INT 33h functions 3 and 5 until an
// Esc, which a wrapper frontend types when the given seconds are up. Run by
// window_idle.sh, which reads the process's CPU time meanwhile.
//
//   bench_window_idle SECONDS     (the current directory holds FONT.PCX)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fonteditor/crdedit.h"
#include "fonteditor/crdtable.h"
#include "fonteditor/pick.h"
#include "graphics/mouse.h"
#include "tests/memfront/memfront.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/window/window.h"
#include "shell/screen.h"

namespace {

// The window, and an Esc once the time is up.
struct timedfront : frontend {
    frontend* in;
    uint64_t end_us;
    bool typed = false;
    timedfront(frontend* w, uint64_t e) : in(w), end_us(e) {}
    bool present() override { return in->present(); }
    void poll(int timeout_ms) override
    {
        // A wait until input lasts until the time is up at the most.
        uint64_t now = in->now_us();
        int left = now >= end_us ? 0 : (int)((end_us - now + 999) / 1000);
        in->poll(typed || timeout_ms >= 0 ? timeout_ms : left);
        if (!typed && in->now_us() >= end_us) {
            host_pushkey(key_esc);
            typed = true;
        }
    }
    uint64_t now_us() override { return in->now_us(); }
    bool graphics_begin() override { return in->graphics_begin(); }
    void graphics_end() override { in->graphics_end(); }
};

}  // namespace

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* why = "";
    frontend* w = window_open(&why);
    if (!w) {
        std::fprintf(stderr, "bench_window_idle: %s\n", why);
        return 1;
    }
    timedfront fe(w, w->now_us() + (uint64_t)seconds * 1'000'000);
    pc_poweron(false, true);
    host_attach(&fe);
    scrn = MK_FP(0xB800, 0);
    initmouse();

    crdfile t;
    crd_fresh(t);
    std::strcpy(pcxfile, "FONT.PCX");
    whichfont = 0;
    Gd = Gm = 0;
    hidep();
    std::printf("picking\n");
    std::fflush(stdout);
    pickchar(t, 'A');
    std::printf("done\n");
    delete w;
    return 0;
}
