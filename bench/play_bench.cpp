// An intro played as qz play plays it: on the machine in the window frontend,
// paced to the real clock, its sound through SDL audio. After SECONDS of
// real time it prints the CPU share of the run, the frames drawn a second,
// and the audio queue: its lead, lowest and highest, gaps, the samples
// steered to follow the device's clock, and how far the sound queued is from
// the time that passed (drift).
//
//   bench_play DIR INTRO.EXE SECONDS     (bench/play_cpu.py runs it on Xvfb)
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"
#include "host/window/window.h"
#include "host/window/window_sdl.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_play DIR INTRO.EXE SECONDS\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    const double seconds = std::atof(argv[3]);
    pc.fe = nullptr;
    pc_poweron(false, false);
    const char* why = "";
    frontend* fe = window_open(&why);
    if (!fe) {
        std::fprintf(stderr, "bench_play: %s\n", why);
        return 1;
    }
    host_attach(fe);
    machineopts o;
    o.program = argv[2];
    o.realtime = true;
    const uint64_t start_us = fe->now_us();
    o.done = [&] { return (double)(fe->now_us() - start_us) > seconds * 1e6; };
    const std::clock_t cpu0 = std::clock();
    machineresult r = machine_run(o);
    const double cpu = (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double real = (double)(fe->now_us() - start_us) * 1e-6;
    winsound s = window_sound(fe);
    std::printf("%s: %.1f s, CPU %.2f s (%.1f %% of a core), %.1f frames drawn a second, %.2f M instructions a second\n",
                argv[2], real, cpu, 100 * cpu / real, window_frames(fe) / real, (double)r.instructions / real * 1e-6);
    if (s.started)
        std::printf("audio lead %.0f ms, queue %.0f to %.0f ms, %d gaps, %d let go, %llu samples steered (%.3f %%), "
                    "sound queued %.3f s against %.3f s of its time\n",
                    s.lead * 1000.0 / lineout_rate, s.minqueued * 1000.0 / lineout_rate,
                    s.maxqueued * 1000.0 / lineout_rate, s.gaps, s.cleared,
                    (unsigned long long)s.steered, 100.0 * (double)s.steered / (double)s.queued,
                    (double)s.queued / lineout_rate, (double)r.ns * 1e-9);
    else
        std::printf("no sound device\n");
    host_attach(nullptr);
    delete fe;
    return r.end == machine_finished ? 0 : 1;
}
