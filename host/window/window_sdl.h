// Inside the window frontend, for tests and benchmarks: the SDL window, where
// the picture sits in it, how often a frame was drawn; SDL's dummy video
// driver for runs without a display.
#pragma once
#include <SDL2/SDL_video.h>

#include <cstdint>

#include "host/pc/frontend.h"
#include "host/window/window_render.h"
#include "host/window/window_sound.h"

// Null for a frontend that is not a window.
SDL_Window* window_sdl(frontend* fe);
// Where the picture shows in the window surface, as of the last frame.
winrect window_picture(frontend* fe);
// Frames drawn so far (a present that finds nothing changed draws none).
int window_frames(frontend* fe);

// The sound's way to the audio device so far.
winsound window_sound(frontend* fe);

// Open later windows on SDL's dummy video driver (no display needed).
void window_offscreen();
// Resize the window as a user would.
void window_setsize(frontend* fe, int w, int h);
