#include "play/preview.h"

#include <cstring>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "host/pc/dos.h"
#include "host/pc/keyboard.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "host/pc/x86/machine.h"
#include "host/system.h"
#include "play/play.h"
#include "shell/screen.h"

namespace {

// The machine runs in a child process, and every call it makes of its
// frontend is a request to the editor, which answers it with its own
// frontend: the child shows its frames and plays its sound through the
// editor's window, takes the editor's keys and goes by the editor's clock.
// Whatever the machine does, it ends only the child.
enum request : uint8_t {
    rq_present = 'P',  // a frame (frameimage) and the line out's samples: answered with present's result
    rq_poll = 'W',     // poll(ms): answered with the keys that came
    rq_now = 'T',      // now_us(): answered with the clock
    rq_end = 'E',      // the run's end (endimage and its message): no answer
};

struct head {
    uint8_t kind;
    uint8_t pad[3];
    uint32_t size;  // the bytes after the head
};
static_assert(sizeof(head) == 8, "a request's head is 8 bytes");

struct frameimage {
    uint8_t mode, curx, cury, pad;
    uint8_t text[4000];
    uint8_t vga[64000];
    uint8_t dac[768];
};
static_assert(sizeof(frameimage) == 4 + 4000 + 64000 + 768, "a frame's image is packed");

struct endimage {
    int32_t end, exitcode;
};
static_assert(sizeof(endimage) == 8, "the end's image is 8 bytes");

bool sendmsg(int fd, uint8_t kind, const void* a, size_t an, const void* b = nullptr, size_t bn = 0)
{
    head h{kind, {}, (uint32_t)(an + bn)};
    return host_send(fd, &h, sizeof h) && (!an || host_send(fd, a, an)) && (!bn || host_send(fd, b, bn));
}

// n bytes exactly, however long they take; false at the end.
bool receiveall(int fd, void* buf, size_t n, int timeout_ms = -1)
{
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        long got = host_receive(fd, p, n, timeout_ms);
        if (got <= 0)
            return false;
        p += got;
        n -= (size_t)got;
    }
    return true;
}

// The child's frontend: each call a request to the editor. With the editor
// gone the child ends.
struct childfront : frontend {
    int fd;
    explicit childfront(int f) : fd(f) {}
    [[noreturn]] static void gone() { std::_Exit(1); }

    template <class T>
    T ask(uint8_t kind, const void* a = nullptr, size_t an = 0, const void* b = nullptr, size_t bn = 0)
    {
        T answer{};
        if (!sendmsg(fd, kind, a, an, b, bn) || !receiveall(fd, &answer, sizeof answer))
            gone();
        return answer;
    }
    bool present() override
    {
        static frameimage f;
        f.mode = biosvideomode();
        f.curx = (uint8_t)pc.curx;
        f.cury = (uint8_t)pc.cury;
        std::memcpy(f.text, activetext(), sizeof f.text);
        std::memcpy(f.vga, pc.vga, sizeof f.vga);
        std::memcpy(f.dac, vgadac, sizeof f.dac);
        std::vector<int16_t> s = lineout_take();
        return ask<uint8_t>(rq_present, &f, sizeof f, s.data(), s.size() * 2) != 0;
    }
    void poll(int timeout_ms) override
    {
        int32_t ms = timeout_ms;
        uint32_t n = ask<uint32_t>(rq_poll, &ms, sizeof ms);
        std::vector<uint16_t> keys(n);
        if (n && !receiveall(fd, keys.data(), n * 2))
            gone();
        for (uint16_t k : keys)
            host_pushkey(k);
    }
    uint64_t now_us() override { return ask<uint64_t>(rq_now); }
    bool graphics_begin() override { return true; }
    void graphics_end() override {}
};

int runchild(int fd, const machineopts& m)
{
    childfront fe(fd);
    host_attach(&fe);
    machineresult r = machine_run(m);
    std::string msg = r.end == machine_exited && r.exitcode ? play_lastline(r.console)
                      : r.end == machine_unprovided || r.end == machine_cantload || r.end == machine_fault
                          ? r.message
                          : "";
    endimage e{(int32_t)r.end, r.exitcode};
    std::string out(reinterpret_cast<const char*>(&e), sizeof e);
    out += msg;
    return sendmsg(fd, rq_end, out.data(), out.size()) ? 0 : 1;
}

// The editor's side: the child's requests answered until it ends; what it
// said of its end, or empty.
struct relayresult {
    bool ended = false;  // the child told its end
    std::string message;
    bool stuck = false;  // it stopped answering after an Esc and was killed
};

