// The program: with no arguments the system exactly as DOS ran it, in the
// current directory, on the terminal it was started in; with a project's
// name, the same with that project loaded; and the commands for the shell.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/batch.h"
#include "host/pc/frontend.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "shell/menu.h"

#ifndef QZ_VERSION
// Stands in when the build defines no version. A definition from the build must be a quoted
// string, since it is printed with %s.
#define QZ_VERSION "0"
#endif

// The caller picks the stream: asked-for help goes to stdout with status 0, help after a wrong
// argument to stderr with status 2.
static void usage(FILE* out)
{
    // The adjacent literals join into one string, which is also the format, so a percent sign
    // added to the text must be doubled. The text is kept by hand: a new command or option in main
    // needs its line here too.
    std::fprintf(out,
                 "Usage: qz [--mono] [--window] [PROJECT[.QZ]]\n"
                 "       qz compile PROJECT[.QZ] [OUTPUT[.EXE]]\n"
                 "       qz check [PROJECT[.QZ]]\n"
                 "       qz play [--dosbox] [INTRO[.EXE]]\n"
                 "       qz play [--shot N FILE.png] [--dump N FILE] [--wav SECONDS FILE.wav]\n"
                 "               [--key N] [--screen FILE] [--timeout SECONDS] [INTRO[.EXE]]\n"
                 "       qz play --video SECONDS FILE [--size WxH] [--key N] [INTRO[.EXE]]\n"
                 "       qz export --html OUT.html [INTRO[.EXE]]\n"
                 "       qz ansi FILE [OUT[.BIN]]\n"
                 "       qz picture IN OUT[.PCX] [--fill|--fit|--stretch] [--colors N] [--no-dither]\n"
                 "       qz text IN OUT[.TXT]\n"
                 "       qz font FILE SIZE NAME [--gradient TOP,BOTTOM] [--outline] [--shadow]\n"
                 "       qz font --grid PICTURE[.PCX] W H [--origin X,Y] [--columns N]\n"
                 "       qz inspect FILE.EXE\n"
                 "       qz --help | --version\n"
                 "\n"
                 "An authoring tool for DOS intro executables. Without arguments it edits\n"
                 "the intro project in the current directory on this terminal; with a\n"
                 "project file's name it starts in the project editor with that project;\n"
                 "there F5 plays the project in a window and F9 compiles it.\n"
                 "\n"
                 "  --mono      start in monochrome (video mode 7)\n"
                 "  --window    run in a window instead of the terminal\n"
                 "  --help      show this help and exit\n"
                 "  --version   show the version and exit\n"
                 "\n"
                 "  compile     compile a project file into an intro executable, in the\n"
                 "              current directory, as the editor's compile command does\n"
                 "  check       check every input of a project as the compile and the\n"
                 "              player will take it (status 1 when the compile would stop)\n"
                 "  play        run an intro on qz's own PC in a window, with its sound\n"
                 "              (Esc ends it); --dosbox runs it in DOSBox; without a display:\n"
                 "    --shot N FILE.png      frame N (1 to 65535) as a 320x200 PNG\n"
                 "    --dump N FILE          frame N as the player's test dump\n"
                 "    --wav SECONDS FILE.wav the sound of the first seconds\n"
                 "    --key N                a key after frame N\n"
                 "    --screen FILE          the text screen the intro leaves, and its end\n"
                 "    --timeout SECONDS      end the run after that much real time (default 60)\n"
                 "    --video SECONDS FILE   the first seconds as a video, 70 frames a second\n"
                 "                           with the sound: .mp4 (H.264, AAC; for video sites),\n"
                 "                           .webm (VP9, Opus), .mkv (lossless), .gif (no sound)\n"
                 "    --size WxH             the video's size at 4:3 (default 960x720)\n"
                 "  export      --html: the intro as one web page that plays it in a browser,\n"
                 "              offline, with its sound (OUT.html#frame=N shows frame N)\n"
                 "  ansi        turn ANSI art or a text file into an ANSI screen (.BIN)\n"
                 "  picture     turn a PNG, JPEG, GIF, BMP or PCX picture into a 320x200\n"
                 "              picture of at most N colours (default 239), dithered; --fill\n"
                 "              crops to the 4:3 screen, --fit adds black, --stretch takes all\n"
                 "  text        turn a UTF-8 or code page 437 text into the intro's text\n"
                 "              (.TXT): code page 437, line ends a space; lists what changed\n"
                 "  font        draw a TrueType, OpenType, PCF, BDF or PSF font at SIZE pixels\n"
                 "              into NAME.PCX (and NAMEY.PCX) with NAME.CRD, in the colours\n"
                 "              241-255; --grid: the coordinate file (.CRD) of a font drawn\n"
                 "              on a grid of W x H cells, characters 32 to 126 row by row\n"
                 "  inspect     print the offset table of an intro executable and the\n"
                 "              size of every block\n"
                 "\n"
                 "Names are DOS file names of the current directory: a base name of at most\n"
                 "8 characters; the extension shown is added when none is given.\n");
}

