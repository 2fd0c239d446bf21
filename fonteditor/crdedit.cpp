// Placeholder until the coordinate editor lands: a plain notice, then back to the menu.
#include "fonteditor/crdedit.h"

#include "host/dos.h"
#include "shell/keys.h"
#include "shell/screen.h"

void crdedit()
{
    clrscr();
    scrnprint("The coordinate editor is not built yet. Press a key.", 0, 0, 0x0F);
    while (!kbhit()) {
    }
    get_key();
    clrscr();
}
