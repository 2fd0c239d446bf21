// The compile command: the intro project into an intro executable, the player
// stub QZ.EXE followed by the picture, ANSI screen, text, font and settings
// blocks and the offset table (compiler/offrec.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/offrec.h"

extern offrec offsets;        // the table of the last compile
extern uint8_t* gscrn;        // decoded font picture X while the cells are cut
extern uint8_t* scrollsprite; // decoded font picture Y, when the project names one
constexpr size_t pictbuffersize = 64050;

enum compilefail {
    compile_ok,
    compile_cantopen,     // an input file can't be opened (QZ.EXE included)
    compile_badstub,      // QZ.EXE is not a DOS program an intro can begin with
    compile_cantcreate,   // the output can't be created
    compile_isinput,      // the output would replace one of the compile's input files
    compile_cantwrite,    // writing or finishing the output failed
    compile_texttoolong,  // more than 65535 text bytes kept
    compile_toolarge,     // a block would start at or beyond 4 GiB, past what the table addresses
    compile_nomemory,     // a picture buffer can't be allocated
};

struct compileresult {
    compilefail fail;
    std::string file;  // the file that failed
    std::string why;   // compile_badstub: what is wrong with it
};

// The player stub that the compile copies: QZ.EXE of the current directory
// when there is one, else the one installed with the program (or beside it,
// in a build tree, host_installedfile); nullptr when
// neither can be opened. where (when given) gets the path, empty for none.
FILE* openstub(std::string* where = nullptr);
// Where openstub looked, for a message: "none here, in DIR/ or beside the
// program in DIR/".
std::string stubplaces();

// The compile of qz and misc into the file output in the current directory.
// The output is written beside its target and takes its name only when
// complete: a compile that stops leaves no partial file, and a file of that
// name as it was. A player stub that is not a DOS program, and an output
// that names one of the files the compile reads (QZ.EXE among them), are
// refused before anything is written. Sets offsets;
// misc.fontpal takes font picture X's palette as that picture is read and
// keeps it even when the compile stops after it.
compileresult compileto(const char* output);
// The same compile into a new file at a path of the host's, outside the
// project's directory (the editor's F5 writes its temporary intro so); name
// stands for it in the messages. A compile that stops leaves nothing there.
compileresult compileinto(const std::string& path, const char* name);

// One line for a person: what failed and with which file, its name's control
// characters escaped.
std::string compilemessage(const compileresult& r);

// How the editor shows a compile's end: a repaint of the editor, or the
// stop's message at the top-left corner (the end of the program when memory
// ran out).
void compileshow(const compileresult& r);

// The interactive command of the editor (F9, Alt-C): asks for the base name
// on the file list of "*.exe", compiles, repaints the editor; a stop leaves
// its message at the top-left corner.
void compileintro();

// Where the picture buffers come from; tests make it fail.
extern void* (*compilealloc)(size_t);