// Tries the first argument as a command word, then reads the rest as options for the interactive
// system. A command returns its own status; otherwise 0 is a normal end, 1 means that the project
// or the screen could not be opened, and 2 a wrong argument.
int main(int argc, char** argv)
{
    // Command words count only in first place and in this exact spelling: in "qz --mono compile"
    // the word reaches the loop below and is taken as a project name. Each command gets the
    // arguments after its word, so "qz compile DEMO OUT" passes a count of 2 and a list that
    // starts at DEMO.
    if (argc >= 2 && std::strcmp(argv[1], "compile") == 0)
        return batchcompile(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0)
        return batchinspect(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0)
        return batchcheck(argc - 2, argv + 2, stdout, stderr);
    // window_open goes along as a function, not as an open window: nothing is opened here.
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0)
        return batchplay(argc - 2, argv + 2, stdout, stderr, window_open);
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0)
        return batchexport(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "ansi") == 0)
        return batchansi(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "picture") == 0)
        return batchpicture(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0)
        return batchtext(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "font") == 0)
        return batchfont(argc - 2, argv + 2, stdout, stderr);

    bool mono = false, window = false;
    // Empty also means that no project was named; the tests below and the flag for dosmain rely on
    // it.
    std::string project;
    // Arguments act in order and the first one that ends the program wins: "--mono --help" prints
    // the help, while an unknown option before --help stops with status 2.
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
        else if (!a.empty() && a[0] != '-' && project.empty()) {
            // An empty result means that the name was refused. batchname has stderr to report on,
            // so no usage text is added here.
            project = batchname(argv[i], ".QZ", stderr);
            if (project.empty())
                return 2;
        } else {
            // A second project name lands here as well, because project is already filled: "qz A
            // B" complains about B. So does an empty argument.
            std::fprintf(stderr, "qz: unknown argument '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // The project is read before the terminal is taken: a file that can't be
    // opened leaves it untouched.
    if (!project.empty()) {
        // The defaults must be in place before the load, because projload keeps the bytes in
        // memory that a short file doesn't reach. Without this call they would be the zeros of
        // program start, with scrlend 0 instead of 319. dosmain skips its own reset when a project
        // is loaded.
        resetintro();
        if (!projload(project.c_str())) {
            std::fprintf(stderr, "qz: can't open %s\n", project.c_str());
            return 1;
        }
    }

    // Handlers run in the reverse order of their registration, so this call must stay above the
    // opening of the frontend.
    std::atexit(host_exitmessage);  // before the frontend's handler, so it runs after it
    // A valid string from the start, so that the error message below can print it even when the
    // opener sets no reason.
    const char* why = "";
    // Both openers give the same frontend type, so nothing after this line depends on which one
    // was chosen.
    frontend* fe = window ? window_open(&why) : terminal_open(&why, window_graphics_open);
    if (!fe) {
        std::fprintf(stderr, "qz: %s\n", why);
        return 1;
    }
    // The machine must be on before dosmain, which reads the video mode from the BIOS data area to
    // choose its text buffer; with mono that is mode 7.
    pc_poweron(mono, true);
    // Attaching leaves the frontend in main's hands: it is deleted below, after its last use.
    host_attach(fe);
    dosmain(!project.empty());
    // dosmain clears the screen as it ends; this call comes after that and before the frontend
    // goes.
    fe->present();
    delete fe;
    return 0;
}
