#include "play/video.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "host/pc/frontend.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "host/pc/x86/machine.h"
#include "host/system.h"
#include "host/video/video.h"
#include "shell/printable.h"

namespace {

constexpr unsigned samplesperframe = lineout_rate / video_fps;  // 630
static_assert(samplesperframe * video_fps == lineout_rate, "a frame holds whole samples");

// The screen as the window shows it now: the frame buffer in the graphics
// modes (mode 6 is what the BIOS byte says after the mouse reset's trick),
// else the text screen and its cursor.
void takescreen(videoscreen& s)
{
    const uint8_t mode = biosvideomode();
    s.graphics = mode == mode_vga256 || mode == mode_cga_hires;
    if (s.graphics) {
        std::memcpy(s.pixels, pc.vga, sizeof s.pixels);
        std::memcpy(s.dac, vgadac, sizeof s.dac);
    } else {
        s.mono = mode == mode_mono_text;
        std::memcpy(s.cells, activetext(), sizeof s.cells);
        s.curx = pc.curx - 1;
        s.cury = pc.cury - 1;
    }
}

// A frontend that shows nothing: the retrace a program waits for comes as a
// present, at the moment the frame begins.
struct videofront : frontend {
    std::function<void()> onframe;
    bool present() override
    {
        onframe();
        return false;
    }
    void poll(int) override {}
    uint64_t now_us() override { return 0; }
    bool graphics_begin() override { return true; }
    void graphics_end() override {}
};

struct videorun {
    videowriter* out = nullptr;
    int64_t frames = 0;  // frames in the video (fewer when the intro ends)
    int64_t next = 0;    // the next frame to write
    uint64_t samples = 0;
    bool failed = false;
    std::string why;
    std::unique_ptr<videoscreen> screen = std::make_unique<videoscreen>();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), shown = start;
    bool progress = false;
    std::string intro;

    void write(const videoscreen& s)
    {
        if (!failed && !video_frame(out, s, why))
            failed = true;
        ++next;
    }
    // Frame k shows the screen as it is at the frame's start: at the retrace
    // the program waits for, or where it doesn't wait, when the run next
    // looks (within a slice of instructions, 1 ms).
    void due(uint64_t ns)
    {
        if (next >= frames || (unsigned __int128)ns * video_fps < (unsigned __int128)next * 1000000000u)
            return;
        takescreen(*screen);
        while (next < frames && (unsigned __int128)ns * video_fps >= (unsigned __int128)next * 1000000000u)
            write(*screen);
        if (progress)
            report(false);
    }
    void sound(const int16_t* s, size_t n)
    {
        n = (size_t)std::min<uint64_t>(n, (uint64_t)frames * samplesperframe - samples);
        if (!failed && n && !video_sound(out, s, n, why))
            failed = true;
        samples += n;
    }
    // frames done, of how many, how fast: on the terminal's one line
    void report(bool last)
    {
        auto now = std::chrono::steady_clock::now();
        if (!last && now - shown < std::chrono::milliseconds(250))
            return;
        shown = now;
        double secs = std::chrono::duration<double>(now - start).count();
        std::fprintf(stderr, "\rqz: %s: frame %lld of %lld, %.1f times real time\033[K", intro.c_str(),
                     (long long)next, (long long)frames, secs > 0 ? (double)next / video_fps / secs : 0.0);
        if (last)
            std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
};

}  // namespace

int play_video(const playopts& o, FILE* err)
{
    videokind kind;
    if (!video_kindof(o.videofile, kind)) {
        std::fprintf(err, "qz: --video %s: give a .mp4, .webm, .mkv or .gif file\n", printable(o.videofile).c_str());
        return 2;
    }
    videorun v;
    v.frames = std::max<int64_t>(1, (int64_t)(o.videoseconds * video_fps + 0.5));
    v.intro = o.intro;
    v.progress = err == stderr && host_isterminal(stderr);
    if (kind != video_gif && !video_available(v.why)) {
        std::fprintf(err, "qz: --video needs the FFmpeg libraries: %s\n", v.why.c_str());
        return 2;
    }
    const std::string file = printable(o.videofile);
    if (!(v.out = video_open(o.videofile, kind, o.videow, o.videoh, v.why))) {
        std::fprintf(err, "qz: can't write %s: %s\n", file.c_str(), v.why.c_str());
        return 1;
    }
    videofront fe;
    fe.onframe = [&] { v.due(host_ns()); };
    machineopts m;
    m.program = o.intro;
    m.tail = play_tail({}, o.key);
    m.sound_out = [&](const std::vector<int16_t>& s) { v.sound(s.data(), s.size()); };
    const uint64_t end_ns = (uint64_t)v.frames * 1000000000u / video_fps;
    m.done = [&] {
        v.due(host_ns());
        // on to the end of the last frame: the line out's samples up to there come at the run's end
        return v.failed || (v.next >= v.frames && host_ns() >= end_ns);
    };
    m.limit_ns = end_ns + 1000000000u;
    pc_poweron(false, false);
    host_attach(&fe);
    machineresult r = machine_run(m);
    host_attach(nullptr);

    std::string msg = play_endmessage(r, m.limit_ns);
    int status = 1;
    if (r.end == machine_exited) {
        // The end screen up to its time, then held a while.
        v.due(r.ns);
        v.frames = std::min(v.frames, v.next + video_endframes);
        takescreen(*v.screen);
        while (v.next < v.frames)
            v.write(*v.screen);
        status = r.exitcode;
    } else if (r.end == machine_finished) {
        status = 0;
    } else {
        v.frames = v.next;  // the video ends where the run did
    }
    if (v.progress)
        v.report(true);
    // Silence where the intro had ended.
    const uint64_t samples = (uint64_t)v.frames * samplesperframe;
    std::vector<int16_t> silence((size_t)(samples - std::min(v.samples, samples)));
    v.sound(silence.data(), silence.size());
    const bool keep = !v.failed && v.frames > 0;
    if (!video_close(v.out, keep, v.why) || !keep) {
        if (v.failed || keep)
            std::fprintf(err, "qz: can't write %s: %s\n", file.c_str(), v.why.c_str());
        else
            std::fprintf(err, "qz: %s: no video: %s\n", o.intro.c_str(), msg.c_str());
        return 1;
    }
    if (!msg.empty())
        std::fprintf(err, "qz: %s: %s\n", o.intro.c_str(), msg.c_str());
    return status;
}
