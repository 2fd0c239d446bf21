/*
 * Paints the framed file list and runs the name prompt in its top row, reading the name only when
 * the screen is complete.
 */
#include "shell/filelist.h"

#include <cstring>
#include <string>

#include "host/pc/dos.h"
#include "shell/input.h"
#include "shell/screen.h"

void showfiles(const char* filemask)
{
    makewindow(0, 0, 78, 24);
    std::string divider = "\xCC";
    for (int i = 0; i < 5; ++i)
        divider += std::string(12, '\xCD') + "\xD1";
    divider += std::string(12, '\xCD') + "\xB9";
    scrnprint(divider.c_str(), 0, 2, 0x78);
    static const int bars[] = {13, 26, 39, 52, 65};
    for (int x : bars) {
        for (int y = 3; y <= 23; ++y)
            scrnprint("\xB3", x, y, 0x78);
        scrnprint("\xCF", x, 24, 0x78);
    }
    ffblk ff;
    int x = 1, y = 3;
    // Rows 3 to 23 in six columns hold 126 names; after column 66 the next x is 79 and further
    // matches are dropped.
    for (int done = findfirst(filemask, &ff, 0); done == 0; done = findnext(&ff)) {
        scrnprint(ff.ff_name, x, y, 0x78);
        if (++y > 23) {
            y = 3;
            x += 13;
            if (x > 66)
                break;
        }
    }
}

void askfile(const char* filemask, const char* prompt, int fieldx, char* name, const char* ext)
{
    clearwindow(0, 0, 79, 24);
    showfiles(filemask);
    scrnprint(prompt, 2, 1, 0x78);
    // gotoxy counts from 1, scrnprint from 0.
    gotoxy(fieldx, 2);
    name[0] = 0;
    input(name, 8, input_upper, 0x78);
    gotoxy(1, 1);
    // Esc leaves name empty, so only ext remains.
    std::strcat(name, ext);
}
