/*
 * Runs an intro on the built-in machine and turns the result into files, messages and an exit
 * status. playmachine picks one of two paths: headless collects the dump files the player closes
 * and the sound samples through callbacks while machine_run runs, then writes the outputs asked
 * for; windowed attaches a frontend and runs in real time. Both build the command tail with
 * play_tail and word the ending with play_endmessage. The global pc carries state between the
 * steps: it is powered on before the run and read afterwards for the screen record and the keys.
 */
#include "play/play.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "compiler/compile.h"
#include "graphics/png.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "host/pc/x86/machine.h"
#include "host/system.h"
#include "play/video.h"
#include "shell/screen.h"

namespace {

// A headless run ends by itself at the latest here (a player frame number
// can't pass 65535, some 16 minutes).
constexpr uint64_t headless_limit_ns = 20ull * 60 * 1000000000;
// 64784 bytes; headless takes a captured dump of another size as a missing frame.
constexpr size_t dumpsize = 64000 + 768 + 16;  // the player's test dump

// The WAV header of 16-bit mono PCM.
struct wavheader {
    // Written to the file as it lies in memory, so the order and widths of the fields are the
    // file's layout.
    char riff[4];
    uint32_t riffsize;
    char wave[4], fmt[4];
    uint32_t fmtsize;
    uint16_t format, channels;
    uint32_t rate, byterate;
    uint16_t align, bits;
    char data[4];
    uint32_t datasize;
};
static_assert(sizeof(wavheader) == 44, "the WAV header is 44 bytes");

// The name has to equal the one the player gives its dump, or the capture finds nothing. Frame
// 1234 gives QZ001234.BIN: eight characters and an extension, as DOS allows.
std::string dumpname(int frame)
{
    char name[16];
    std::snprintf(name, sizeof name, "QZ%06d.BIN", frame);
    return name;
}

}  // namespace

// frames must be in ascending order, since the last one gets the /T that ends the intro. Frames
// 100, 200, 300 with key 5 give " /D:100 /D:200 /T:300 /K:5"; key 0 adds no switch.
std::string play_tail(const std::vector<int>& frames, int key)
{
    std::string tail;
    // i + 1 on the left, because size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        tail += " /D:" + std::to_string(frames[i]);
    if (!frames.empty())
        tail += " /T:" + std::to_string(frames.back());
    if (key)
        tail += " /K:" + std::to_string(key);
    return tail;
}

