// PCX decoding throughput: the compile's rule over pictures of three kinds,
// from memory, from a file into a picture buffer, and from a file straight
// into an output stream as the background pictures are compiled. Then the
// whole compile of a 20-picture project in this process against copying its
// output file (bench/compile_bench.sh times the qz program itself).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "compiler/compile.h"
#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"
#include "project/qzrec.h"
#include "tests/pcxencode.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes encode(const bytes& px) { return pcxencode(px, bytes(768, 7)); }

// 0: noise (a code or two for every pixel), 1: a photo-like picture (short
// runs), 2: flat bands (long runs).
bytes picture(int kind)
{
    bytes px(64000);
    std::mt19937 rng(7);
    for (int i = 0; i < 64000; ++i) {
        int x = i % 320, y = i / 320;
        px[i] = kind == 0 ? (uint8_t)rng() : kind == 1 ? (uint8_t)((x / 3 + y / 2 + (rng() % 4 == 0)) & 0xFF)
                                                       : (uint8_t)(y / 10 * 12 + x / 80);
    }
    return encode(px);
}

FILE* filewith(const bytes& b)
{
    FILE* f = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), f);
    return f;
}

void label(benchmark::State& state, const bytes& file)
{
    state.SetBytesProcessed((int64_t)state.iterations() * 64000);
    state.counters["file_bytes"] = (double)file.size();
}

void decode_memory(benchmark::State& state)
{
    bytes file = picture((int)state.range(0));
    bytes px(64000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pcx_decode(file.data(), file.size(), px.data()));
        benchmark::ClobberMemory();
    }
    label(state, file);
}

void decode_file(benchmark::State& state)
{
    bytes file = picture((int)state.range(0));
    FILE* f = filewith(file);
    bytes px(64000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pcx_decode(f, px.data()));
        benchmark::ClobberMemory();
    }
    std::fclose(f);
    label(state, file);
}

void decode_to_stream(benchmark::State& state)
{
    bytes file = picture((int)state.range(0));
    FILE* f = filewith(file);
    FILE* out = std::tmpfile();
    static char buf[1 << 20];
    std::setvbuf(out, buf, _IOFBF, sizeof buf);
    for (auto _ : state) {
        std::rewind(out);
        benchmark::DoNotOptimize(pcx_decode(f, out));
    }
    std::fclose(out);
    std::fclose(f);
    label(state, file);
}

void writefile(const std::string& name, const bytes& b)
{
    std::ofstream(name, std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
}

// A project of twenty photo-like pictures in a fresh directory, left on exit.
struct benchproject {
    std::filesystem::path old, dir;
    benchproject()
    {
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / ("qzbench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directory(dir);
        std::filesystem::current_path(dir);
        std::memset(&qz, 0, sizeof qz);
        resetintro();
        for (int i = 0; i < 20; ++i) {
            std::string name = "P" + std::to_string(i);
            std::strcpy(qz.backpict[i], name.c_str());
            writefile(name + ".PCX", picture(1));
        }
        std::strcpy(qz.fontpictx, "FONT");
        std::strcpy(qz.fontcrd, "FONT");
        std::strcpy(qz.text, "TEXT");
        std::strcpy(qz.ansi, "ANSI");
        writefile("FONT.PCX", picture(2));
        crdfile c;
        crd_fresh(c);
        c.charx = c.chary = 16;
        for (int k = 0; k < 95; ++k)
            crd_set(c.crds, k, (uint16_t)(k % 20 * 16), (uint8_t)(k / 20 * 32));
        writefile("FONT.CRD", bytes((uint8_t*)&c, (uint8_t*)&c + sizeof c));
        writefile("TEXT.TXT", bytes(1000, 'a'));
        writefile("ANSI.BIN", bytes(4000, 7));
        bytes stub(4000, 0x90);  // a DOS program: an MZ header of two paragraphs, the image the file
        const uint8_t head[] = {'M', 'Z', 4000 % 512 & 255, 4000 % 512 >> 8, (4000 + 511) / 512, 0, 0, 0, 2, 0};
        std::copy(std::begin(head), std::end(head), stub.begin());
        writefile("QZ.EXE", stub);
    }
    ~benchproject()
    {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void compile_20_pictures(benchmark::State& state)
{
    benchproject p;
    for (auto _ : state)
        if (compileto("OUT.EXE").fail != compile_ok)
            state.SkipWithError("the compile failed");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size("OUT.EXE"));
}

void copy_its_output(benchmark::State& state)
{
    benchproject p;
    compileto("OUT.EXE");
    for (auto _ : state)
        std::filesystem::copy_file("OUT.EXE", "COPY.EXE", std::filesystem::copy_options::overwrite_existing);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size("OUT.EXE"));
}

}  // namespace

BENCHMARK(compile_20_pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(copy_its_output)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_memory)->ArgName("noise_photo_bands")->DenseRange(0, 2);
BENCHMARK(decode_file)->ArgName("noise_photo_bands")->DenseRange(0, 2);
BENCHMARK(decode_to_stream)->ArgName("noise_photo_bands")->DenseRange(0, 2);
