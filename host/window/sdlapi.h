// SDL2, opened with dlopen when the first window opens: qz in a terminal and
// the batch commands never map the library and the ~50 it depends on. The
// SDL headers give every function's type, so the table can't drift from them.
#pragma once
#include <SDL2/SDL.h>

#include <string>

// The SDL functions the window frontend calls, without their SDL_ prefix
// (SDL_BlitSurface is a macro for SDL_UpperBlit).
#define QZ_SDL_FUNCTIONS(f)                                                                     \
    f(InitSubSystem) f(QuitSubSystem) f(WasInit) f(Quit) f(GetError) f(SetHint)                 \
    f(GetCurrentVideoDriver) f(GetDisplayUsableBounds) f(CreateWindow) f(DestroyWindow)         \
    f(GetWindowSize) f(SetWindowSize) f(GetWindowSurface) f(UpdateWindowSurface)                \
    f(UpdateWindowSurfaceRects)                                                                 \
    f(CreateRGBSurfaceWithFormat) f(FreeSurface) f(LockSurface) f(UnlockSurface) f(UpperBlit)   \
    f(ShowCursor) f(StartTextInput) f(GetModState) f(PumpEvents) f(PeepEvents)                  \
    f(WaitEventTimeout) f(OpenAudioDevice) f(CloseAudioDevice) f(PauseAudioDevice)              \
    f(QueueAudio) f(GetQueuedAudioSize) f(ClearQueuedAudio) f(ShowWindow) f(HideWindow)          \
    f(RaiseWindow) f(GetMouseState) f(GetGlobalMouseState) f(EventState)

struct sdlapi {
#define QZ_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    QZ_SDL_FUNCTIONS(QZ_SDL_MEMBER)
#undef QZ_SDL_MEMBER
};

// The library's file, as Debian's libsdl2-2.0-0 installs it.
inline constexpr const char* sdl_library = "libSDL2-2.0.so.0";

// The table the window frontend calls through, filled by sdl_load.
extern sdlapi sdl;

// Open sdl_library and fill sdl, the first time; true from then on. False
// with the reason in why when the library is missing or lacks a function
// (the next call tries again).
bool sdl_load(const char** why);

// Open file and resolve every function into api; false with the reason in
// why (api untouched). The library stays loaded.
bool sdl_resolve(const char* file, sdlapi& api, std::string& why);
