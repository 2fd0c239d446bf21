#include "host/window/sdlapi.h"

#include <dlfcn.h>

#include <cstring>

sdlapi sdl;

namespace {

bool loaded = false;
std::string whybuf;

}  // namespace

bool sdl_resolve(const char* file, sdlapi& api, std::string& why)
{
    // Every symbol bound now: a dependency that doesn't fit fails here, with
    // a message, not at some later call. A library the program already has
    // (a test linked with SDL) comes back as that same library, its state too.
    void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* err = dlerror();
        if (!err || std::strstr(err, "No such file"))
            why = "SDL2 library not found (install libsdl2-2.0-0)";
        else
            why = std::string("SDL2 library can't be loaded (reinstall libsdl2-2.0-0): ") + err;
        return false;
    }
    sdlapi got;
    const char* missing = nullptr;
#define QZ_SDL_RESOLVE(name)                                                      \
    if (!missing) {                                                               \
        got.name = reinterpret_cast<decltype(got.name)>(dlsym(lib, "SDL_" #name)); \
        if (!got.name)                                                            \
            missing = "SDL_" #name;                                               \
    }
    QZ_SDL_FUNCTIONS(QZ_SDL_RESOLVE)
#undef QZ_SDL_RESOLVE
    if (missing) {
        dlclose(lib);
        why = std::string("SDL2 library too old: it has no ") + missing + " (update libsdl2-2.0-0)";
        return false;
    }
    api = got;
    return true;
}

bool sdl_load(const char** why)
{
    if (loaded)
        return true;
    if (sdl_resolve(sdl_library, sdl, whybuf)) {
        loaded = true;
        return true;
    }
    if (why)
        *why = whybuf.c_str();
    return false;
}
