/*
 * Carries the compile, inspect, check, play and ansi commands from their arguments to an exit
 * status. Names go through batchname or onlyfile, which return an empty string after printing why.
 * Compile and check then load the project into state shared with checkintro and compileto, which
 * take no project argument, so loading has to come first. Play examines the finished intro before
 * starting it, and ansi renders art into a screen file. Status 2 means wrong arguments or an
 * unusable name, 1 that a file or the work itself failed.
 */
#include "compiler/batch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/ansiart.h"
#include "compiler/check.h"
#include "compiler/compile.h"
#include "compiler/introcheck.h"
#include "compiler/play.h"
#include "host/pc/dos.h"
#include "project/projfile.h"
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

// LOGO.QZ gives LOGO. A dot at position 0 isn't taken as the extension's, and with no later dot
// find returns npos, so substr keeps the whole name.
std::string basename(const std::string& name) { return name.substr(0, name.find('.', 1)); }

// The one file of the current directory that matches mask and passes test;
// empty, with a message, when there is none or more than one.
template <class testfn>
std::string onlyfile(const char* mask, const char* what, testfn test, FILE* err)
{
    std::vector<std::string> found;
    ffblk ff;
    // findfirst and findnext return 0 while there is a match. The loop goes on after the first hit
    // so that the message can list every candidate.
    for (int r = findfirst(mask, &ff, 0); r == 0; r = findnext(&ff))
        if (test(ff.ff_name))
            found.push_back(ff.ff_name);
    if (found.size() == 1)
        return found[0];
    if (found.empty())
        std::fprintf(err, "qz: no %s in this directory: name one\n", what);
    else {
        std::string list;
        for (auto& n : found)
            list += (list.empty() ? "" : ", ") + n;
        std::fprintf(err, "qz: %zu %ss in this directory (%s): name one\n", found.size(), what, list.c_str());
    }
    return "";
}

// The project file: loaded over the start-up values, as a short file in
// the editor's load; size (when given) gets the file's size.
bool loadproject(const std::string& project, FILE* err, long* size = nullptr)
{
    // A file shorter than the full record leaves its missing fields untouched, so the start-up
    // values must be in place before the read.
    resetintro();
    if (!projload(project.c_str(), size)) {
        std::fprintf(err, "qz: can't open %s\n", printable(project).c_str());
        return false;
    }
    return true;
}

bool isintro(const std::string& name)
{
    FILE* f = dos_fopen(name.c_str(), "rb");
    if (!f)
        return false;
    introlayout l;
    std::string why;
    bool ok = introread(f, l, why);
    std::fclose(f);
    return ok;
}

}  // namespace

std::string batchname(const char* arg, const char* ext, FILE* err)
{
    std::string name = arg;
    if (name.find_first_of("/\\:") != std::string::npos || dos_resolve(name.c_str()).empty()) {
        std::fprintf(err, "qz: %s: give a file name of the current directory\n", printable(arg).c_str());
        return "";
    }
    size_t dot = name.find('.', 1);
    std::string base = name.substr(0, dot), x = dot == std::string::npos ? "" : name.substr(dot + 1);
    // Counted without the extension: LOGOTEXT.QZ passes with 8, LOGOTEXTS.QZ fails with 9.
    if (base.size() > 8) {
        std::fprintf(err, "qz: %s: a base name has at most 8 characters, as the editor's fields take them\n",
                     printable(arg).c_str());
        return "";
    }
    // The dot test is for names like A.B.C: the extension is cut at the first dot, so B.C has just
    // 3 characters and would pass the length test.
    if (x.size() > 3 || x.find('.') != std::string::npos) {
        std::fprintf(err, "qz: %s: an extension has at most 3 characters\n", printable(arg).c_str());
        return "";
    }
    // A name with a dot keeps its own extension, so ext is a default, not a requirement: with .QZ,
    // LOGO becomes LOGO.QZ and LOGO.DAT stays.
    return dot == std::string::npos ? name + ext : name;
}