void showframe(const frameimage& f)
{
    biosvideomode() = f.mode;
    pc.curx = f.curx;
    pc.cury = f.cury;
    std::memcpy(activetext(), f.text, sizeof f.text);
    std::memcpy(pc.vga, f.vga, sizeof f.vga);
    std::memcpy(vgadac, f.dac, sizeof f.dac);
}

relayresult relay(int fd)
{
    relayresult out;
    static frameimage f;
    std::vector<uint16_t> held;  // keys taken while the child was quiet
    uint64_t quiet_ms = 0;
    for (;;) {
        head h;
        long got = host_receive(fd, &h, 1, 100);
        if (got == 0)
            return out;
        if (got < 0) {
            // A child quiet for long is not waiting for us: the editor's
            // own keys are looked at, and an Esc then ends the child.
            if ((quiet_ms += 100) < 2000)
                continue;
            quiet_ms = 0;
            pc.fe->poll(0);
            for (uint16_t k : pc.keys) {
                if (k == key_esc) {
                    out.stuck = true;
                    return out;
                }
                held.push_back(k);
            }
            pc.keys.clear();
            continue;
        }
        quiet_ms = 0;
        if (!receiveall(fd, reinterpret_cast<char*>(&h) + 1, sizeof h - 1, 5000))
            return out;
        std::vector<char> body(h.size);
        if (h.size > sizeof(frameimage) + (1u << 24) || !receiveall(fd, body.data(), body.size(), 5000))
            return out;
        switch (h.kind) {
        case rq_present: {
            if (body.size() < sizeof f)
                return out;
            std::memcpy(&f, body.data(), sizeof f);
            showframe(f);
            const size_t n = (body.size() - sizeof f) / 2;
            const int16_t* s = reinterpret_cast<const int16_t*>(body.data() + sizeof f);
            lineout.samples.insert(lineout.samples.end(), s, s + n);
            if (lineout.samples.size() > 4 * lineout_rate)  // a frontend that takes none
                lineout.samples.erase(lineout.samples.begin(), lineout.samples.end() - 4 * lineout_rate);
            uint8_t shown = pc.fe->present() ? 1 : 0;
            if (!host_send(fd, &shown, 1))
                return out;
            break;
        }
        case rq_poll: {
            int32_t ms = 0;
            std::memcpy(&ms, body.data(), std::min(body.size(), sizeof ms));
            if (held.empty())
                pc.fe->poll(ms);
            std::vector<uint16_t> keys = held;
            keys.insert(keys.end(), pc.keys.begin(), pc.keys.end());
            pc.keys.clear();
            held.clear();
            uint32_t n = (uint32_t)keys.size();
            if (!host_send(fd, &n, sizeof n) || (n && !host_send(fd, keys.data(), n * 2)))
                return out;
            break;
        }
        case rq_now: {
            uint64_t now = pc.fe->now_us();
            if (!host_send(fd, &now, sizeof now))
                return out;
            break;
        }
        case rq_end:
            if (body.size() >= sizeof(endimage)) {
                out.ended = true;
                out.message.assign(body.data() + sizeof(endimage), body.size() - sizeof(endimage));
            }
            return out;
        default: return out;
        }
    }
}

}  // namespace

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
    hostchild child;
    std::string why, msg;
    relayresult rr;
    if (!host_fork(child, [&](int fd) { return runchild(fd, m); }, why, dos_removepending))
        msg = "Can't play the intro: " + why;
    else {
        try {
            rr = relay(child.fd);
        } catch (...) {
            host_reap(child, true);
            host_removetree(dir);
            throw;
        }
        int status = host_reap(child, rr.stuck || !rr.ended);
        if (rr.ended)
            msg = rr.message;
        else if (rr.stuck)
            msg = "The intro stopped answering and was ended.";
        else
            msg = "The play ended unexpectedly (" +
                  (status > 128 ? "signal " + std::to_string(status - 128) : "status " + std::to_string(status)) + ").";
    }
    const bool silent = pc.fe->silent();
    pc.fe->graphics_end();
    host_removetree(dir);
    lineout_poweron();

    std::memcpy(pc.color, before.color, sizeof pc.color);
    std::memcpy(pc.mono, before.mono, sizeof pc.mono);
    std::memcpy(pc.vga, before.vga, sizeof pc.vga);
    std::memcpy(pc.bda, before.bda, sizeof pc.bda);
    pc.curx = curx;
    pc.cury = cury;
    std::memcpy(vgadac, dac, sizeof dac);
    vgaregs = dacregs;
    // keys typed during the play were the intro's: none is left for the editor
    pc.fe->dropinput();
    pc.keys.clear();
    int row = 0;
    if (!msg.empty())
        scrnprint(msg.substr(0, 80).c_str(), 0, row++, 0x0F);
    if (silent)
        scrnprint("No sound device: the intro played silent.", 0, row, 0x0F);
    host_wait(0);
}
