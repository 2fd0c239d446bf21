// Project files through the editor: the input loaded with F3 over a fresh
// project, the editor and both lists painted, saved again with F2. The
// project holds the file's bytes where it has them and the start-up values
// behind its end; the saved file is that image, byte for byte, and no new
// file is left behind.
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "project/editor.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "shell/screen.h"
#include "tests/fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_cleardir();
    fuzz_write("IN.QZ", data, size);
    memfront fe;
    memfront_start(fe);
    scrn = MK_FP(0xB800, 0);
    std::memset(&qz, 0, sizeof qz);
    std::memset(&misc, 0, sizeof misc);
    resetintro();
    uint8_t want[projsize];
    packintro(want);
    std::memcpy(want, data, std::min<size_t>(size, projsize));

    fe.key(key_f3).keys("in\r");
    fe.keys("a").key(key_esc).keys("j").key(key_esc);  // both lists painted
    fe.key(key_f2).keys("out\r").key(key_esc);
    makeintro();
    FUZZ_CHECK(fe.script.empty(), "%zu events left", fe.script.size());

    uint8_t now[projsize];
    packintro(now);
    FUZZ_CHECK(!std::memcmp(now, want, projsize), "the loaded project differs from the file");
    bytes saved = fuzz_read("OUT.QZ");
    FUZZ_CHECK(saved == bytes(want, want + projsize), "the saved file (%zu bytes) differs", saved.size());
    FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");
    pc.fe = nullptr;
    return 0;
}
