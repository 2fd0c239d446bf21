// The console and DOS services that the system calls: the cursor, the
// keyboard (INT 16h and the character reads of the console), the screen
// clear, the bell, the directory search and file access by DOS name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Console.
void clrscr();
void gotoxy(int x, int y);
int wherex();
int wherey();
int kbhit();
int getch();
void putch(int c);

// INT 16h function 10h: wait for a key, remove it, return its key word.
uint16_t bios_readkey();
// Take the first waiting key whose character is ch out of the buffer, the
// keys before and after it staying in their order; false when none waits.
bool bios_takechar(uint8_t ch);
// INT 21h function 0Ch without a following read: drop every waiting key.
void bios_flushkeys();

// Directory search. Attribute 0 finds ordinary files only. One search at a
// time, as with DOS's disk transfer area.
struct ffblk {
    uint8_t ff_attrib;
    uint32_t ff_fsize;
    char ff_name[13];
    int ff_index;  // position in the current search
};
int findfirst(const char* mask, ffblk* ff, int attrib);
int findnext(ffblk* ff);
// Power on: no search under way.
void dos_poweron();

// access(name, 0): 0 when the file exists. Declared in the dos namespace so
// that it never meets the C library's access().
namespace dos {
int access(const char* name, int amode);
}

// A DOS file name as the system passes it: a base name of at most 8
// characters, an optional extension, no drive and no directory. Resolves to
// the file of the current directory with that name in any letter case, or
// the name as typed when none exists. Empty when the name can't be a DOS file
// name (a path separator, a drive, an empty base).
std::string dos_resolve(const char* name);
// Whether DOS can hold a file of that name: a base of 1 to 8 and an
// extension of up to 3 of the characters DOS takes in names (no blank, no
// wildcard, none of "+,./:;<=>[\]|), one dot at most.
bool dos_validname(const char* name);

// While one stands, the directory is read once for every name that differs
// from its file's in letter case, rather than once for each such name: a
// command that resolves many names (a compile, a check) takes one, and its
// time does not grow with the directory's size. A file that the program
// creates meanwhile is found; what others change in the directory then may
// not be. Nested ones share the first one's reading.
struct dos_dirindex {
    dos_dirindex();
    ~dos_dirindex();
    dos_dirindex(const dos_dirindex&) = delete;
    dos_dirindex& operator=(const dos_dirindex&) = delete;
};

// Whether two DOS file names name the same file (one file under two names,
// through a link, or in two letter cases), and whether a DOS file name names
// the file at a host path; false where a file doesn't exist.
bool dos_samefile(const char* a, const char* b);
bool dos_isfile(const char* name, const char* hostpath);

// The length of an open file in bytes (0 when it can't be told).
uint64_t filelength(FILE* f);
// What tells an open file and its content apart from others: its device,
// inode, size and time of change; empty when it can't be told.
std::string dos_fileid(FILE* f);

// fopen for a DOS file name; nullptr when it can't be opened or the name is
// not a DOS file name.
FILE* dos_fopen(const char* name, const char* mode);

// DOS's device names, with any extension (NUL, NUL.EXE, CON, AUX, PRN,
// COM1 to COM4, LPT1 to LPT3, CLOCK$), in any case: 1 NUL, 2 CON, more for
// the others; 0 for the name of a file.
int dos_device(const char* name);

// Opens a file of the current directory for a program on the machine, for
// reading or for reading and writing: only what lies in the directory, no
// link that leads out of it followed (where the kernel can't tell where a
// link leads, none is), no device or other special file. nullptr with errno:
// ENOENT for none, EXDEV or ELOOP for a link out, EISDIR for no regular file.
FILE* dos_fopenbeneath(const char* name, bool write);

// A file written beside its target and moved over it only when complete, so
// that a write that fails never damages the file of that name. Until it is
// committed or discarded its temp stands in one registry of pending new
// files, and is removed on every way out of the program: exit() (a return
// from main included) and the signals that end it. SIGKILL can't be caught.
struct dos_newfile {
    FILE* f = nullptr;
    std::string temp;    // the new file, in the directory of its target
    std::string target;  // the name it gets
    int slot = -1;       // its place in the registry
};
// False: can't create (also for a name that is not dos_validname). A name
// that is a symbolic link is replaced as a plain file, unless throughlink:
// then the file the link leads to is replaced, the link staying (the user's
// own saves; never a program on the machine's).
bool dos_create(dos_newfile& nf, const char* name, bool throughlink = false);
// Flush, sync the file to the disk, close, move it over the target and sync
// the directory, so that after a power cut the name holds the old file or the
// whole new one; false on any failure (the temp is removed).
bool dos_commit(dos_newfile& nf);
void dos_discard(dos_newfile& nf);  // close and remove the temp
// Remove every pending new file; async-signal-safe, for the handlers of the
// signals that end the program.
void dos_removepending();
