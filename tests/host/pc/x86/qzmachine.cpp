// qzmachine: one DOS program of the player tests' batch lines, run on the
// built-in machine in the current directory (drive C:), without a display.
//
//   qzmachine [--screen FILE] [--key WORD]... [--nocard] [--blaster VALUE]
//             [--nul] [--wav FILE] [--quiet SECONDS] [--limit SECONDS]
//             PROGRAM [TAIL]
//
// TAIL is the program's command tail as the batch line has it. The files
// the program writes land in the directory as they would under DOS.
// --screen writes TRUN.COM's record of the run; --key puts a BIOS key word
// (hexadecimal) in the keyboard buffer before the program starts; --nocard
// takes the Sound Blaster out of its slot; --blaster sets the BLASTER
// variable (empty: none) instead of the card's; --nul sends standard output
// to NUL; --wav writes the line out of the whole run, then --quiet seconds of
// silence (TRUN's wait after the program); --limit ends the run at that
// virtual time (default 600 s); every run ends after 60 s of real time.
//
// Status: 0 when the program ended by itself (its exit code is in the
// record), 124 at the time limit, 1 with a message on standard error when it
// could not be run, asked for what the machine does not provide, faulted or
// ran out of real time, 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "play/play.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qzmachine [--screen FILE] [--key WORD]... [--nocard] [--blaster VALUE] [--nul]\n"
                         "                 [--wav FILE] [--quiet SECONDS] [--limit SECONDS] PROGRAM [TAIL]\n");
    return 2;
}

bool seconds(const char* s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s, &end);
    return *s && !*end && v >= 0 && v <= 3600;
}

}  // namespace

int main(int argc, char** argv)
{
    machineopts m;
    std::string screen, wav;
    std::vector<uint16_t> keys;
    double quiet = 0, limit = 600;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--screen" && more)
            screen = argv[++i];
        else if (a == "--key" && more) {
            char* end = nullptr;
            unsigned long k = std::strtoul(argv[++i], &end, 16);
            if (*end || k > 0xFFFF)
                return usage();
            keys.push_back((uint16_t)k);
        } else if (a == "--nocard")
            m.sound = false;
        else if (a == "--blaster" && more) {
            m.blaster = argv[++i];
            if (m.blaster->size() > 64)
                return usage();
        } else if (a == "--nul")
            m.stdout_nul = true;
        else if (a == "--wav" && more)
            wav = argv[++i];
        else if (a == "--quiet" && more) {
            if (!seconds(argv[++i], quiet))
                return usage();
        } else if (a == "--limit" && more) {
            if (!seconds(argv[++i], limit))
                return usage();
        } else
            return usage();
    }
    if (i >= argc || argc - i > 2)
        return usage();
    m.program = argv[i];
    if (i + 1 < argc)
        m.tail = argv[i + 1];
    m.limit_ns = (uint64_t)(limit * 1e9);
    m.timeout_ms = 60000;  // as qz play's
    std::vector<int16_t> samples;
    if (!wav.empty())
        m.sound_out = [&](const std::vector<int16_t>& s) { samples.insert(samples.end(), s.begin(), s.end()); };

    pc_poweron(false, false);
    for (uint16_t k : keys)
        pc.keys.push_back(k);
    machineresult r = machine_run(m);

    if (r.end == machine_cantload || r.end == machine_unprovided || r.end == machine_fault || r.end == machine_overtime) {
        std::fprintf(stderr, "qzmachine: %s %s\n", m.program.c_str(), r.message.c_str());
        return 1;
    }
    if (!wav.empty()) {
        samples.resize(samples.size() + (size_t)(quiet * lineout_rate + 0.5), 0);
        if (!play_writewav(wav, samples, lineout_rate)) {
            std::fprintf(stderr, "qzmachine: can't write %s: %s\n", wav.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (r.end == machine_timeout) {
        std::fprintf(stderr, "qzmachine: %s ran until the time limit\n", m.program.c_str());
        return 124;
    }
    if (!screen.empty()) {
        std::vector<uint8_t> s = play_screenrecord(r);
        FILE* f = std::fopen(screen.c_str(), "wb");
        bool ok = f && std::fwrite(s.data(), 1, s.size(), f) == s.size();
        if (f)
            ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "qzmachine: can't write %s\n", screen.c_str());
            return 1;
        }
    }
    return 0;
}
