// The window frontend's cost of a frame on SDL's dummy video driver: a frame
// that changed (the frame buffer through the DAC, or the text screen in the
// 8x16 font, scaled to the window), and a present that finds nothing changed,
// as every wait of an idle loop makes one.
#include <benchmark/benchmark.h>

#include "tests/memfront/memfront.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/window/window.h"
#include "host/window/window_sdl.h"

namespace {

frontend* openwindow(benchmark::State& state, bool graphics)
{
    window_offscreen();
    pc.fe = nullptr;
    pc_poweron(false, true);
    const char* why = "";
    frontend* w = graphics ? window_graphics_open(&why) : window_open(&why);
    if (!w) {
        state.SkipWithError(why);
        return nullptr;
    }
    window_setsize(w, (int)state.range(0), (int)state.range(0) * 3 / 4);
    if (graphics) {
        int10_setmode(mode_vga256);
        for (int i = 0; i < 64000; ++i)
            pc.vga[i] = (uint8_t)(i * 7 ^ i >> 8);
    } else {
        for (int i = 0; i < 4000; i += 2) {
            pc.color[i] = (uint8_t)(0x20 + i % 95);
            pc.color[i + 1] = (uint8_t)(i % 127);
        }
    }
    uint16_t ax = 0, ax1 = 1;
    mouseregs r0{ax, 0, 0, 0, nullptr}, r1{ax1, 0, 0, 0, nullptr};
    int33(r0);
    int33(r1);  // the pointer shows
    w->present();
    return w;
}

void report(benchmark::State& state, frontend* w, int frames)
{
    state.counters["frames"] = benchmark::Counter(window_frames(w) - frames);
    winrect r = window_picture(w);
    state.SetLabel(std::to_string(r.w) + "x" + std::to_string(r.h));
}

void BM_present_graphics_changed(benchmark::State& state)
{
    frontend* w = openwindow(state, true);
    if (!w)
        return;
    int frames = window_frames(w);
    uint8_t v = 0;
    for (auto _ : state) {
        pc.vga[32000] = ++v;  // one pixel: the whole frame is drawn again
        w->present();
    }
    report(state, w, frames);
    delete w;
}

void BM_present_text_changed(benchmark::State& state)
{
    frontend* w = openwindow(state, false);
    if (!w)
        return;
    int frames = window_frames(w);
    uint8_t v = 0;
    for (auto _ : state) {
        pc.color[2000] = ++v;
        w->present();
    }
    report(state, w, frames);
    delete w;
}

void BM_present_unchanged(benchmark::State& state)
{
    frontend* w = openwindow(state, true);
    if (!w)
        return;
    int frames = window_frames(w);
    for (auto _ : state)
        w->present();
    report(state, w, frames);
    delete w;
}

}  // namespace

// Window widths of the whole multiples 3 and 4 of 320x240 (the text screen
// shows at 1x and 2x of 640x480 in them, less than 1x at 960).
BENCHMARK(BM_present_graphics_changed)->Arg(960)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_present_text_changed)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_present_unchanged)->Arg(1280)->Unit(benchmark::kMicrosecond);
