#include "fonteditor/crdtable.h"

#include <cstring>

namespace {
constexpr int capitalfirst = 'A' - 32;  // entry 33
constexpr int smalloffset = 'a' - 'A';  // 32 entries on
}  // namespace

void crd_fresh(crdfile& c)
{
    c.charx = c.chary = 5;
    for (int i = 0; i < crdentries; ++i)
        crd_set(c.crds, i, crdunset, 0);
    c.crds[crdtablesize - 1] = 0;
}

void crd_uppertolower(uint8_t* crds)
{
    for (int k = capitalfirst; k < capitalfirst + 26; ++k)
        std::memcpy(crds + (k + smalloffset) * 3, crds + k * 3, 3);
}

void crd_lowertoupper(uint8_t* crds)
{
    for (int k = capitalfirst; k < capitalfirst + 26; ++k)
        std::memcpy(crds + k * 3, crds + (k + smalloffset) * 3, 3);
}

size_t crd_read(FILE* f, crdfile& c)
{
    uint8_t buf[sizeof(crdfile)];
    if (std::fseek(f, 0, SEEK_SET) != 0)
        return 0;
    size_t n = std::fread(buf, 1, sizeof buf, f);
    uint8_t* dst = reinterpret_cast<uint8_t*>(&c);
    std::memcpy(dst, buf, n);
    return n;
}
