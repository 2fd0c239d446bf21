#include "compiler/batch.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "compiler/compile.h"
#include "compiler/introcheck.h"
#include "host/dos.h"
#include "project/qzrec.h"
#include "shell/printable.h"

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    return s;
}

bool hasext(const std::string& name) { return name.find('.', 1) != std::string::npos; }

}  // namespace

int batchcompile(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 1 || argc > 2) {
        std::fprintf(err, "Usage: qz compile PROJECT[.QZ] [OUTPUT[.EXE]]\n");
        return 2;
    }
    std::string project = argv[0];
    std::string base = project.substr(0, project.find('.', 1));
    if (!hasext(project))
        project += ".QZ";
    if (dos_resolve(project.c_str()).empty()) {
        std::fprintf(err, "qz: %s: give a file name of the current directory\n", printable(project).c_str());
        return 2;
    }
    std::string output = argc == 2 ? argv[1] : base;
    if (!hasext(output))
        output += ".EXE";
    output = upper(output);
    std::error_code ec;
    if (std::filesystem::equivalent(dos_resolve(output.c_str()), dos_resolve(project.c_str()), ec)) {
        std::fprintf(err, "qz: %s is the project file: give another output name\n", printable(output).c_str());
        return 1;
    }

    FILE* f = dos_fopen(project.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", printable(project).c_str());
        return 1;
    }
    // A short project file leaves the start-up values in what it lacks.
    resetintro();
    std::fread(&qz, 1, sizeof qz, f);
    std::fread(&misc, 1, sizeof misc, f);
    std::fclose(f);

    compileresult r = compileto(output.c_str());
    if (r.fail != compile_ok) {
        std::fprintf(err, "qz: %s\n", compilemessage(r).c_str());
        return 1;
    }
    std::fprintf(out, "qz: %s\n", compilemessage(r).c_str());
    return 0;
}

int batchinspect(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc != 1) {
        std::fprintf(err, "Usage: qz inspect FILE.EXE\n");
        return 2;
    }
    return introinspect(argv[0], out, err);
}
