// The machine's speed: each intro of a directory emulated from its start to
// frame 400 (the player's /T:400), headless. Counters: the instructions
// executed a second of CPU time, and how much faster than real time the
// intro ran (its virtual time, in the label, over the CPU time).
//
//   bench_machine DIR [benchmark options]    (bench/machine_bench.py makes DIR)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"

namespace {

void emulate(benchmark::State& state, const std::string& intro)
{
    uint64_t instructions = 0, virtual_ns = 0;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        machineopts o;
        o.program = intro;
        o.tail = " /T:400";
        o.captured = {"QZDUMP.BIN"};
        bool dumped = false;
        o.onclose = [&](const std::string&, const std::vector<uint8_t>& d) { dumped = d.size() >= 64784; };
        o.limit_ns = 60'000'000'000;
        pc_poweron(false, false);
        machineresult r = machine_run(o);
        if (!dumped) {
            state.SkipWithError((intro + ": no frame 400: " + r.message).c_str());
            return;
        }
        cpu += (double)(std::clock() - start) / CLOCKS_PER_SEC;
        instructions += r.instructions;
        virtual_ns = r.ns;
    }
    state.counters["instr/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = (double)virtual_ns * 1e-9 * (double)state.iterations() / cpu;
    state.SetLabel(std::to_string(virtual_ns / 1000000) + " ms emulated");
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_machine DIR [benchmark options]\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    std::vector<std::string> intros;
    for (auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".EXE")
            intros.push_back(e.path().filename().string());
    std::sort(intros.begin(), intros.end());
    for (auto& name : intros)
        benchmark::RegisterBenchmark(name.c_str(), emulate, name)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
