// A whole file saved under a DOS name: written beside the old one and moved
// over it only when complete, so that a failed save leaves the old file as
// it was. A name that is a symbolic link keeps it: the file it leads to is
// replaced. The editors' save commands tell why one failed.
#pragma once
#include <cstddef>

enum class saveresult {
    ok,
    cantopen,   // the file can't be created (a name DOS can't hold, a directory, no write access)
    cantwrite,  // writing or finishing it failed (a full disk)
};

saveresult savefile(const char* name, const void* data, size_t n);

// "Can't open file!" or "Can't write file!" at the top-left corner in 0Fh;
// nothing for ok.
void savemessage(saveresult r);
