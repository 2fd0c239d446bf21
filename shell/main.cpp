// The program: with no arguments the system exactly as DOS ran it, in the
// current directory, on the terminal it was started in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/batch.h"
#include "host/frontend.h"
#include "host/mousedrv.h"
#include "host/pc.h"
#include "host/terminal.h"
#include "host/window.h"
#include "shell/menu.h"

#ifndef QZ_VERSION
#define QZ_VERSION "0"
#endif

static void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: qz [--mono] [--window]\n"
                 "       qz compile PROJECT[.QZ] [OUTPUT[.EXE]]\n"
                 "       qz inspect FILE.EXE\n"
                 "       qz --help | --version\n"
                 "\n"
                 "An authoring tool for DOS intro executables. Without arguments it edits\n"
                 "the intro project in the current directory on this terminal.\n"
                 "\n"
                 "  --mono      start in monochrome (video mode 7)\n"
                 "  --window    run in a window instead of the terminal\n"
                 "  --help      show this help and exit\n"
                 "  --version   show the version and exit\n"
                 "\n"
                 "  compile     compile a project file into an intro executable, in the\n"
                 "              current directory, as the editor's compile command does\n"
                 "  inspect     print the offset table of an intro executable and the\n"
                 "              size of every block\n");
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "compile") == 0)
        return batchcompile(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0)
        return batchinspect(argc - 2, argv + 2, stdout, stderr);

    bool mono = false, window = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("qz %s\n", QZ_VERSION);
            return 0;
        }
        if (a == "--mono")
            mono = true;
        else if (a == "--window")
            window = true;
        else {
            std::fprintf(stderr, "qz: unknown argument '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    std::atexit(host_exitmessage);  // before the frontend's handler, so it runs after it
    const char* why = "";
    frontend* fe = window ? window_open(&why) : terminal_open(&why);
    if (!fe) {
        std::fprintf(stderr, "qz: %s\n", why);
        return 1;
    }
    pc_reset(mono);
    mouse_poweron(true);
    host_attach(fe);
    dosmain();
    fe->present();
    delete fe;
    return 0;
}
