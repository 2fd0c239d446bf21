/*
 * Fills, copies, loads and saves the coordinate table, whose bytes in memory are in the same order
 * as in the file. Loading goes through crd_read, which overlays what the file holds on the
 * caller's table.
 */
#include "fonteditor/crdtable.h"

#include <cstring>

#include "host/pc/dos.h"

namespace {
constexpr int capitalfirst = 'A' - 32;  // entry 33
constexpr int smalloffset = 'a' - 'A';  // 32 entries on
}  // namespace

void crd_fresh(crdfile& c)
{
    c.charx = c.chary = 5;
    for (int i = 0; i < crdentries; ++i)
        crd_set(c.crds, i, crdunset, 0);
    // The 95 entries cover bytes 0 to 284, so the loop leaves this last one, 285, unset.
    c.crds[crdtablesize - 1] = 0;
}

void crd_uppertolower(uint8_t* crds)
{
    // For "A", k is 33: bytes 99 to 101 go to 195 to 197, the entry of "a".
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
    uint8_t buf[crdfilesize];
    if (std::fseek(f, 0, SEEK_SET) != 0)
        return 0;
    size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n > 0)
        c.charx = buf[0];
    if (n > 1)
        c.chary = buf[1];
    // A file of 4 bytes gives n - 2 = 2: entry 0 gets a new x and keeps its old y.
    if (n > 2)
        std::memcpy(c.crds, buf + 2, n - 2);
    return n;
}

saveresult crd_save(const char* name, const crdfile& c)
{
    uint8_t buf[crdfilesize];
    buf[0] = c.charx;
    buf[1] = c.chary;
    std::memcpy(buf + 2, c.crds, crdtablesize);
    return savefile(name, buf, sizeof buf);
}

bool crd_load(const char* name, crdfile& c)
{
    FILE* f = dos_fopen(name, "rb");
    if (!f)
        return false;
    crd_read(f, c);
    std::fclose(f);
    return true;
}
