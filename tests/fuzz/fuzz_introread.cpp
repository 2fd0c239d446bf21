// Intro inspection: a table that introread accepts lies inside the file,
// its blocks in their order without gaps, behind a player stub that is a DOS
// program; qz inspect prints it or its reason without fault.
#include "compiler/introcheck.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("IN.EXE", data, size);
    FILE* f = std::fopen("IN.EXE", "rb");
    FUZZ_CHECK(f, "IN.EXE can't be opened");
    introlayout l;
    std::string why;
    bool ok = introread(f, l, why);
    std::fclose(f);
    FUZZ_CHECK(ok || !why.empty(), "refused without a reason");
    if (ok) {
        const offrec& t = l.t;
        FUZZ_CHECK(l.filesize == size, "file size %llu", (unsigned long long)l.filesize);
        FUZZ_CHECK(l.stub >= mzheadersize && l.stub <= t.ansi, "stub %u", l.stub);
        uint64_t at = l.stub;
        for (int i = 0; i < 20; ++i)
            if (t.bin[i]) {
                FUZZ_CHECK(t.bin[i] == at, "bin[%d] %u, want %llu", i, t.bin[i], (unsigned long long)at);
                at += pictblocksize;
            }
        FUZZ_CHECK(t.ansi == at && t.ansi <= t.text, "ansi %u", t.ansi);
        FUZZ_CHECK((uint64_t)t.text + 2 + l.textbytes == t.font, "text block");
        FUZZ_CHECK((uint64_t)t.font + 2 + 95ull * l.w * l.h == t.misc, "font block");
        FUZZ_CHECK((uint64_t)t.misc + settingssize + offrecsize == size, "misc %u", t.misc);
        FUZZ_CHECK(data[0] == 'M' || data[0] == 'Z', "the stub is not a DOS program");
        for (uint32_t e : t.sprite)
            FUZZ_CHECK(e == 0, "a sprite entry");
        for (uint32_t e : t.cycle)
            FUZZ_CHECK(e == 0, "a cycle entry");
    }
    FILE* out = std::tmpfile();
    int status = introinspect("IN.EXE", out, out);
    std::fclose(out);
    FUZZ_CHECK(status == (ok ? 0 : 1), "qz inspect says %d", status);
    return 0;
}
