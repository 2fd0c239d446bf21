// Placeholder until the editor lands: a plain notice, then back to the menu.
#include "project/editor.h"

#include "host/dos.h"
#include "shell/screen.h"
#include "shell/keys.h"

void pmakeintro() {}

void makeintro()
{
    clrscr();
    scrnprint("The intro project editor is not built yet. Press a key.", 0, 0, 0x0F);
    while (!kbhit()) {
    }
    get_key();
    clrscr();
}
