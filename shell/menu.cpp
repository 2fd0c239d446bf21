/*
 * Runs the main menu: keys are polled, each editor runs to its end inside the loop, and the menu
 * is then painted again over what it left. Esc ends it.
 */
#include "shell/menu.h"

#include "fonteditor/crdedit.h"
#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/pc.h"
#include "project/editor.h"
#include "project/qzrec.h"
#include "shell/screen.h"

scan sc;

void pmenu()
{
    makewindow(20, 5, 60, 20);
    scrnprint("[A] Make Loader", 22, 6, 0x78);
    scrnprint("[1] CRD editor", 22, 7, 0x78);
}

void dosmain(bool loaded)
{
    // Video mode 7 has its text at B000h, other modes at B800h; until scrn is set, screen writes
    // do nothing.
    scrn = *MK_FP(0x0040, 0x49) == 7 ? MK_FP(0xB000, 0) : MK_FP(0xB800, 0);
    if (!loaded)
        resetintro();
    clearwindow(0, 0, 79, 24);
    pmenu();
    initmouse();
    hidep();
    showp();
    if (loaded) {
        makeintro();
        pmenu();
    }
    for (;;) {
        if (!kbhit())
            continue;
        sc.c = get_key();
        if (sc.ch[0] == 27)
            break;
        if (sc.ch[0] == '1') {
            crdedit();
            pmenu();
        } else if (sc.ch[0] == 'A' || sc.ch[0] == 'a') {
            makeintro();
            pmenu();
        }
    }
    clrscr();
}
