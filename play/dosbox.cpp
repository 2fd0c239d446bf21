#include "play/dosbox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/system.h"

bool dosboxplain(const std::string& s, const char* marks)
{
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr(marks, c)))
            return false;
    return !s.empty();
}

std::string dosboxconf(const std::string& mountpath, const std::string& program)
{
    // cycles: every frame the player's bench measures keeps up from 3000 a
    // millisecond; 10000 leaves ample room and costs a modern PC little.
    // priority: DOSBox's default raises its own, and as root qz's with it.
    return "[sdl]\n"
           "fullscreen=false\n"
           "priority=normal,normal\n"
           "autolock=false\n"
           "waitonerror=false\n"
           "[dosbox]\n"
           "machine=svga_s3\n"
           "memsize=16\n"
           "[render]\n"
           "aspect=true\n"
           "scaler=normal2x\n"
           "[cpu]\n"
           "core=normal\n"
           "cputype=auto\n"
           "cycles=fixed 10000\n"
           "[mixer]\n"
           "nosound=false\n"
           "rate=44100\n"
           "[sblaster]\n"
           "sbtype=sb16\n"
           "sbbase=220\n"
           "irq=7\n"
           "dma=1\n"
           "hdma=5\n"
           "oplmode=auto\n"
           "[midi]\n"
           "mpu401=none\n"
           "mididevice=none\n"
           "[dos]\n"
           "keyboardlayout=none\n"
           "[autoexec]\n"
           "@echo off\n"
           "mount c \"" + mountpath + "\" -q\n"
           "c:\n" +
           program + "\n"
           "exit\n";
}

int playdosbox(const std::string& intro, FILE* err)
{
    std::string dosbox = host_which("dosbox");
    if (dosbox.empty()) {
        std::fprintf(err, "qz: DOSBox is not installed: install the Debian package dosbox (apt-get install dosbox)\n");
        return 1;
    }
    // The configuration names only paths of our own: the intro's directory
    // is reached through a link in a fresh directory.
    std::string tmp = host_tempdir();
    if (tmp.empty() || !dosboxplain(tmp, "/._-")) {
        std::fprintf(err, "qz: can't make a directory for DOSBox's configuration in TMPDIR or /tmp\n");
        host_removetree(tmp);
        return 1;
    }
    std::string drive = tmp + "/c", conf = tmp + "/dosbox.conf";
    bool ok = host_linkcwd(drive);
    FILE* f = ok ? std::fopen(conf.c_str(), "w") : nullptr;
    if (f) {
        std::string text = dosboxconf(drive, intro);
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        ok = std::fclose(f) == 0 && ok;
    }
    if (!f || !ok) {
        std::fprintf(err, "qz: can't write DOSBox's configuration in %s\n", tmp.c_str());
        host_removetree(tmp);
        return 1;
    }
    std::string why;
    int endsig = 0;
    int status = host_run({dosbox, "-conf", conf}, why, &endsig);
    host_removetree(tmp);
    host_endby(endsig);  // asked to end while DOSBox ran: now that it and its files are gone
    if (status < 0) {
        std::fprintf(err, "qz: can't start %s: %s\n", dosbox.c_str(), why.c_str());
        return 1;
    }
    return status;
}
