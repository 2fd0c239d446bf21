// The sprite file library against a model: a sprite file of the input's
// bytes (whole records, then perhaps a damaged tail), then random changes,
// saves and reads. Each change does what the model of records says, or
// fails and leaves the file identical; single sprite files read back what
// was saved; no new file is ever left behind.
#include <optional>

#include "host/pc/graph.h"
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "sprites/sprite.h"
#include "tests/fuzz/fuzzdir.h"

namespace {

memfront fe;

// Where record n (from 1) begins and its length, walking whole records from
// the start; nullopt when the file ends before it does.
std::optional<std::pair<size_t, size_t>> recordn(const bytes& f, int n)
{
    size_t p = 0;
    for (int i = 1;; ++i) {
        if (p + 2 > f.size())
            return std::nullopt;
        size_t len = (size_t)(f[p] + 1) * (f[p + 1] + 1) + 6;
        if (p + len > f.size())
            return std::nullopt;
        if (i == n)
            return std::make_pair(p, len);
        p += len;
    }
}

// The end of the first n whole records.
std::optional<size_t> afterrecords(const bytes& f, int n)
{
    if (n == 0)
        return 0;
    auto r = recordn(f, n);
    return r ? std::optional<size_t>(r->first + r->second) : std::nullopt;
}

bytes currentrecord()
{
    const uint8_t* b = sprite.bitmap;
    bytes r(b, b + 2 + (size_t)(b[0] + 1) * (b[1] + 1));
    uint8_t tail[sprite_tailbytes];
    spritetail(tail);
    r.insert(r.end(), tail, tail + sizeof tail);
    return r;
}

void setsprite(fuzzinput& in)
{
    int w = 1 + in.byte() % 16, h = 1 + in.byte() % 16;
    uint8_t seed = in.byte();
    MYFARFREE(sprite.bitmap);
    sprite.bitmap = MYFARMALLOC(sizeimage(0, 0, w - 1, h - 1));
    FUZZ_CHECK(sprite.bitmap, "no far memory for %dx%d", w, h);
    sprite.bitmap[0] = (uint8_t)(w - 1);
    sprite.bitmap[1] = (uint8_t)(h - 1);
    for (int i = 0; i < w * h; ++i)
        sprite.bitmap[2 + i] = (uint8_t)(seed + i);
    sprite.xoff = in.byte();
    sprite.yoff = in.byte();
    sprite.rank = in.word();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    memfront_start(fe);
    int gd = DETECT, gm = 0;
    installuserdriver("SVGA256", [] { return 0; });
    initgraph(&gd, &gm, "");
    std::strcpy(datfile, "SPR.DAT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_cleardir();
    MYFARFREE(sprite.bitmap);
    sprite = spriterec{};
    fuzzinput in{data, size};
    uint16_t first = in.word();
    std::optional<bytes> model;
    if (!(first & 0x8000)) {
        model = in.take(first % 4096);
        fuzz_write("SPR.DAT", *model);
    }
    while (!in.empty()) {
        int op = in.byte() % 6;
        int n = in.byte() % 8;
        int r = -1, want = 0;
        bytes next;
        switch (op) {
        case 0:
            setsprite(in);
            continue;
        case 1: {  // replace record n
            auto rec = model ? recordn(*model, n) : std::nullopt;
            want = sprite.bitmap && n >= 1 && rec;
            if (want) {
                bytes m = *model;
                bytes c = currentrecord();
                m.erase(m.begin() + (long)rec->first, m.begin() + (long)(rec->first + rec->second));
                m.insert(m.begin() + (long)rec->first, c.begin(), c.end());
                next = m;
            }
            r = spritesave(n);
            break;
        }
        case 2: {  // delete record n
            auto rec = model ? recordn(*model, n) : std::nullopt;
            want = n >= 1 && rec;
            if (want) {
                next = *model;
                next.erase(next.begin() + (long)rec->first, next.begin() + (long)(rec->first + rec->second));
            }
            r = spritedelete(n);
            break;
        }
        case 3: {  // an empty record behind record n
            auto at = model ? afterrecords(*model, n) : std::nullopt;
            want = at.has_value();
            if (want) {
                next = *model;
                next.insert(next.begin() + (long)*at, 7, 0);
            }
            r = spriteinsert(n);
            break;
        }
        case 4: {  // a single sprite file saved and read back
            if (!sprite.bitmap || n < 1)
                continue;
            bytes c = currentrecord();
            FUZZ_CHECK(spritesave2(n) == 1, "spritesave2(%d) failed", n);
            char name[32];
            spritefilename(name, sizeof name, n);
            FUZZ_CHECK(fuzz_read(name) == c, "single sprite file %s differs", name);
            FUZZ_CHECK(spriteread(n) == 1 && currentrecord() == c, "spriteread(%d) after the save", n);
            FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");
            continue;
        }
        case 5: {  // a single sprite file of random bytes read
            if (n < 1)
                continue;
            bytes content = in.take(in.byte());
            char name[32];
            spritefilename(name, sizeof name, n);
            fuzz_write(name, content);
            bool whole = content.size() >= 2 && content.size() >= (size_t)(content[0] + 1) * (content[1] + 1) + 6;
            bytes before = sprite.bitmap ? currentrecord() : bytes();
            r = spriteread(n);
            FUZZ_CHECK(r == (whole ? 1 : 0), "spriteread(%d) of %zu bytes: %d", n, content.size(), r);
            bytes after = sprite.bitmap ? currentrecord() : bytes();
            if (whole)
                FUZZ_CHECK(after == bytes(content.begin(), content.begin() + (long)after.size()), "read sprite");
            else
                FUZZ_CHECK(after == before, "a short file changed the current sprite");
            continue;
        }
        }
        FUZZ_CHECK(r == want, "op %d on record %d: %d, the model says %d", op, n, r, want);
        if (want)
            model = next;
        FUZZ_CHECK(model ? fuzz_read("SPR.DAT") == *model : !fuzz_exists("SPR.DAT"), "op %d on record %d: the file",
                   op, n);
        FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");
    }
    return 0;
}
