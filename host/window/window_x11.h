// The X display's errors kept from ending the program: Xlib's own handlers
// print and exit on any protocol error and on a lost connection.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

// Before SDL's video starts on X11: handlers of ours in the X library that
// count a protocol error and note a lost connection, and return. SDL keeps
// them as the ones it restores.
void x11_guard();

// The display of win: its loss ends nothing (the exit Xlib would make after
// the handlers returns too). The X window's id; 0 when win is not on X11.
unsigned long x11_watch(SDL_Window* win);

// Whether ev (SDL_SYSWMEVENT, when they are enabled) tells that the X window
// was destroyed (by another client: ours are kept).
bool x11_destroyed(const SDL_Event& ev, unsigned long xwindow);

// Releases of the SDL buttons (a mask of SDL_BUTTON()) sent to win's own
// event queue: SDL takes a button as held whose release came while the
// window was hidden, and would let its next press pass unseen.
void x11_release(SDL_Window* win, uint32_t buttons);

// Whether a display connection was lost; the protocol errors so far.
bool x11_lost();
int x11_errors();