namespace {

// Writes the whole of data or leaves no file: a partly written one is removed, and why gets the
// system's reason.
bool writefile(const std::string& path, const std::vector<uint8_t>& data, std::string& why)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too; fclose stands
    // first so that it runs even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        why = std::strerror(errno);
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

// An empty result means there is nothing to report, and the callers test for that. The limit is
// given in whole minutes, rounded down: 1801 seconds read as 30.
std::string play_endmessage(const machineresult& r, uint64_t limit_ns)
{
    switch (r.end) {
    case machine_exited:
        return r.exitcode ? "the intro ended with exit code " + std::to_string(r.exitcode) +
                                (play_lastline(r.console).empty() ? "" : ": " + play_lastline(r.console))
                          : "";
    case machine_finished: return "";
    case machine_escaped: return "the intro was stopped by Esc";
    case machine_timeout:
        return "the intro ran " + std::to_string(limit_ns / 60000000000u) + " minutes without ending";
    case machine_cantload:
    case machine_unprovided:
    case machine_fault: return "the intro " + r.message;
    case machine_overtime: return "the intro " + r.message + " (--timeout SECONDS gives it longer)";
    }
    return "";
}

namespace {

// A usage error returns 2 before anything runs. Otherwise the outputs are written after the run,
// and the first one that can't be written ends the function with 1.
int headless(const playopts& o, FILE* err)
{
    if (!o.videofile.empty())
        return play_video(o, err);
    std::vector<int> frames;
    for (auto& f : o.frames)
        frames.push_back(f.frame);
    // unique drops only neighbouring duplicates, so the sort comes first; it also puts the highest
    // frame last for play_tail. A frame asked for both as a picture and as a dump is dumped once
    // and serves both.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (frames.size() > 17) {
        std::fprintf(err, "qz: at most 17 frames in one play (the player dumps 16 and ends after one more)\n");
        return 2;
    }
    std::map<int, std::string> names;  // the dump file the player writes for each frame
    machineopts m;
    m.program = o.intro;
    m.tail = play_tail(frames, o.key);
    for (size_t i = 0; i < frames.size(); ++i) {
        // The /T frame is dumped under a fixed name, the /D frames under numbered ones: frames 100
        // and 200 come as QZ000100.BIN and QZDUMP.BIN.
        names[frames[i]] = i + 1 == frames.size() ? "QZDUMP.BIN" : dumpname(frames[i]);
        m.captured.push_back(names[frames[i]]);
    }
    std::map<std::string, std::vector<uint8_t>> got;
    m.onclose = [&](const std::string& name, const std::vector<uint8_t>& data) { got[name] = data; };
    std::vector<int16_t> wav;
    const size_t wavsamples = o.wavfile.empty() ? 0 : (size_t)(o.wavseconds * lineout_rate + 0.5);
    if (!o.wavfile.empty())
        m.sound_out = [&](const std::vector<int16_t>& s) {
            // Takes no more than is still wanted: with 900 of 1000 samples held, a batch of 630
            // adds 100. The inner min keeps the unsigned subtraction from going below zero.
            wav.insert(wav.end(), s.begin(), s.begin() + (long)std::min(s.size(), wavsamples - std::min(wavsamples, wav.size())));
        };
    // The WAV is done when the machine's clock has passed its seconds: an
    // intro without music puts out no samples, and its silence is added
    // below.
    const uint64_t wavns = o.wavfile.empty() ? 0 : (uint64_t)(o.wavseconds * 1e9 + 0.5);
    // Ends the run early once every dump and the WAV are in. A screen file rules that out, since
    // its record needs the intro to end by itself.
    m.done = [&] {
        bool wavdone = wav.size() >= wavsamples || pc.clock->now_ns() >= wavns;
        return got.size() == names.size() && wavdone && o.screenfile.empty();
    };
    // A WAV longer than the default limit gets its own length and a second more, so that the limit
    // does not cut the recording short.
    m.limit_ns = std::max(headless_limit_ns, wavns + 1000000000);
    m.timeout_ms = (uint64_t)(o.timeout ? o.timeout : play_timeout) * 1000;
    pc_poweron(false, false);
    machineresult r = machine_run(m);