int batchcompile(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 1 || argc > 2) {
        std::fprintf(err, "Usage: qz compile PROJECT[.QZ] [OUTPUT[.EXE]]\n");
        return 2;
    }
    dos_dirindex names;  // the names, the check and the compile resolve from one reading
    std::string project = batchname(argv[0], ".QZ", err);
    if (project.empty())
        return 2;
    // The default goes through batchname too: LOGO.QZ gives LOGO, then LOGO.EXE.
    std::string output = batchname(argc == 2 ? argv[1] : basename(project).c_str(), ".EXE", err);
    if (output.empty())
        return 2;
    output = upper(output);
    // A typed output can carry another extension, even .QZ, so it could name the project;
    // compiling would then write over it.
    if (dos_samefile(output.c_str(), project.c_str())) {
        std::fprintf(err, "qz: %s is the project file: give another output name\n", printable(output).c_str());
        return 1;
    }
    if (!loadproject(project, err))
        return 1;
    // The findings are only printed; whether the command fails from here on rests on compileto.
    printcheck(checkintro(), err, true);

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

int batchcheck(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 1) {
        std::fprintf(err, "Usage: qz check [PROJECT[.QZ]]\n");
        return 2;
    }
    std::string project = argc == 1 ? batchname(argv[0], ".QZ", err)
                                    : onlyfile("*.QZ", "project file", [](const char*) { return true; }, err);
    if (project.empty())
        return 2;
    long n = projsize;
    if (!loadproject(project, err, &n))
        return 1;
    std::vector<checkline> lines;
    // A wrong size is reported ahead of the other findings and also keeps lines from being empty,
    // so the message that all is well isn't printed.
    if (n != projsize)
        lines.push_back({false, project + ": " + std::to_string(n) + " bytes, not 1125: " +
                                    (n < projsize ? "what it lacks keeps the start-up values"
                                                  : "only the first 1125 are read")});
    std::vector<checkline> rest = checkintro();
    lines.insert(lines.end(), rest.begin(), rest.end());
    printcheck(lines, err);
    // Lines that aren't errors are printed but leave the status at 0.
    bool errors = false;
    for (auto& l : lines)
        errors = errors || l.error;
    if (lines.empty())
        std::fprintf(out, "qz: %s: every input is as the compile and the player take it\n", project.c_str());
    return errors ? 1 : 0;
}

namespace {

// A whole number from lo to hi, or false.
bool number(const char* s, long lo, long hi, long& v)
{
    char* endp = nullptr;
    errno = 0;
    v = std::strtol(s, &endp, 10);
    // Trailing text stops endp short of the end, as in 12x, and a number too large for long sets
    // errno; both fail. An empty string needs the *s test, as endp would already be at its end.
    return *s && !*endp && errno == 0 && v >= lo && v <= hi;
}

}  // namespace

int batchplay(int argc, char** argv, FILE* out, FILE* err, playwindow openwindow)
{
    (void)out;
    const char* usage =
        "Usage: qz play [--dosbox | [--shot N FILE.png] [--dump N FILE] [--wav SECONDS FILE.wav]\n"
        "               [--key N] [--screen FILE]] [INTRO[.EXE]]\n";
    playopts o;
    bool dosbox = false;
    const char* name = nullptr;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        long n = 0;
        // Looks ahead from the option at i: with i = 2 and argc = 4, takes(1) holds and takes(2)
        // doesn't. An option short of values drops through to the usage message.
        auto takes = [&](int k) { return i + k < argc; };
        if (a == "--dosbox")
            dosbox = true;
        else if ((a == "--shot" || a == "--dump") && takes(2)) {
            if (!number(argv[i + 1], 1, 65535, n)) {
                std::fprintf(err, "qz: %s %s: a frame is 1 to 65535\n", a.c_str(), printable(argv[i + 1]).c_str());
                return 2;
            }
            o.frames.push_back({(int)n, argv[i + 2], a == "--shot"});
            i += 2;
        } else if (a == "--wav" && takes(2)) {
            char* endp = nullptr;
            double sec = std::strtod(argv[i + 1], &endp);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (!*argv[i + 1] || *endp || !(sec > 0 && sec <= 3600)) {
                std::fprintf(err, "qz: --wav %s: give seconds, more than 0 and at most 3600\n",
                             printable(argv[i + 1]).c_str());
                return 2;
            }
            o.wavseconds = sec;
            o.wavfile = argv[i + 2];
            i += 2;
        } else if (a == "--key" && takes(1)) {
            if (!number(argv[i + 1], 1, 65535, n)) {
                std::fprintf(err, "qz: --key %s: a frame is 1 to 65535\n", printable(argv[i + 1]).c_str());
                return 2;
            }
            o.key = (int)n;
            ++i;
        } else if (a == "--screen" && takes(1)) {
            o.screenfile = argv[++i];
        } else if (!a.empty() && a[0] != '-' && !name) {
            name = argv[i];
        } else {
            std::fprintf(err, "%s", usage);
            return 2;
        }
    }
    // Key 0 means no key was asked for, since the option accepts 1 upwards.
    if (dosbox && (o.headless() || o.key)) {
        std::fprintf(err, "qz: --shot, --dump, --wav, --key and --screen run on the built-in machine, not with --dosbox\n");
        return 2;
    }
    // QZ.EXE is ruled out by name before isintro opens the file, whatever case the directory holds
    // it in.
    std::string intro = name ? batchname(name, ".EXE", err)
                             : onlyfile("*.EXE", "intro",
                                        [](const char* n) { return upper(n) != "QZ.EXE" && isintro(n); }, err);
    if (intro.empty())
        return 2;
    std::string file = dos_resolve(intro.c_str());
    if (dos::access(intro.c_str(), 0) != 0) {
        std::fprintf(err, "qz: can't open %s\n", printable(intro).c_str());
        return 1;
    }
    if (dosbox) {
        // DOSBox's start-up batch runs the name as typed there: letters, digits
        // and a few marks only (no %, which it would expand).
        if (!dosboxplain(file, "._-")) {
            std::fprintf(err, "qz: %s: DOSBox is given names of letters, digits, '_' and '-' only: rename it\n",
                         printable(file).c_str());
            return 1;
        }
    }
    FILE* f = dos_fopen(file.c_str(), "rb");
    introlayout l;
    std::string why;
    bool ok = f && introread(f, l, why);
    if (f)
        std::fclose(f);
    if (!ok) {
        std::fprintf(err, "qz: %s is no intro: %s\n", printable(file).c_str(),
                     why.empty() ? "it can't be read" : why.c_str());
        return 1;
    }
    if (dosbox)
        return playdosbox(upper(file), err);
    o.intro = upper(intro);
    return playmachine(o, openwindow, err);
}

