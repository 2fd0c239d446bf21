// Coordinate files: loaded over a fresh table, the table holds the file's
// bytes where it has them and the fresh values behind its end; the table
// screen paints; saving writes the same 288 bytes back, with no new file
// left behind. The letter-case copies move exactly the 26 letters' entries.
#include "fonteditor/crdtable.h"
#include "fonteditor/showcrds.h"
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "shell/screen.h"
#include "tests/fuzz/fuzzdir.h"

memfront fe;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    memfront_start(fe);
    scrn = MK_FP(0xB800, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_cleardir();
    fuzz_write("IN.CRD", data, size);
    crdfile c, want;
    crd_fresh(c);
    crd_fresh(want);
    std::memcpy(&want, data, std::min<size_t>(size, sizeof want));
    FUZZ_CHECK(crd_load("IN.CRD", c), "IN.CRD can't be loaded");
    FUZZ_CHECK(!std::memcmp(&c, &want, sizeof c), "the loaded table differs from the file");

    showcrds(c.crds, c.charx, c.chary);

    FUZZ_CHECK(crd_save("OUT.CRD", c) == saveresult::ok, "OUT.CRD can't be saved");
    bytes saved = fuzz_read("OUT.CRD");
    FUZZ_CHECK(saved == bytes((uint8_t*)&c, (uint8_t*)&c + sizeof c), "the saved file (%zu bytes) differs",
               saved.size());
    FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");

    crdfile up = c;
    crd_uppertolower(up.crds);
    for (int k = 0; k < crdentries; ++k) {
        int from = k >= 'a' - 32 && k <= 'z' - 32 ? k - 32 : k;
        FUZZ_CHECK(!std::memcmp(up.crds + k * 3, c.crds + from * 3, 3), "entry %d after the copy to small letters", k);
    }
    FUZZ_CHECK(up.crds[crdtablesize - 1] == c.crds[crdtablesize - 1], "the spare byte changed");
    return 0;
}
