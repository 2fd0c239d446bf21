/*
 * Runs the main window of the intro editor, a keyboard menu over the shared project records qz and
 * misc. makeintro paints the window with pmakeintro, then reads keys in a loop: plain characters
 * go to command, which edits values in place, and extended keys go to extended, which saves,
 * loads, compiles or previews. Edits write straight into the records, so a repaint needs no
 * arguments and shows the current values. The painted layout and the coordinates in command must
 * change together: painting counts rows and columns from 0, the edit calls from 1.
 */
#include "project/editor.h"

#include <cstdarg>
#include <cstdio>

#include "compiler/compile.h"
#include "play/preview.h"
#include "host/pc/dos.h"
#include "host/pc/keyboard.h"
#include "project/fields.h"
#include "project/lists.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/screen.h"

namespace {

// The position in each table is the number stored in the record, so entries can't be reordered or
// shared between tables: 5 is Drip for a fade in but Explode for a fade out.
const char* const fadeinnames[] = {"Pop",    "Palette", "Blind",  "Crush",  "Diagonal", "Drip",  "Explode",
                                   "Random", "Sand",    "Slide",  "Spiral", "Split",    "Weave", "Wipe"};
const char* const fadeoutnames[] = {"Pop",     "Palette", "Blind", "Crush",  "Diagonal", "Explode",
                                    "Random",  "Slide",   "Spiral", "Split", "Weave",    "Wipe"};
// Random stands at both 3 and 7, and Weave at both 4 and 12, so a name here doesn't tell which
// number is stored.
const char* const textfadenames[] = {"Pop",    "Palette", "Fall",  "Random", "Weave",  "xxxDrip", "Explode",
                                     "Random", "Sand",    "Slide", "Spiral", "Split",  "Weave",   "Wipe"};

// The table's length is taken from its type, so each table gets its own bound. Numbers are stored
// without a range test, and the check here keeps one such as 99 from reading past the table: it
// shows an empty name instead.
template <size_t n>
const char* fadename(const char* const (&names)[n], uint8_t type)
{
    return type < n ? names[type] : "";
}

// One line of the editor window, formatted, at column 7.
[[gnu::format(printf, 2, 3)]] void line(int row, const char* fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    scrnprint(buf, 7, row, 0x78);
}

// Byte 1 of the block, the direction, is shown ahead of byte 0, the delay. With the text starting
// at column 57 they land at columns 62 and 70, which command edits as x 63 and 71.
void textfadepiece(int row, const uint8_t (&info)[5])
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "Dir [%c] Del [%-2d]", info[1], info[0]);
    scrnprint(buf, 57, row, 0x78);  // a direction of 0 ends the piece there
}

}  // namespace

void pmakeintro()
{
    clearwindow(0, 0, 79, 24);
    makewindow(5, 1, 74, 23);
    line(2, "[A] Change Background Pictures");
    line(3, "[B] Font Picture X/Y               [%-8s].PCX [%-8s].PCX", namestr(qz.fontpictx),
         namestr(qz.fontpicty));
    line(4, "[C] Font Coordinates               [%-8s].CRD", namestr(qz.fontcrd));
    line(5, "[D] Text                           [%-8s].TXT", namestr(qz.text));
    line(6, "[E] Ansi                           [%-8s].BIN", namestr(qz.ansi));
    line(7, "[F] MODule Music File              [%-8s].MOD", namestr(misc.mod));
    line(8, "[G] Scroller Start/End/Delay/Grain [%-3d] [%-3d] [%-2d] [%-2d]", misc.scrlstart, misc.scrlend,
         misc.scrldelay, misc.scrlgrain);
    line(9, "[H] Bounce Top/Bottom/Delay/Grain  [%-3d] [%-3d] [%-2d] [%-2d]", misc.bouncetop, misc.bouncebottom,
         misc.bouncedelay, misc.bouncegrain);
    line(11, "[J] Change Palette Cycles");
    line(12, "[K] Fade in type                   [%-2d]  %s", misc.fadein, fadename(fadeinnames, misc.fadein));
    line(13, "[L] Dir [%-2s]  Delay [%-2d]  Grain [%-2d]", fadedirstr(misc.fadeininfo), misc.fadeininfo[0],
         misc.fadeininfo[1]);
    line(14, "[M] Fade out type                  [%-2d]  %s", misc.fadeout, fadename(fadeoutnames, misc.fadeout));
    line(15, "[N] Dir [%-2s]  Delay [%-2d]  Grain [%-2d]", fadedirstr(misc.fadeoutinfo), misc.fadeoutinfo[0],
         misc.fadeoutinfo[1]);
    line(16, "[O] Text Fade out type             [%-2d]  %s", misc.textfadeout,
         fadename(textfadenames, misc.textfadeout));
    // Must follow the line call, since it shares that row. The fade's name starts at column 48 and
    // has at most seven letters, so it ends before column 57.
    textfadepiece(16, misc.textfadeoutinfo);
    line(17, "[P] Text Fade in type              [%-2d]  %s", misc.textfadein,
         fadename(textfadenames, misc.textfadein));
    textfadepiece(17, misc.textfadeininfo);
    line(18, "[Q] Cursor ending line             [%-2d]", misc.csrline);
    line(22, "[F3][Alt-L]oad [F2][Alt-S]ave [F9][Alt-C]ompile");
}

