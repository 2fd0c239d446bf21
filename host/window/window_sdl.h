// Inside the window frontend, for tests and benchmarks: the SDL window, where
// the picture sits in it, how often a frame was drawn; SDL's dummy video
// driver for runs without a display.
#pragma once
#include <SDL2/SDL_video.h>

#include <cstdint>

#include "host/pc/frontend.h"
#include "host/window/window_render.h"

// Null for a frontend that is not a window.
SDL_Window* window_sdl(frontend* fe);
// Where the picture shows in the window surface, as of the last frame.
winrect window_picture(frontend* fe);
// Frames drawn so far (a present that finds nothing changed draws none).
int window_frames(frontend* fe);

// The sound's way to the audio device so far: the samples waiting in its
// queue, lowest and highest seen at a frame since the sound began, how
// often the queue ran dry after that (a gap) or was let go for lagging too
// far behind, the samples dropped or doubled to follow the device's clock,
// the samples queued.
struct winsound {
    bool started = false;
    uint32_t minqueued = UINT32_MAX, maxqueued = 0;
    int gaps = 0, cleared = 0;
    uint64_t steered = 0, phase = 0, queued = 0;
};
winsound window_sound(frontend* fe);

// Open later windows on SDL's dummy video driver (no display needed).
void window_offscreen();
// Resize the window as a user would.
void window_setsize(frontend* fe, int w, int h);
