// The SDL2 window frontend: the frame buffer through the DAC (and, for a
// window of the whole PC, the text screens) at 4:3, the mouse pointer as the
// driver draws it, keys and mouse fed to the PC, the line out's sound played.
// Frames are drawn into the window surface by window_render.cpp, only when
// something on screen changed.
// SDL is called through the table of host/sdlapi.h, loaded at the first window.
#include "host/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "host/pc/keyboard.h"
#include "host/pc/lineout.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/window/sdlapi.h"
#include "host/pc/vga.h"
#include "host/window/window_keys.h"
#include "host/window/window_render.h"
#include "host/window/window_sdl.h"
#include "host/window/window_x11.h"

namespace {

std::string whybuf;

struct sdlwindow : frontend {
    bool graphicsonly = false;
    SDL_Window* win = nullptr;
    SDL_Surface* conv = nullptr;  // for a window surface that isn't 32-bit RGB
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // What the last frame showed: the screen with the pointer on it, the
    // DAC, the kind of screen and the cursor.
    uint8_t shown[64000] = {};
    uint8_t showndac[768] = {};
    int shownkind = -1;  // 0 graphics, 1 colour text, 2 mono text
    int showncurx = -1, showncury = -1;
    int shownw = 0, shownh = 0;
    bool dirty = true;  // the window needs a full frame whatever changed
    int frames = 0;
    winrect picture{0, 0, 0, 0};

    uint8_t scratch[64000] = {};
    winscreen screen;
    uint8_t pendingscan = 0;  // a key went down whose character comes as text input
    uint64_t lastpump_us = 0;  // when poll last asked the display for events
    SDL_AudioDeviceID audio = 0;
    winsound sound;
    bool audiotried = false;  // no device to play on: the sound is let go
    bool audioinit = false;

    ~sdlwindow() override;
    bool present() override;
    void poll(int timeout_ms) override;
    uint64_t now_us() override
    {
        return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }
    bool graphics_begin() override;
    void graphics_end() override;
    const char* lost() override;
    bool silent() override { return audiotried && !audio; }

