/*
 * Runs the keyboard side of giving printable characters their places in a font picture. crdedit
 * asks for the picture, then keeps the table in a local that its loop hands by reference to the
 * commands here and in pick.cpp. The picking code there also reads pcxfile, whichfont, Gd and Gm,
 * so these are set before the loop starts.
 */
#include "fonteditor/crdedit.h"

#include <cstring>
#include <string>

#include "fonteditor/crdtable.h"
#include "fonteditor/pick.h"
#include "fonteditor/showcrds.h"
#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/keyboard.h"
#include "shell/filelist.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/screen.h"

char pcxfile[13];
int whichfont;
int Gd, Gm;

namespace {

// A base name typed into the brackets of a prompt at (column 15, row 1).
void readfontname(char* name)
{
    name[0] = 0;
    // gotoxy counts from 1 and scrnprint from 0: column 15 is the first blank after the bracket at
    // offset 13.
    gotoxy(15, 1);
    input(name, 8, input_upper, 0x0F);
    gotoxy(1, 1);
}

const char* fontprompt(int which)
{
    return which == 0 ? "Font PCX X : [        ].PCX" : "Font PCX Y : [        ].PCX";
}

void notfound()
{
    scrnprint("File not found.", 0, 0, 0x0F);
    get_key();
}

// The file list and the prompt of Alt-S and Alt-L; the typed base name with
// ".CRD" in name (room for 13).
void crdprompt(const char* prompt, char* name) { askfile("*.crd", prompt, 11, name, ".CRD"); }

void cantopen() { scrnprint("Can't open file!", 0, 0, 0x0F); }

}  // namespace

void choosefont(crdfile& t, int which)
{
    clrscr();
    scrnprint(fontprompt(which), 0, 0, 0x0F);
    char name[13];
    readfontname(name);
    // An empty name keeps the current picture. A new one is checked before pcxfile and whichfont
    // change, so a failed choice leaves both as they were.
    if (name[0] != 0) {
        std::strcat(name, ".PCX");
        if (dos::access(name, 0) != 0) {
            notfound();
        } else {
            std::strcpy(pcxfile, name);
            whichfont = which;
        }
    }
    showcrds(t.crds, t.charx, t.chary);
}

bool savecrd(const crdfile& t)
{
    char name[13];
    crdprompt("Save : [        ].CRD", name);
    saveresult r = crd_save(name, t);
    savemessage(r);
    return r == saveresult::ok;
}

bool loadcrd(crdfile& t)
{
    char name[13];
    crdprompt("Load : [        ].CRD", name);
    if (!crd_load(name, t)) {
        cantopen();
        return false;
    }
    return true;
}

void copyquestion(crdfile& t, bool upper)
{
    scrnprint(upper ? "Copy all uppercase character coordinates to all lowercase characters?"
                    : "Copy all lowercase character coordinates to all uppercase characters?",
              0, 0, 0x0F);
    int ch = getch();
    if (ch == 0)
        getch();  // the scan code of a key without a character goes with it
    // Both questions are 69 characters long, so as many blanks wipe row 0, which showcrds does not
    // touch.
    scrnprint(std::string(69, ' ').c_str(), 0, 0, 0x0F);
    if (ch == 'y' || ch == 'Y') {
        if (upper)
            crd_uppertolower(t.crds);
        else
            crd_lowertoupper(t.crds);
        showcrds(t.crds, t.charx, t.chary);
    }
}

void crdedit()
{
    crdfile t;
    crd_fresh(t);
    Gd = 0;
    Gm = 0;
    hidep();
    clrscr();
    whichfont = 0;

    scrnprint(fontprompt(0), 0, 0, 0x0F);
    readfontname(pcxfile);
    if (pcxfile[0] == 0) {
        clrscr();
        return;
    }
    std::strcat(pcxfile, ".PCX");
    if (dos::access(pcxfile, 0) != 0) {
        notfound();
        clrscr();
        return;
    }
    clrscr();
    showcrds(t.crds, t.charx, t.chary);
    showp();

    for (;;) {
        if (!kbhit())
            continue;
        hidep();
        scan k;
        k.c = get_key();
        // The low byte is the character, the high byte the scan code. Keys without a character
        // have 0 or E0h in the low byte and are told apart by the scan code.
        uint8_t ch = (uint8_t)k.ch[0], code = (uint8_t)k.ch[1];
        if (ch == 27) {
            clrscr();
            return;
        }
        if (ch == 0 || ch == 0xE0) {
            switch (code) {
            case scanof(key_alt_x): choosefont(t, 0); break;
            case scanof(key_alt_y): choosefont(t, 1); break;
            case scanof(key_alt_z): pickcellsize(t); break;
            case scanof(key_alt_s):
            case scanof(key_alt_l):
                // Success clears the prompt and file list before the table is drawn again; failure
                // skips this, so that its message stays readable.
                if (code == scanof(key_alt_s) ? savecrd(t) : loadcrd(t)) {
                    clrscr();
                    showcrds(t.crds, t.charx, t.chary);
                }
                break;
            case scanof(key_pgdn): copyquestion(t, true); break;
            case scanof(key_pgup): copyquestion(t, false); break;
            default: break;
            }
        } else if (ch >= 32 && ch <= 126) {
            // The bounds above keep the entry, ch - 32, within 0 to 94: "A" is 65 and sets entry
            // 33.
            pickchar(t, ch);
        }
    }
}
