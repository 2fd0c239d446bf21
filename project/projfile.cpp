/*
 * Moves the project between the globals qz and misc and a 1125-byte file image. Saving packs the
 * globals and writes the image in one go; loading lays the file's bytes over a packed copy of the
 * current project and unpacks the result. Both commands repaint the editor only on success.
 */
#include "project/projfile.h"

#include <cstdio>
#include <cstring>

#include "host/pc/dos.h"
#include "project/editor.h"
#include "project/qzrec.h"
#include "shell/filelist.h"
#include "shell/input.h"
#include "shell/savefile.h"
#include "shell/screen.h"

static_assert(sizeof(qzrec) + sizeof(miscrec) == projsize);

namespace {

// Low byte first on any host: 319 (013Fh) is stored as 3Fh, 01h.
void put16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

uint16_t get16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

constexpr int miscat = sizeof(qzrec);

// The name prompt of both commands; the file name typed, ".QZ" appended.
void askname(const char* prompt, char (&name)[13]) { askfile("*.qz", prompt, 11, name, ".QZ"); }

}  // namespace

void packintro(uint8_t (&img)[projsize])
{
    std::memcpy(img, &qz, sizeof qz);
    std::memcpy(img + miscat, &misc, sizeof misc);
    // These two are the only fields wider than a byte, so they alone need a fixed byte order.
    put16(img + miscat + offsetof(miscrec, scrlstart), misc.scrlstart);
    put16(img + miscat + offsetof(miscrec, scrlend), misc.scrlend);
}

void unpackintro(const uint8_t (&img)[projsize])
{
    std::memcpy(&qz, img, sizeof qz);
    std::memcpy(&misc, img + miscat, sizeof misc);
    misc.scrlstart = get16(img + miscat + offsetof(miscrec, scrlstart));
    misc.scrlend = get16(img + miscat + offsetof(miscrec, scrlend));
}

void saveintro()
{
    char name[13];
    askname("Save : [        ].QZ", name);
    uint8_t img[projsize];
    packintro(img);
    saveresult r = savefile(name, img, projsize);
    if (r != saveresult::ok) {
        savemessage(r);
        return;
    }
    pmakeintro();
}

bool projload(const char* name, long* size)
{
    FILE* f = dos_fopen(name, "rb");  // reading needs no write access
    if (!f)
        return false;
    // A short file replaces only the bytes it has; a longer one gives its
    // first 1125.
    uint8_t img[projsize];
    // Without this the tail of img would be uninitialised after a short read: a 225-byte file
    // changes the names and keeps the settings.
    packintro(img);
    size_t n = 0;
    while (n < (size_t)projsize) {
        size_t got = std::fread(img + n, 1, projsize - n, f);
        if (got == 0)
            break;
        n += got;
    }
    // n stops at 1125, so the real size comes from a seek.
    if (size && std::fseek(f, 0, SEEK_END) == 0)
        *size = std::ftell(f);
    std::fclose(f);
    unpackintro(img);
    return true;
}

void loadintro()
{
    char name[13];
    askname("Load : [        ].QZ", name);
    if (!projload(name)) {
        scrnprint("Can't open file!", 0, 0, 0x0F);
        return;
    }
    pmakeintro();
}
