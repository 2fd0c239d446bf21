// The commands for build scripts and the shell: qz compile, qz inspect,
// qz check, qz play, qz ansi. Each takes its arguments after the command
// word and writes to out and err; the result is the exit status.
#pragma once
#include <cstdio>
#include <string>

#include "play/play.h"

// qz compile PROJECT[.QZ] [OUTPUT[.EXE]]: load the project file, compile it
// in the current directory. The output defaults to the project's base name
// with ".EXE". The check's warnings go to err first. Exit status 0 on
// success; otherwise a message on err naming the file that failed.
int batchcompile(int argc, char** argv, FILE* out, FILE* err);

// qz inspect FILE.EXE: the offset table and the size of every block.
int batchinspect(int argc, char** argv, FILE* out, FILE* err);

// qz check [PROJECT[.QZ]]: every input of the project, one line on err for
// each problem. Status 1 when the compile would stop, else 0.
int batchcheck(int argc, char** argv, FILE* out, FILE* err);

// qz play [options] [INTRO[.EXE]]: the intro on the built-in machine, in a
// window (opened through openwindow) or without one for the outputs of
// --shot, --dump, --wav and --screen; with --dosbox in DOSBox (its status).
int batchplay(int argc, char** argv, FILE* out, FILE* err, playwindow openwindow);

// qz export --html OUT.html [INTRO[.EXE]]: the intro, its module and the
// machine built for the web in one HTML page. Status 2 when this qz has no
// such machine or the arguments are wrong, 1 when a file can't be read or
// written.
int batchexport(int argc, char** argv, FILE* out, FILE* err);

// qz ansi FILE [OUT[.BIN]]: ANSI art or plain text to an ANSI screen block.
int batchansi(int argc, char** argv, FILE* out, FILE* err);

// A name typed for a file of the current directory, as the editor's fields
// make them: no directory, a base name of 1 to 8 characters, an extension of
// at most 3; ext is added when it has none. Empty, with a message on err,
// when the name can't be one.
std::string batchname(const char* arg, const char* ext, FILE* err);

// qz text IN OUT[.TXT]: a UTF-8 (or code page 437) text, from any host path,
// into the intro's text in code page 437; the changes it made on out.
int batchtext(int argc, char** argv, FILE* out, FILE* err);

// qz font --grid PICTURE W H [--origin X,Y] [--columns N]: the coordinate
// file (PICTURE's base name, .CRD) of a font drawn on a grid.
int batchfont(int argc, char** argv, FILE* out, FILE* err);

// qz picture IN OUT[.PCX] [--fill|--fit|--stretch] [--colors N]
// [--no-dither]: a PNG, JPEG, GIF, BMP or PCX picture from any host path as
// the intro's 320x200 picture of at most N colours.
int batchpicture(int argc, char** argv, FILE* out, FILE* err);
