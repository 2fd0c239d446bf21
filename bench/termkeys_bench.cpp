// The terminal's key decoder on long streams in 64-byte reads, as a terminal
// line delivers them: SS3 and CSI parameter digits without end, a burst of
// typed keys. The time per byte stays the same as the stream grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/terminal/termkeys.h"

namespace {

void decode(benchmark::State& state, const std::string& head, const std::string& body)
{
    std::string bytes = head;
    while (bytes.size() < (size_t)state.range(0))
        bytes += body;
    std::vector<termevent> ev;
    for (auto _ : state) {
        termkeys d;
        ev.clear();
        for (size_t i = 0; i < bytes.size(); i += 64)
            termkeys_feed(d, bytes.data() + i, std::min<size_t>(64, bytes.size() - i), ev);
        termkeys_flush(d, ev);
        benchmark::DoNotOptimize(ev.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}

void BM_ss3_digits(benchmark::State& state) { decode(state, "\x1bO", "1"); }
void BM_csi_digits(benchmark::State& state) { decode(state, "\x1b[", "1;"); }
void BM_typed_keys(benchmark::State& state) { decode(state, "", "ab\x1b[A\x1bOP\x1bx"); }

BENCHMARK(BM_ss3_digits)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_csi_digits)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_typed_keys)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);

}  // namespace
