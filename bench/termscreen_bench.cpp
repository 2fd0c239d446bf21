// The terminal's screen writer: a full repaint and the one-cell change of a
// typed character, with the bytes each sends.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "host/terminal/termscreen.h"

namespace {

struct screen {
    uint8_t b[4000];
    screen()
    {
        for (int i = 0; i < 2000; ++i) {
            b[i * 2] = 0xB0;
            b[i * 2 + 1] = 0x78;
        }
        const char* text = "[A] Make Loader";
        for (int i = 0; text[i]; ++i)
            b[(6 * 80 + 22 + i) * 2] = (uint8_t)text[i];
    }
};

void BM_full_repaint(benchmark::State& state)
{
    screen s;
    termscreen t;
    t.colors = (termcolors)state.range(0);
    std::string out;
    for (auto _ : state) {
        termscreen_invalidate(t);
        out.clear();
        termscreen_frame(t, s.b, false, 0, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = (double)out.size();
}
BENCHMARK(BM_full_repaint)->Arg(term_16)->Arg(term_256)->Arg(term_24bit);

// A character typed into a field: its cell changes and the cursor steps on.
void BM_typed_character(benchmark::State& state)
{
    screen s;
    termscreen t;
    t.colors = term_24bit;
    std::string out;
    termscreen_frame(t, s.b, false, 14, 0, out);
    int x = 14;
    size_t bytes = 0;
    for (auto _ : state) {
        s.b[x * 2] = (uint8_t)('A' + x % 26);
        out.clear();
        termscreen_frame(t, s.b, false, x + 1, 0, out);
        bytes = out.size();
        if (++x == 22) {  // the field is full: start again at its beginning
            x = 14;
            out.clear();
            termscreen_frame(t, s.b, false, x, 0, out);
        }
    }
    state.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_typed_character);

// Nothing changed: the frame that every idle wait presents.
void BM_idle_frame(benchmark::State& state)
{
    screen s;
    termscreen t;
    std::string out;
    termscreen_frame(t, s.b, false, 0, 0, out);
    for (auto _ : state) {
        out.clear();
        termscreen_frame(t, s.b, false, 0, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = (double)out.size();
}
BENCHMARK(BM_idle_frame);

}  // namespace
