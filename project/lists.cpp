/*
 * Shows and edits the two full-screen lists of the project, the background pictures and the
 * palette cycles, each with 20 slots lettered A to T. Both run through listloop, which is given
 * one function to paint the list and one to edit a slot. Edits go straight into qz and misc, and
 * Esc leaves a cleared screen for the caller to repaint.
 */
#include "project/lists.h"

#include <cstdio>

#include "host/pc/dos.h"
#include "project/fields.h"
#include "project/qzrec.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/screen.h"

void pbackpicts()
{
    clrscr();
    for (int i = 0; i < 20; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%c] [%-8s].PCX", 'A' + i, namestr(qz.backpict[i]));
        scrnprint(buf, 0, i, 0x0F);
    }
}

void ppalcycle()
{
    clrscr();
    for (int i = 0; i < 20; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%c] [%-3d] [%-3d] [%-3d] [%-1d]", 'A' + i, misc.palstart[i], misc.palend[i],
                      misc.paldelay[i], misc.paldir[i]);
        scrnprint(buf, 0, i, 0x0F);
    }
}

namespace {

void editbackpict(int i)
{
    editname(qz.backpict[i], 6, i + 1, 0x0F);
}

// One letter leads through all four values from left to right. Slot C is index 2, painted at row 2
// and edited at y 3, as gotoxy counts from 1.
void editpalcycle(int i)
{
    editnumber(misc.palstart[i], 6, i + 1, 3, input_digits, 0x0F);
    editnumber(misc.palend[i], 12, i + 1, 3, input_digits, 0x0F);
    editnumber(misc.paldelay[i], 18, i + 1, 3, input_digits, 0x0F);
    editnumber(misc.paldir[i], 24, i + 1, 1, input_digits, 0x0F);
}

// The loop of both lists: a slot letter edits that slot in place, Esc leaves.
// The list is not repainted after an edit.
void listloop(void (*paint)(), void (*edit)(int))
{
    paint();
    for (;;) {
        if (!kbhit())
            continue;
        scan sc;
        sc.c = get_key();
        unsigned char ch = (unsigned char)sc.ch[0];
        if (ch == 27) {
            clrscr();
            return;
        }
        // Bounds the index before it reaches the 20-slot arrays: T gives 19 and passes, U gives 20
        // and is ignored.
        int slot = upcase(ch) - 'A';
        if (slot < 0 || slot > 19)
            continue;
        edit(slot);
        gotoxy(1, 1);
    }
}

}  // namespace

void backpicts()
{
    listloop(pbackpicts, editbackpict);
}

void palcycle()
{
    listloop(ppalcycle, editpalcycle);
}