    std::string why = play_endmessage(r, m.limit_ns);
    int status = r.end == machine_exited ? r.exitcode : r.end == machine_finished ? 0 : 1;
    bool missing = false;
    for (auto& f : o.frames) {
        auto d = got.find(names[f.frame]);
        // The size check also keeps the offset of 64000 below inside the data.
        if (d == got.end() || d->second.size() != dumpsize) {
            std::fprintf(err, "qz: %s: no frame %d%s%s\n", o.intro.c_str(), f.frame, why.empty() ? "" : ": ",
                         why.c_str());
            missing = true;
            continue;
        }
        std::string wrong;
        bool ok = f.png ? png_writeframe(f.file, d->second.data(), d->second.data() + 64000, wrong)
                        : writefile(f.file, d->second, wrong);
        if (!ok) {
            std::fprintf(err, "qz: can't write %s: %s\n", f.file.c_str(), wrong.c_str());
            return 1;
        }
    }
    if (!o.wavfile.empty()) {
        // wav never holds more than wavsamples, so this only lengthens it.
        wav.resize(wavsamples, 0);  // silence where the intro had ended
        if (!play_writewav(o.wavfile, wav, lineout_rate)) {
            std::fprintf(err, "qz: can't write %s: %s\n", o.wavfile.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (!o.screenfile.empty()) {
        std::string wrong;
        if (r.end != machine_exited) {
            std::fprintf(err, "qz: %s: no screen to write: %s\n", o.intro.c_str(),
                         why.empty() ? "the intro did not end" : why.c_str());
            return 1;
        }
        if (!writefile(o.screenfile, play_screenrecord(r), wrong)) {
            std::fprintf(err, "qz: can't write %s: %s\n", o.screenfile.c_str(), wrong.c_str());
            return 1;
        }
    }
    // A missing frame's message has already given the reason.
    if (!missing && !why.empty())
        std::fprintf(err, "qz: %s: %s\n", o.intro.c_str(), why.c_str());
    // The intro's own exit code goes first: code 3 with a frame missing still returns 3.
    if (missing && status == 0)
        status = 1;
    return r.end == machine_exited || r.end == machine_finished ? status : 1;
}

// Owns the frontend openwindow returns, and deletes it once the run and the wait for a key are
// over.
int windowed(const playopts& o, playwindow openwindow, FILE* err)
{
    const char* why = "no window frontend";
    frontend* fe = openwindow ? openwindow(&why) : nullptr;
    if (!fe) {
        std::fprintf(err, "qz: %s (qz play --dump, --shot and --wav need no display)\n", why);
        return 1;
    }
    pc_poweron(false, false);
    host_attach(fe);
    machineopts m;
    m.program = o.intro;
    m.tail = play_tail({}, o.key);
    m.realtime = true;
    m.escstops = true;  // Esc ends the play at once; other keys go to the intro
    machineresult r = machine_run(m);
    if (r.end == machine_exited) {
        // A key still in the queue when the intro ends passes this wait at once.
        while (pc.keys.empty())
            host_wait(host_forever);  // the ANSI screen until a key
    }
    // Detached before the delete, so that the host is not left with a pointer to a deleted
    // frontend.
    host_attach(nullptr);
    delete fe;
    // Esc is an ordinary way to leave a window: status 0 and no message, although play_endmessage
    // has one.
    if (r.end == machine_escaped)
        return 0;
    std::string msg = play_endmessage(r, m.limit_ns);
    if (!msg.empty())
        std::fprintf(err, "qz: %s: %s\n", o.intro.c_str(), msg.c_str());
    return r.end == machine_exited ? r.exitcode : 1;
}

}  // namespace

// The last line the intro wrote (its message), without the line end.
std::string play_lastline(const std::string& console)
{
    std::string s = console;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    // With the trailing line ends gone, "A\r\nB\r\n" gives "B". Text without a line end is
    // returned whole, and nothing but line ends gives an empty string.
    size_t nl = s.find_last_of("\r\n");
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

// Reads the screen, mode and cursor from the global PC, so it must be called before the PC is
// powered on or run again.
std::vector<uint8_t> play_screenrecord(const machineresult& r)
{
    // The zero fill also supplies the last three bytes, which nothing below sets.
    std::vector<uint8_t> s(play_screensize, 0);
    std::memcpy(s.data(), activetext(), 4000);
    s[4000] = biosvideomode();
    // The PC counts rows and columns from 1, the record from 0: row 25 is stored as 24.
    s[4001] = (uint8_t)(pc.cury - 1);
    s[4002] = (uint8_t)(pc.curx - 1);
    s[4003] = (uint8_t)r.exitcode;
    s[4004] = 0;
    s[4005] = 1;
    s[4006] = r.keys_left;
    s[4007] = r.breakcheck;
    s[4008] = r.masks_before[0];
    s[4009] = r.masks_before[1];
    s[4010] = r.masks_after[0];
    s[4011] = r.masks_after[1];
    s[4012] = (uint8_t)r.vectors_changed;
    return s;
}

// Header and samples go out in the host's byte order, which has to be little-endian as RIFF's is.
// An empty samples makes a valid file of the header alone.
bool play_writewav(const std::string& path, const std::vector<int16_t>& samples, unsigned rate)
{
    wavheader h{};
    std::memcpy(h.riff, "RIFF", 4);
    std::memcpy(h.wave, "WAVE", 4);
    std::memcpy(h.fmt, "fmt ", 4);
    std::memcpy(h.data, "data", 4);
    h.datasize = (uint32_t)(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, 44 - 8 = 36: 1000 samples give a datasize of
    // 2000 and a riffsize of 2036.
    h.riffsize = 36 + h.datasize;
    h.fmtsize = 16;
    h.format = 1;
    h.channels = 1;
    h.rate = rate;
    h.byterate = rate * 2;
    h.align = 2;
    h.bits = 16;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 &&
              std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

// openwindow is used only for a play in a window; a headless run never looks at it.
int playmachine(const playopts& o, playwindow openwindow, FILE* err)
{
    return o.headless() ? headless(o, err) : windowed(o, openwindow, err);
}