namespace {

// Takes a capital letter. Each edit goes to the cell pmakeintro painted: the font coordinates are
// painted at row 4, column 43, and edited at x 44, y 5.
void command(unsigned char key)
{
    switch (key) {
    case 'A':
        backpicts();
        clrscr();
        // The list used the whole screen, so the window has to be painted anew.
        pmakeintro();
        return;
    case 'B':
        editname(qz.fontpictx, 44, 4, 0x78);
        editname(qz.fontpicty, 59, 4, 0x78);
        break;
    case 'C': editname(qz.fontcrd, 44, 5, 0x78); break;
    case 'D': editname(qz.text, 44, 6, 0x78); break;
    case 'E': editname(qz.ansi, 44, 7, 0x78); break;
    case 'F': editname(misc.mod, 44, 8, 0x78); break;
    case 'G':
        editnumber(misc.scrlstart, 44, 9, 3, input_digits, 0x78);
        editnumber(misc.scrlend, 50, 9, 3, input_digits, 0x78);
        editnumber(misc.scrldelay, 56, 9, 3, input_digits, 0x78);
        editnumber(misc.scrlgrain, 61, 9, 3, input_digits, 0x78);
        break;
    case 'H':
        editnumber(misc.bouncetop, 44, 10, 3, input_digits, 0x78);
        editnumber(misc.bouncebottom, 50, 10, 3, input_digits, 0x78);
        editnumber(misc.bouncedelay, 56, 10, 3, input_digits, 0x78);
        editnumber(misc.bouncegrain, 61, 10, 3, input_digits, 0x78);
        break;
    case 'J':
        palcycle();
        clrscr();
        pmakeintro();
        return;
    case 'K':
        editnumber(misc.fadein, 44, 13, 2, input_upper, 0x78);
        // The name behind the number changes only with a repaint.
        pmakeintro();
        break;
    case 'L':
        editfadedir(misc.fadeininfo, 17, 14);
        editnumber(misc.fadeininfo[0], 29, 14, 2, input_digits, 0x78);
        editnumber(misc.fadeininfo[1], 41, 14, 2, input_digits, 0x78);
        pmakeintro();
        break;
    case 'M':
        editnumber(misc.fadeout, 44, 15, 2, input_upper, 0x78);
        pmakeintro();
        break;
    case 'N':
        editfadedir(misc.fadeoutinfo, 17, 16);
        editnumber(misc.fadeoutinfo[0], 29, 16, 2, input_digits, 0x78);
        editnumber(misc.fadeoutinfo[1], 41, 16, 2, input_digits, 0x78);
        pmakeintro();
        break;
    case 'O':
        editnumber(misc.textfadeout, 44, 17, 2, input_upper, 0x78);
        edittextdir(misc.textfadeoutinfo, 63, 17);
        editnumber(misc.textfadeoutinfo[0], 71, 17, 2, input_digits, 0x78);
        pmakeintro();
        break;
    case 'P':
        editnumber(misc.textfadein, 44, 18, 2, input_upper, 0x78);
        edittextdir(misc.textfadeininfo, 63, 18);
        editnumber(misc.textfadeininfo[0], 71, 18, 2, input_digits, 0x78);
        pmakeintro();
        break;
    case 'Q': editnumber(misc.csrline, 44, 19, 2, input_digits, 0x78); break;
    default: return;  // no command for I or for R on
    }
    gotoxy(1, 1);
}

void extended(unsigned char scancode)
{
    switch (scancode) {
    case scanof(key_f2):
    case scanof(key_alt_s):
        saveintro();
        break;
    case scanof(key_f3):
    case scanof(key_alt_l):
        loadintro();
        break;
    case scanof(key_f9):
    case scanof(key_alt_c):
        compileintro();
        break;
    case scanof(key_f5):
        previewintro();
        break;
    default: break;
    }
}

}  // namespace

void makeintro()
{
    pmakeintro();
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
        // A first byte of 0 or 0xE0 marks a key without a character, and the second byte then
        // tells which key it was. Letters are made capitals because command has cases for capitals
        // only.
        if (ch == 0 || ch == 0xE0)
            extended((unsigned char)sc.ch[1]);
        else
            command(upcase(ch));
    }
}
