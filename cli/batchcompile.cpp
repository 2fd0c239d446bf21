/*
 * Loads a project, prints the check's warnings and compiles to an output settled beforehand;
 * loading comes first because checkintro and compileto are handed no project.
 */
#include "cli/batch.h"

#include "check/check.h"
#include "cli/names.h"
#include "compiler/compile.h"
#include "graphics/pcx.h"
#include "shell/printable.h"

int batchcompile(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 1 || argc > 2) {
        std::fprintf(err, "Usage: qz compile PROJECT[.QZ] [OUTPUT[.EXE]]\n");
        return 2;
    }
    dos_dirindex names;  // the names, the check and the compile resolve from one reading
    pcx_decodecache pictures;  // and the pictures they both read are decoded once
    std::string project = batchname(argv[0], ".QZ", err);
    if (project.empty())
        return 2;
    std::string output = batchname(argc == 2 ? argv[1] : namebase(project).c_str(), ".EXE", err);
    if (output.empty())
        return 2;
    output = upcase(output);
    // Reached when the project was typed with the output's extension: DEMO.EXE alone gives the
    // output DEMO.EXE, which the compile would write over its own project.
    if (dos_samefile(output.c_str(), project.c_str())) {
        std::fprintf(err, "qz: %s is the project file: give another output name\n", printable(output).c_str());
        return 1;
    }
    if (!loadproject(project, err))
        return 1;
    printcheck(checkintro(), err, true);

    // Runs whatever the check found, since its errors were neither printed nor counted.
    compileresult r = compileto(output.c_str());
    if (r.fail != compile_ok) {
        std::fprintf(err, "qz: %s\n", compilemessage(r).c_str());
        return 1;
    }
    std::fprintf(out, "qz: %s\n", compilemessage(r).c_str());
    return 0;
}
