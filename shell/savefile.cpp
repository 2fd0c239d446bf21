/*
 * Creates, writes and then commits a new file; each failure ends in a result that savemessage can
 * show.
 */
#include "shell/savefile.h"

#include <cstdio>

#include "host/pc/dos.h"
#include "shell/screen.h"

saveresult savefile(const char* name, const void* data, size_t n)
{
    dos_newfile nf;
    if (!dos_create(nf, name, true))
        return saveresult::cantopen;
    if (std::fwrite(data, 1, n, nf.f) != n) {
        // A short write drops the new file instead of committing it.
        dos_discard(nf);
        return saveresult::cantwrite;
    }
    return dos_commit(nf) ? saveresult::ok : saveresult::cantwrite;
}

void savemessage(saveresult r)
{
    if (r != saveresult::ok)
        scrnprint(r == saveresult::cantopen ? "Can't open file!" : "Can't write file!", 0, 0, 0x0F);
}
