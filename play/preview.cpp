#include "play/preview.h"

#include <cstring>
#include <string>

#include "compiler/compile.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "host/pc/x86/machine.h"
#include "host/system.h"
#include "play/play.h"
#include "shell/screen.h"

void previewintro()
{
    std::string dir = host_tempdir();
    if (dir.empty()) {
        scrnprint("Can't write file!", 0, 0, 0x0F);
        return;
    }
    compileresult c = compileinto(dir + "/PREVIEW.EXE", "PREVIEW.EXE");
    if (c.fail != compile_ok) {
        host_removetree(dir);
        compileshow(c);
        return;
    }
    if (!pc.fe || !pc.fe->graphics_begin()) {
        host_removetree(dir);
        scrnprint("Graphics mode is not available.", 0, 0, 0x0F);
        return;
    }
    // the screen as it is, for afterwards
    static pcstate before;
    std::memcpy(before.color, pc.color, sizeof pc.color);
    std::memcpy(before.mono, pc.mono, sizeof pc.mono);
    std::memcpy(before.vga, pc.vga, sizeof pc.vga);
    std::memcpy(before.bda, pc.bda, sizeof pc.bda);
    int curx = pc.curx, cury = pc.cury;
    uint8_t dac[768];
    std::memcpy(dac, vgadac, sizeof dac);
    vgadacstate dacregs = vgaregs;

    machineopts m;
    m.program = "PREVIEW.EXE";
    m.programpath = dir + "/PREVIEW.EXE";
    m.realtime = true;
    m.escstops = true;
    machineresult r = machine_run(m);
    pc.fe->graphics_end();
    host_removetree(dir);

    std::memcpy(pc.color, before.color, sizeof pc.color);
    std::memcpy(pc.mono, before.mono, sizeof pc.mono);
    std::memcpy(pc.vga, before.vga, sizeof pc.vga);
    std::memcpy(pc.bda, before.bda, sizeof pc.bda);
    pc.curx = curx;
    pc.cury = cury;
    std::memcpy(vgadac, dac, sizeof dac);
    vgaregs = dacregs;
    pc.keys.clear();
    std::string msg = r.end == machine_exited && r.exitcode ? play_lastline(r.console)
                      : r.end == machine_unprovided || r.end == machine_cantload ? r.message
                                                                                  : "";
    if (!msg.empty())
        scrnprint(msg.substr(0, 80).c_str(), 0, 0, 0x0F);
    host_wait(0);
}
