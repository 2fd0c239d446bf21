// The whole compile on random projects. The input: a flags byte, one
// selector byte for each of the 26 name fields, the project image, then the
// contents of files F1 to F7 (and of QZ.EXE when the flags say so) split at
// "@@@@". A selector v with v % 8 != 0 names F(v % 8), whose content is
// written under every extension; 0 keeps the name the image holds.
// A compile that succeeds writes a file that qz inspect accepts and that
// begins with the stub; one that stops leaves the earlier output as it was;
// neither leaves a new file behind.
#include <string.h>

#include <filesystem>

#include "compiler/compile.h"
#include "compiler/introcheck.h"
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "tests/fuzz/fuzzdir.h"

namespace {

memfront fe;

std::vector<bytes> chunks(const uint8_t* p, size_t n)
{
    std::vector<bytes> out;
    const uint8_t* end = p + n;
    for (;;) {
        auto* at = static_cast<const uint8_t*>(memmem(p, (size_t)(end - p), "@@@@", 4));
        const uint8_t* stop = at ? at : end;
        out.emplace_back(p, stop);
        if (!at)
            return out;
        p = at + 4;
    }
}

char* namefield(int k)
{
    if (k < 20)
        return qz.backpict[k];
    char* fields[] = {qz.fontpictx, qz.fontpicty, qz.fontcrd, qz.text, qz.ansi, misc.mod};
    return fields[k - 20];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    memfront_start(fe);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t head = 1 + 26 + projsize;
    if (size < head)
        return 0;
    fuzz_cleardir();
    const uint8_t flags = data[0];
    uint8_t img[projsize];
    std::memcpy(img, data + 27, projsize);
    unpackintro(img);
    std::vector<bytes> files = chunks(data + head, size - head);
    bytes stub = fuzz_stub();
    if (flags & 1) {
        stub = files.front();
        files.erase(files.begin());
    }
    for (int k = 0; k < 26; ++k)
        if (int v = data[1 + k] % 8) {
            char* f = namefield(k);
            std::memset(f, 0, namelen);
            f[0] = 'F';
            f[1] = (char)('0' + v);
        }
    for (size_t i = 0; i < files.size() && i < 7; ++i) {
        std::string base = "F" + std::to_string(i + 1);
        fuzz_write(base + ".PCX", files[i]);
        std::error_code ec;
        for (const char* ext : {".BIN", ".TXT", ".CRD"})
            std::filesystem::create_hard_link(base + ".PCX", base + ext, ec);
    }
    fuzz_write("QZ.EXE", stub);
    const bool earlier = flags & 2;
    const bytes before = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    if (earlier)
        fuzz_write("OUT.EXE", before);

    compileresult r = compileto("OUT.EXE");
    FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind (%s)", compilemessage(r).c_str());
    if (r.fail == compile_ok) {
        FILE* f = std::fopen("OUT.EXE", "rb");
        FUZZ_CHECK(f, "no OUT.EXE after a compile that succeeded");
        introlayout l;
        std::string why;
        bool ok = introread(f, l, why);
        std::fclose(f);
        FUZZ_CHECK(ok, "qz inspect refuses the intro: %s", why.c_str());
        bytes out = fuzz_read("OUT.EXE");
        FUZZ_CHECK(l.stub == stub.size() && std::equal(stub.begin(), stub.end(), out.begin()),
                   "the intro does not begin with the stub");
        for (int c = 0; c < 768; ++c)
            FUZZ_CHECK(misc.fontpal[c] < 64, "font palette byte %d is %d", c, misc.fontpal[c]);
    } else if (earlier) {
        FUZZ_CHECK(fuzz_read("OUT.EXE") == before, "a stopped compile (%s) changed the earlier output",
                   compilemessage(r).c_str());
    } else {
        FUZZ_CHECK(!fuzz_exists("OUT.EXE"), "a stopped compile (%s) left an output", compilemessage(r).c_str());
    }
    return 0;
}
