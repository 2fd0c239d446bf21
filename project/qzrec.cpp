/*
 * Holds the one project in memory, sets its defaults and turns its fixed-width name fields into C
 * strings.
 */
#include "project/qzrec.h"

#include <cstring>

qzrec qz;
miscrec misc;

void resetintro()
{
    // A zero first byte makes a name empty; the bytes after it keep their old content.
    for (auto& slot : qz.backpict)
        slot[0] = 0;
    qz.fontpictx[0] = qz.fontpicty[0] = qz.fontcrd[0] = qz.text[0] = qz.ansi[0] = 0;
    misc.mod[0] = 0;
    misc.scrlstart = 0;
    misc.scrlend = 319;
    misc.scrlgrain = 1;
    misc.scrldelay = 0;
    misc.bouncetop = misc.bouncebottom = misc.bouncedelay = misc.bouncegrain = 0;
    std::memset(misc.palstart, 0, sizeof misc.palstart);
    std::memset(misc.palend, 0, sizeof misc.palend);
    std::memset(misc.paldelay, 0, sizeof misc.paldelay);
    std::memset(misc.paldir, 0, sizeof misc.paldir);
    misc.fadein = misc.fadeout = 0;
    const uint8_t fin[4] = {0, 1, 'U', 0}, fout[4] = {0, 1, 'D', 0};
    std::memcpy(misc.fadeininfo, fin, 4);
    std::memcpy(misc.fadeoutinfo, fout, 4);
    misc.textfadein = 0;
    misc.textfadeininfo[0] = 0;
    misc.textfadeininfo[1] = 'U';
    misc.textfadeout = 0;
    misc.textfadeoutinfo[0] = 0;
    misc.textfadeoutinfo[1] = 'D';
    misc.csrline = 24;
}

const char* namestr(const char (&field)[namelen])
{
    // Four buffers used in turn let one expression hold four results; the fifth call overwrites
    // the first.
    static char buf[4][namelen];
    static int next;
    char* out = buf[next++ & 3];
    // At most 8, so the zero byte fits at out[8].
    size_t n = strnlen(field, 8);
    std::memcpy(out, field, n);
    out[n] = 0;
    return out;
}
