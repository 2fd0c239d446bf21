// What a user waits for in the coordinate editor's graphics commands: the
// start of a command (palette and picture from the font file) and one box
// move at the largest cell size (erase and draw).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "fonteditor/pick.h"
#include "fonteditor/showcrds.h"
#include "graphics/pcxdraw.h"
#include "host/pc/graph.h"
#include "host/pc/pc.h"

namespace {

void graphics()
{
    pc_poweron(false, false);
    int gd = 0, gm = 0;
    installuserdriver("SVGA256", DetectVGA256);
    initgraph(&gd, &gm, "");
}

void BM_box_move_255(benchmark::State& state)
{
    graphics();
    int x = 0;
    for (auto _ : state) {
        xorbox(x, 0, x + 254, 199);
        x = (x + 1) % 64;
        xorbox(x, 0, x + 254, 199);
    }
    closegraph();
}
BENCHMARK(BM_box_move_255);

void BM_command_start(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "qzbench-pick";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::vector<unsigned char> f(128, 0);
    for (int i = 0; i < 64000; ++i) {
        unsigned char v = (unsigned char)(i * 7);
        if (v >= 192)
            f.push_back(0xC1);
        f.push_back(v);
    }
    f.push_back(12);
    for (int i = 0; i < 768; ++i)
        f.push_back((unsigned char)i);
    FILE* out = std::fopen("FONT.PCX", "wb");
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
    graphics();
    for (auto _ : state) {
        cleardevice();
        read_palette("FONT.PCX");
        draw_pcx("FONT.PCX");
    }
    closegraph();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_command_start)->Unit(benchmark::kMillisecond);

}  // namespace
