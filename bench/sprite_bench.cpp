// What a user of the sprite file library waits for: replacing a record near
// the front of a sprite file (the whole file is rewritten into a new file and
// moved over the old one), showing a sprite pixel by pixel, and a line of
// graphics text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics/gtext.h"
#include "host/pc/graph.h"
#include "host/pc/pc.h"
#include "sprites/sprite.h"

namespace {

int detect0() { return 0; }

void graphics()
{
    pc_poweron(false, false);
    int gd = 0, gm = 0;
    installuserdriver("SVGA256", detect0);
    initgraph(&gd, &gm, "");
}

void setsprite(int w, int h)
{
    MYFARFREE(sprite.bitmap);
    sprite.bitmap = MYFARMALLOC((uint32_t)w * h + 12);
    sprite.bitmap[0] = (uint8_t)(w - 1);
    sprite.bitmap[1] = (uint8_t)(h - 1);
    for (int i = 0; i < w * h; ++i)
        sprite.bitmap[2 + i] = (uint8_t)i;
}

// Record 1 of a sprite file with `range` kilobytes behind it, grown and
// shrunk in turn.
void BM_spritesave_resize(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "qzbench-sprite";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::strcpy(datfile, "BENCH.DAT");
    std::vector<uint8_t> f(state.range(0) * 1024 + 7, 0);
    FILE* out = std::fopen("BENCH.DAT", "wb");
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
    graphics();
    bool big = false;
    for (auto _ : state) {
        big = !big;
        setsprite(big ? 40 : 1, big ? 40 : 1);
        benchmark::DoNotOptimize(spritesave(1));
    }
    closegraph();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_spritesave_resize)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_showsprite_100x100(benchmark::State& state)
{
    graphics();
    setsprite(100, 100);
    for (auto _ : state)
        showsprite();
    closegraph();
}
BENCHMARK(BM_showsprite_100x100);

void BM_gprintf_line(benchmark::State& state)
{
    graphics();
    setcolor(15);
    for (auto _ : state) {
        moveto(0, 0);
        benchmark::DoNotOptimize(gprintf("Est size: %ld  Actual size: %ld", 123456L, 123456L));
    }
    closegraph();
}
BENCHMARK(BM_gprintf_line);

}  // namespace
