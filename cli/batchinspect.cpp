/*
 * Takes exactly one argument and hands it unchanged to introinspect, whose result becomes the exit
 * status.
 */
#include "cli/batch.h"

#include "compiler/introcheck.h"

int batchinspect(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc != 1) {
        std::fprintf(err, "Usage: qz inspect FILE.EXE\n");
        return 2;
    }
    return introinspect(argv[0], out, err);
}
