// The compile and the table check for build scripts: qz compile, qz inspect.
#pragma once
#include <cstdio>

// qz compile PROJECT[.QZ] [OUTPUT[.EXE]]: load the project file, compile it
// in the current directory. The output defaults to the project's base name
// with ".EXE". Exit status 0 on success; otherwise a message on err naming
// the file that failed.
int batchcompile(int argc, char** argv, FILE* out, FILE* err);

// qz inspect FILE.EXE: the offset table and the size of every block.
int batchinspect(int argc, char** argv, FILE* out, FILE* err);
