#include "shell/savefile.h"

#include <cstdio>

#include "host/pc/dos.h"
#include "shell/screen.h"

saveresult savefile(const char* name, const void* data, size_t n)
{
    dos_newfile nf;
    if (!dos_create(nf, name))
        return save_cantopen;
    if (std::fwrite(data, 1, n, nf.f) != n) {
        dos_discard(nf);
        return save_cantwrite;
    }
    return dos_commit(nf) ? save_ok : save_cantwrite;
}

void savemessage(saveresult r)
{
    if (r != save_ok)
        scrnprint(r == save_cantopen ? "Can't open file!" : "Can't write file!", 0, 0, 0x0F);
}
