#include "host/window/window_x11.h"

#include <dlfcn.h>

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include "host/window/sdlapi.h"

namespace {

bool lost = false;
int errors = 0;

int onerror(Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}

int onioerror(Display*)
{
    lost = true;
    return 0;
}

void onioexit(Display*, void*) { lost = true; }

// The X library SDL's X11 driver loads (the same one, by its name).
void* libx11()
{
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    return lib;
}

template <class F>
F* x11fn(const char* name)
{
    void* lib = libx11();
    return lib ? reinterpret_cast<F*>(dlsym(lib, name)) : nullptr;
}

}  // namespace

void x11_guard()
{
    if (auto* set = x11fn<decltype(XSetErrorHandler)>("XSetErrorHandler"))
        set(onerror);
    if (auto* set = x11fn<decltype(XSetIOErrorHandler)>("XSetIOErrorHandler"))
        set(onioerror);
}

namespace {

// The X display and window of win; false when it is not an X11 window.
bool x11of(SDL_Window* win, SDL_SysWMinfo& info)
{
    // From the SDL library already loaded (its table leaves this one out:
    // the header that declares it brings in the X library's).
    void* lib = dlopen(sdl_library, RTLD_NOW | RTLD_NOLOAD);
    auto* wminfo = lib ? reinterpret_cast<decltype(SDL_GetWindowWMInfo)*>(dlsym(lib, "SDL_GetWindowWMInfo")) : nullptr;
    if (lib)
        dlclose(lib);  // only the reference NOLOAD added
    SDL_VERSION(&info.version);
    return wminfo && wminfo(win, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void x11_release(SDL_Window* win, uint32_t buttons)
{
    SDL_SysWMinfo info;
    auto* send = x11fn<decltype(XSendEvent)>("XSendEvent");
    auto* flush = x11fn<decltype(XFlush)>("XFlush");
    if (!buttons || lost || !send || !flush || !x11of(win, info))
        return;
    for (unsigned b = 1; b <= 3; ++b)
        if (buttons & SDL_BUTTON(b)) {
            XEvent ev{};
            ev.xbutton.type = ButtonRelease;
            ev.xbutton.display = info.info.x11.display;
            ev.xbutton.window = info.info.x11.window;
            ev.xbutton.same_screen = True;
            ev.xbutton.button = b;  // SDL's left, middle, right are X's 1, 2, 3
            send(info.info.x11.display, info.info.x11.window, False, ButtonReleaseMask, &ev);
        }
    flush(info.info.x11.display);
}

bool x11_destroyed(const SDL_Event& ev, unsigned long xwindow)
{
    if (ev.type != SDL_SYSWMEVENT || !ev.syswm.msg || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = ev.syswm.msg->msg.x11.event;
    return xwindow && x.type == DestroyNotify && x.xdestroywindow.window == xwindow;
}

unsigned long x11_watch(SDL_Window* win)
{
    SDL_SysWMinfo info;
    if (!x11of(win, info))
        return 0;
    // Since libX11 1.7; an older one still exits on a lost connection.
    if (auto* set = x11fn<decltype(XSetIOErrorExitHandler)>("XSetIOErrorExitHandler"))
        set(info.info.x11.display, onioexit, nullptr);
    return info.info.x11.window;
}

bool x11_lost() { return lost; }

int x11_errors() { return errors; }