    bool showsgraphics() const
    {
        // Mode 6 is what the BIOS byte says after the mouse services' reset
        // trick in graphics mode; the VGA still shows mode 13h.
        return graphicsonly || biosvideomode() == mode_vga256 || biosvideomode() == mode_cga_hires;
    }
    void handle(const SDL_Event& ev);
    void feedmouse(int wx, int wy);
    void playsound();
    void closesound();
    void lostdisplay();
    bool saidlost = false;
    unsigned long xwindow = 0;  // the X window's id (0 on another driver)
    bool destroyed = false;     // the X window destroyed by another client
    int width = 0, height = 0;  // the size it opens at
    bool create();
};

bool sdlwindow::create()
{
    win = sdl.CreateWindow("qz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    if (!win)
        return false;
    xwindow = x11_watch(win);
    if (xwindow)
        sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the window's DestroyNotify
    destroyed = saidlost = false;
    dirty = true;
    return true;
}

const char* sdlwindow::lost()
{
    return x11_lost()   ? "The display closed the picture's window: graphics mode is not available."
           : destroyed ? "The picture's window was destroyed from outside: the command ended."
                       : nullptr;
}

// Graphics mode in the window of a terminal frontend: shown for the command,
// hidden (not closed) after it, so that the display connection and the
// window live as long as the program.
bool sdlwindow::graphics_begin()
{
    dirty = true;
    if (!graphicsonly)
        return true;
    if (x11_lost())
        return false;
    if (destroyed) {
        // A new one in its place, on the same display connection.
        sdl.DestroyWindow(win);
        if (conv)
            sdl.FreeSurface(conv);
        conv = nullptr;
        if (!create())
            return false;
    }
    sdl.ShowWindow(win);
    sdl.RaiseWindow(win);
    // What SDL holds that the pointer doesn't: released before the window's
    // first events.
    x11_release(win, sdl.GetMouseState(nullptr, nullptr) & ~sdl.GetGlobalMouseState(nullptr, nullptr));
    present();
    return !lost();
}

void sdlwindow::graphics_end()
{
    dirty = true;
    if (!graphicsonly)
        return;
    // Buttons held as the window goes tell no release any more.
    for (int b = 0; b < 3; ++b)
        mouse_feed_button(b, false);
    closesound();
    if (!lost())
        sdl.HideWindow(win);
}

// The display's connection lost or the window destroyed: a graphics command
// ends as on Esc (the terminal says why); a window of the whole PC can't go on.
void sdlwindow::lostdisplay()
{
    if (saidlost)
        return;
    saidlost = true;
    if (graphicsonly) {
        host_pushkey(key_esc);
        return;
    }
    std::fprintf(stderr, "qz: %s\n",
                 destroyed ? "the window was destroyed from outside" : "the display closed the window's connection");
    std::exit(1);
}

void sdlwindow::closesound()
{
    if (audio)
        sdl.CloseAudioDevice(audio);
    if (audioinit)
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
    audio = 0;
    audioinit = audiotried = false;
    sound = winsound{};
}

void sdlwindow::playsound()
{
    if (lineout.samples.empty())
        return;
    std::vector<int16_t> s = lineout_take();
    if (!audio && !audiotried) {
        audiotried = true;
        SDL_AudioSpec want{}, have{};
        want.freq = lineout_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audioinit = sdl.InitSubSystem(SDL_INIT_AUDIO) == 0;
        // The device's own buffer size, so that the lead covers what it takes at once.
        if (audioinit)
            audio = sdl.OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (audio) {
            sound.lead = sound_lead(have.samples);
            sdl.PauseAudioDevice(audio, 0);
        } else if (!graphicsonly)
            std::fprintf(stderr, "qz: no sound (%s): the intro plays silent\n", sdl.GetError());
    }
    if (!audio)
        return;
    soundstep st = sound_step(sound, sdl.GetQueuedAudioSize(audio) / 2, s);
    if (st.clear)
        sdl.ClearQueuedAudio(audio);
    sdl.QueueAudio(audio, st.queue.data(), (uint32_t)(st.queue.size() * 2));
}

sdlwindow::~sdlwindow()
{
    if (x11_lost())
        return;  // nothing of the display's is there to free: SDL's video is left as it is
    closesound();
    if (conv)
        sdl.FreeSurface(conv);
    if (win)
        sdl.DestroyWindow(win);
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    if (sdl.WasInit(SDL_INIT_EVERYTHING) == 0)
        sdl.Quit();  // also ends SDL's session bus connection (input methods)
}

bool sdlwindow::present()
{
    if (lost())
        return false;
    playsound();
    int kind, curx = -1, cury = -1;
    size_t n;
    if (showsgraphics()) {
        kind = 0;
        n = 64000;
        std::memcpy(scratch, pc.vga, n);
        mouse_overlay_vga(scratch);
    } else {
        kind = biosvideomode() == mode_mono_text ? 2 : 1;
        n = 4000;
        std::memcpy(scratch, activetext(), n);
        mouse_overlay_text(scratch);
        curx = pc.curx - 1;
        cury = pc.cury - 1;
    }
    SDL_Surface* surf = sdl.GetWindowSurface(win);
    if (!surf)
        return false;  // minimised or lost: the next present tries again
    const bool same = !dirty && kind == shownkind && surf->w == shownw && surf->h == shownh;
    if (same && curx == showncurx && cury == showncury && std::memcmp(scratch, shown, n) == 0 &&
        (kind != 0 || std::memcmp(vgadac, showndac, sizeof showndac) == 0))
        return false;
    // A frame of graphics mode after one like it: only the rows whose pixels
    // or colours changed are drawn and sent to the display.
    bool rows[200];
    const bool partial = same && kind == 0;
    if (partial) {
        bool colour[256], anycolour = false;
        for (int i = 0; i < 256; ++i) {
            colour[i] = std::memcmp(vgadac + 3 * i, showndac + 3 * i, 3) != 0;
            anycolour = anycolour || colour[i];
        }
        for (int y = 0; y < 200; ++y) {
            const uint8_t* p = scratch + y * 320;
            rows[y] = std::memcmp(p, shown + y * 320, 320) != 0;
            for (int x = 0; x < 320 && anycolour && !rows[y]; ++x)
                rows[y] = colour[p[x]];
        }
    }
    std::memcpy(shown, scratch, n);
    std::memcpy(showndac, vgadac, sizeof showndac);
    shownkind = kind;
    showncurx = curx;
    showncury = cury;
    shownw = surf->w;
    shownh = surf->h;
    dirty = false;

    if (kind == 0)
        render_vga(screen, scratch, vgadac, partial ? rows : nullptr);
    else
        render_text(screen, scratch, kind == 2, curx, cury);
    picture = window_layout(surf->w, surf->h, screen.w, screen.h);

    const SDL_PixelFormat* f = surf->format;
    bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 &&
                  f->Bmask == 0xFF && f->Amask == 0;
    SDL_Surface* target = surf;
    if (!direct) {
        if (!conv || conv->w != surf->w || conv->h != surf->h) {
            if (conv)
                sdl.FreeSurface(conv);
            conv = sdl.CreateRGBSurfaceWithFormat(0, surf->w, surf->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!conv)
                return false;
        }
        target = conv;
    }
    if (SDL_MUSTLOCK(target) && sdl.LockSurface(target) != 0)
        return false;
    render_scale(screen, (uint32_t*)target->pixels, target->w, target->h, target->pitch / 4, picture,
                 partial ? rows : nullptr);
    if (SDL_MUSTLOCK(target))
        sdl.UnlockSurface(target);
    if (!direct)
        sdl.UpperBlit(conv, nullptr, surf, nullptr);
    if (partial) {
        // the bands of changed rows, in window pixels
        SDL_Rect bands[100];
        int nb = 0;
        for (int y = 0; y < 200;) {
            if (!rows[y]) {
                ++y;
                continue;
            }
            int y1 = y;
            while (y1 < 200 && rows[y1])
                ++y1;
            int top = picture.y + (int)((int64_t)y * picture.h / 200);
            int bottom = picture.y + (int)(((int64_t)y1 * picture.h + 199) / 200);
            bands[nb++] = {picture.x, top, picture.w, std::min(bottom, surf->h) - top};
            y = y1;
        }
        if (nb)
            sdl.UpdateWindowSurfaceRects(win, bands, nb);
    } else
        sdl.UpdateWindowSurface(win);
    ++frames;
    return true;
}

void sdlwindow::feedmouse(int wx, int wy)
{
    int ww = 0, wh = 0;
    sdl.GetWindowSize(win, &ww, &wh);
    SDL_Surface* surf = sdl.GetWindowSurface(win);
    if (ww <= 0 || wh <= 0 || !surf)
        return;
    // Window points to surface pixels (they differ on high-density screens).
    int ox = (int)((int64_t)wx * surf->w / ww), oy = (int)((int64_t)wy * surf->h / wh);
    int sx, sy;
    if (showsgraphics()) {
        window_unmap(window_layout(surf->w, surf->h, 320, 200), 320, 200, ox, oy, sx, sy);
        mouse_feed_move(sx * 2, sy);
    } else {
        window_unmap(window_layout(surf->w, surf->h, 640, 400), 640, 400, ox, oy, sx, sy);
        mouse_feed_move(sx / 8 * 8, sy / 16 * 8);
    }
}

void sdlwindow::handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_SYSWMEVENT:
        destroyed = destroyed || x11_destroyed(ev, xwindow);
        break;
    case SDL_QUIT:
        if (graphicsonly) {
            // The window of a graphics command from a terminal (F5's play, a
            // picture): its close ends that command, as Esc does, and the
            // editor goes on.
            host_pushkey(key_esc);
            break;
        }
        // Closing the window ends the program, as Esc from the main menu
        // does; the frontends' exit handlers give the terminal back.
        std::exit(0);
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_RESTORED)
            dirty = true;
        break;
    case SDL_KEYDOWN: {
        uint16_t word = 0;
        keyresult r = window_keydown(ev.key.keysym.scancode, ev.key.keysym.sym, ev.key.keysym.mod, word);
        pendingscan = 0;
        if (r == winkey_word)
            host_pushkey(word);
        else if (r == winkey_text)
            pendingscan = (uint8_t)(word >> 8);
        break;
    }
    case SDL_TEXTINPUT:
        if (sdl.GetModState() & (KMOD_CTRL | KMOD_ALT)) {
            pendingscan = 0;  // Ctrl and Alt keys were taken as key words already
            break;
        }
        for (uint16_t w : window_textwords(ev.text.text, pendingscan))
            host_pushkey(w);
        pendingscan = 0;
        break;
    case SDL_MOUSEMOTION:
        feedmouse(ev.motion.x, ev.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = ev.button.button == SDL_BUTTON_LEFT    ? 0
                : ev.button.button == SDL_BUTTON_RIGHT ? 1
                : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                        : -1;
        feedmouse(ev.button.x, ev.button.y);
        if (b >= 0)
            mouse_feed_button(b, ev.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    default:
        break;
    }
}

void sdlwindow::poll(int timeout_ms)
{
    // One look at the display connection, then what it brought, without
    // asking the display again for every event.
    auto next = [](SDL_Event& e) { return sdl.PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; };
    SDL_Event ev;
    bool got = false;
    if (lost()) {
        lostdisplay();
        return;
    }
    if (timeout_ms > 0 || timeout_ms == host_forever) {
        // In steps of 100 ms at most: a lost connection shows between them
        // (SDL would wait on for an event that can't come).
        for (int left = timeout_ms;;) {
            int step = left == host_forever || left > 100 ? 100 : left;
            got = sdl.WaitEventTimeout(&ev, step) != 0;
            if (got || lost() || (left != host_forever && (left -= step) <= 0))
                break;
        }
        lastpump_us = now_us();
    } else {
        // A poll that doesn't wait, right after one that asked the display
        // (a loop that polls the mouse between waits), needn't ask again.
        if (now_us() - lastpump_us >= 1000) {
            sdl.PumpEvents();
            lastpump_us = now_us();
        }
        got = next(ev);
    }
    while (got) {
        handle(ev);
        got = next(ev);
    }
    if (lost()) {
        lostdisplay();
        return;
    }
    if (dirty)
        present();  // uncovered or resized: draw it now, not at the next wait
}

// x11 or wayland, or the driver (one of a comma-separated list) that the
// user asked for.
bool realdriver(const char* current, const char* asked)
{
    if (!current)
        return false;
    if (!std::strcmp(current, "x11") || !std::strcmp(current, "wayland"))
        return true;
    for (std::string list = asked ? asked : ""; !list.empty();) {
        size_t comma = list.find(',');
        if (strcasecmp(list.substr(0, comma).c_str(), current) == 0)
            return true;
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    return false;
}

frontend* openwindow(bool graphicsonly, const char** why)
{
    auto fail = [&](std::string msg) -> frontend* {
        whybuf = std::move(msg);
        if (why)
            *why = whybuf.c_str();
        return nullptr;
    };
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    const char* driver = set("SDL_VIDEODRIVER");
    bool offscreen = driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"));
    if (!offscreen && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (const char* missing = ""; !sdl_load(&missing))
        return fail(std::string("can't open a window: ") + missing);

    if (!driver) {
        // Only the drivers of the displays that are named: no probing of the
        // others, which print their complaints on the terminal.
        std::string drivers = set("DISPLAY") ? "x11" : "";
        if (set("WAYLAND_DISPLAY"))
            drivers += drivers.empty() ? "wayland" : ",wayland";
        sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");        // signals stay with the program
    sdl.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that focuses the window counts
    auto nodisplay = [&](const char* said) {
        const char* d = set("DISPLAY");
        const char* wl = set("WAYLAND_DISPLAY");
        std::string named = d ? std::string("DISPLAY=") + d : "";
        if (wl)
            named += (named.empty() ? "WAYLAND_DISPLAY=" : ", WAYLAND_DISPLAY=") + std::string(wl);
        return fail("can't open a window: no display answers at " + named + " (" + said + ")");
    };
    if (x11_lost())
        return fail("can't open a window: the display closed the connection of the window before");
    if (set("DISPLAY"))
        x11_guard();
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string said = sdl.GetError();
        return driver ? fail("can't open a window: " + said) : nodisplay(said.c_str());
    }
    // Only a driver that shows a window to someone: where the display can't
    // be reached SDL may fall back to a driver without a screen, whose window
    // would wait for input that never comes. A driver that SDL_VIDEODRIVER
    // names is taken as asked (the tests' dummy driver).
    if (const char* current = sdl.GetCurrentVideoDriver(); !realdriver(current, driver)) {
        std::string said = std::string("SDL chose its ") + (current ? current : "unnamed") + " driver";
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        if (sdl.WasInit(SDL_INIT_EVERYTHING) == 0)
            sdl.Quit();
        return nodisplay(said.c_str());
    }
    // On X11 the window surface goes straight to the server (shared memory)
    // rather than through an OpenGL texture: no GL driver to load, and no
    // software GL eating a core where there is no GPU.
    if (const char* d = sdl.GetCurrentVideoDriver(); d && !std::strcmp(d, "x11"))
        sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // The largest whole multiple of the picture at 4:3 that fits the desktop.
    const int basew = graphicsonly ? 320 : 640, baseh = basew * 3 / 4, maxk = graphicsonly ? 4 : 2;
    SDL_Rect desk{0, 0, 1024, 768};
    sdl.GetDisplayUsableBounds(0, &desk);
    int k = std::clamp(std::min(desk.w / basew, (desk.h - 48) / baseh), 1, maxk);

    auto* w = new sdlwindow;
    w->graphicsonly = graphicsonly;
    w->width = basew * k;
    w->height = baseh * k;
    if (!w->create()) {
        std::string msg = std::string("can't open a window: ") + sdl.GetError();
        delete w;
        return fail(msg);
    }
    sdl.ShowCursor(SDL_DISABLE);  // the driver draws the pointer
    sdl.StartTextInput();
    w->present();
    return w;
}

}  // namespace

frontend* window_open(const char** why) { return openwindow(false, why); }

frontend* window_graphics_open(const char** why) { return openwindow(true, why); }

SDL_Window* window_sdl(frontend* fe)
{
    auto* w = dynamic_cast<sdlwindow*>(fe);
    return w ? w->win : nullptr;
}

winrect window_picture(frontend* fe)
{
    auto* w = dynamic_cast<sdlwindow*>(fe);
    return w ? w->picture : winrect{0, 0, 0, 0};
}

winsound window_sound(frontend* fe)
{
    auto* w = dynamic_cast<sdlwindow*>(fe);
    return w ? w->sound : winsound{};
}

int window_frames(frontend* fe)
{
    auto* w = dynamic_cast<sdlwindow*>(fe);
    return w ? w->frames : 0;
}

void window_offscreen() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

void window_setsize(frontend* fe, int w, int h)
{
    if (SDL_Window* win = window_sdl(fe)) {
        sdl.SetWindowSize(win, w, h);
        fe->poll(0);
    }
}