int batchansi(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 1 || argc > 2) {
        std::fprintf(err, "Usage: qz ansi FILE [OUT[.BIN]]\n");
        return 2;
    }
    // The art may come from anywhere; the screen block is a file of the
    // current directory, as the project names it.
    std::string art = argv[0];
    std::string output;
    if (argc == 2)
        output = batchname(argv[1], ".BIN", err);
    else {
        // art/LOGO.ANS gives LOGO as the screen's name, with .BIN added below.
        std::string stem = std::filesystem::path(art).stem().string();
        // Tested ahead of batchname so that the message can show how to give a name as the second
        // argument.
        if (stem.empty() || stem.size() > 8) {
            std::fprintf(err, "qz: %s: give the screen a name of at most 8 characters: qz ansi %s NAME\n",
                         art.c_str(), art.c_str());
            return 2;
        }
        output = batchname(stem.c_str(), ".BIN", err);
    }
    if (output.empty())
        return 2;
    output = upper(output);

    FILE* f = std::fopen(art.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", art.c_str());
        return 1;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    // Has to be asked before fclose, after which f is no longer valid; fread returns 0 for an
    // error just as for the end.
    bool readerr = std::ferror(f);
    std::fclose(f);
    if (readerr) {
        std::fprintf(err, "qz: can't read %s\n", art.c_str());
        return 1;
    }
    // Stands before dos_create, so art that already has the output's name isn't replaced by its
    // own rendering.
    if (dos_isfile(output.c_str(), art.c_str())) {
        std::fprintf(err, "qz: %s is the art itself: give another output name\n", output.c_str());
        return 1;
    }

    uint8_t screen[ansiscreensize];
    // The buffer has one fixed size however many rows the art draws; rows serves only the warning
    // below.
    int rows = ansi_render(data.data(), data.size(), screen);
    dos_newfile nf;
    bool ok = dos_create(nf, output.c_str());
    if (ok && std::fwrite(screen, 1, sizeof screen, nf.f) != sizeof screen) {
        dos_discard(nf);
        ok = false;
    } else if (ok)
        ok = dos_commit(nf);
    if (!ok) {
        std::fprintf(err, "qz: can't write %s\n", output.c_str());
        return 1;
    }
    // Too many rows is only a warning: the file has been written and the status stays 0.
    if (rows > ansirows)
        std::fprintf(err, "qz: %s draws on %d rows: the screen keeps the first 25\n", art.c_str(), rows);
    std::fprintf(out, "qz: wrote %s\n", output.c_str());
    return 0;
}
