/*
 * Runs an intro either in DOSBox or on the built-in machine. The option loop gathers the settings,
 * then the combinations that can't go together are refused, and only then is the intro looked up,
 * opened and checked for a valid table. Both ways of running share that check, so neither starts
 * on a file that introread rejects. Status 2 stands for bad arguments or no usable name, 1 for a
 * file that can't be opened, named to DOSBox or read as an intro; past that the player's own
 * result is returned.
 */
#include "cli/batch.h"

#include <cerrno>
#include <cstdlib>

#include "cli/names.h"
#include "compiler/introcheck.h"
#include "play/dosbox.h"
#include "play/play.h"
#include "shell/printable.h"

namespace {

// A whole number from lo to hi, or false.
bool number(const char* s, long lo, long hi, long& v)
{
    char* endp = nullptr;
    errno = 0;
    v = std::strtol(s, &endp, 10);
    // The empty string, trailing characters and a value too big for long are all refused; errno is
    // cleared first because strtol sets it on overflow but never resets it. v is written even when
    // the result is false.
    return *s && !*endp && errno == 0 && v >= lo && v <= hi;
}

// Seconds, more than 0 and at most hi, or false.
bool seconds(const char* s, double hi, double& v)
{
    char* endp = nullptr;
    v = std::strtod(s, &endp);
    // A NaN fails both comparisons and infinity fails the upper one, though strtod reads both.
    return *s && !*endp && v > 0 && v <= hi;
}

// A video's size: 4:3, the height a whole multiple of the 200 rows or of
// the window's 240 (the default 960x720).
bool videosize(int w, int h)
{
    // 960x720 passes: 720 is 3 * 240, and 960 * 3 = 720 * 4 = 2880. 400 is a multiple of 200 but
    // has no whole width at 4:3, so no w goes with it.
    return h >= 200 && h <= 2400 && (h % 200 == 0 || h % 240 == 0) && w * 3 == h * 4;
}

}  // namespace

int batchplay(int argc, char** argv, FILE* out, FILE* err, playwindow openwindow)
{
    (void)out;
    const char* usage =
        "Usage: qz play [--dosbox | [--shot N FILE.png] [--dump N FILE] [--wav SECONDS FILE.wav]\n"
        "               [--key N] [--screen FILE] [--timeout SECONDS]] [INTRO[.EXE]]\n"
        "       qz play --video SECONDS FILE.mp4|.webm|.mkv|.gif [--size WxH] [--key N] [INTRO[.EXE]]\n";
    playopts o;
    bool dosbox = false, sized = false;
    const char* name = nullptr;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        long n = 0;
        // True when k more arguments follow i. Without them the option matches no branch and,
        // starting with a dash, ends in the usage message.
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
            if (!seconds(argv[i + 1], 3600, o.wavseconds)) {
                std::fprintf(err, "qz: --wav %s: give seconds, more than 0 and at most 3600\n",
                             printable(argv[i + 1]).c_str());
                return 2;
            }
            o.wavfile = argv[i + 2];
            i += 2;
        } else if (a == "--video" && takes(2)) {
            if (!seconds(argv[i + 1], 900, o.videoseconds)) {
                std::fprintf(err, "qz: --video %s: give seconds, more than 0 and at most 900\n",
                             printable(argv[i + 1]).c_str());
                return 2;
            }
            o.videofile = argv[i + 2];
            i += 2;
        } else if (a == "--size" && takes(1)) {
            int w = 0, h = 0;
            char end = 0;
            // The extra %c catches trailing text: 960x720 converts two items, 960x720p three.
            if (std::sscanf(argv[i + 1], "%dx%d%c", &w, &h, &end) != 2 || !videosize(w, h)) {
                std::fprintf(err,
                             "qz: --size %s: give WxH at 4:3 (W = 4H / 3) with H a multiple of 200 or 240, "
                             "from 200 to 2400\n",
                             printable(argv[i + 1]).c_str());
                return 2;
            }
            o.videow = w;
            o.videoh = h;
            sized = true;
            ++i;
        } else if (a == "--key" && takes(1)) {
            if (!number(argv[i + 1], 1, 65535, n)) {
                std::fprintf(err, "qz: --key %s: a frame is 1 to 65535\n", printable(argv[i + 1]).c_str());
                return 2;
            }
            o.key = (int)n;
            ++i;
        } else if (a == "--timeout" && takes(1)) {
            if (!number(argv[i + 1], 1, 86400, n)) {
                std::fprintf(err, "qz: --timeout %s: give whole seconds, 1 to 86400\n", printable(argv[i + 1]).c_str());
                return 2;
            }
            o.timeout = (int)n;
            ++i;
        } else if (a == "--screen" && takes(1)) {
            o.screenfile = argv[++i];
        } else if (!a.empty() && a[0] != '-' && !name) {
            // A second name fails the !name test and gets the usage message.
            name = argv[i];
        } else {
            std::fprintf(err, "%s", usage);
            return 2;
        }
    }
    if (!o.videofile.empty() && (!o.frames.empty() || !o.wavfile.empty() || !o.screenfile.empty() || dosbox)) {
        std::fprintf(err, "qz: --video makes a run of its own: give --shot, --dump, --wav, --screen and --dosbox "
                          "to another\n");
        return 2;
    }
    if (sized && o.videofile.empty()) {
        std::fprintf(err, "qz: --size is the size of --video's pictures\n");
        return 2;
    }
    // Zero stands for not given in key and timeout, as the accepted values start at 1.
    if (dosbox && (o.headless() || o.key || o.timeout)) {
        std::fprintf(err, "qz: --shot, --dump, --wav, --key, --screen and --timeout run on the built-in machine, not with --dosbox\n");
        return 2;
    }
    std::string intro = intronamed(name, err);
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
    // f is tested first so that introread isn't handed a null file; why then stays empty and the
    // message below falls back to its own words.
    bool ok = f && introread(f, l, why);
    if (f)
        std::fclose(f);
    if (!ok) {
        std::fprintf(err, "qz: %s is no intro: %s\n", printable(file).c_str(),
                     why.empty() ? "it can't be read" : why.c_str());
        return 1;
    }
    // DOSBox gets file, the resolved name that dosboxplain has tested; the built-in machine gets
    // intro, the name from intronamed.
    if (dosbox)
        return playdosbox(upcase(file), err);
    o.intro = upcase(intro);
    return playmachine(o, openwindow, err);
}
