// qz inspect: an intro's offset table and the size of every block.
#include "cli/batch.h"

#include <string>

#include "compiler/introcheck.h"
#include "host/pc/dos.h"

int batchinspect(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc != 1) {
        std::fprintf(err, "Usage: qz inspect FILE.EXE\n");
        return 2;
    }
    // A name of the current directory without an extension is an intro's
    // base name, as for the other commands.
    std::string path = argv[0];
    if (path.find_first_of("/.") == std::string::npos) {
        std::string name = path + ".EXE";
        std::string file = dos_resolve(name.c_str());
        path = file.empty() ? name : file;
    }
    return introinspect(path.c_str(), out, err);
}
