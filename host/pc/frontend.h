// What a frontend does for the emulated PC: show it, feed it input, keep time.
#pragma once
#include <cstdint>

struct frontend {
    virtual ~frontend() = default;
    // Show the current screen (text buffer and cursor, or the frame buffer and
    // the DAC, with the mouse pointer) where it changed; true when something
    // new was shown (or the bell rang).
    virtual bool present() = 0;
    // Wait up to timeout_ms for input (with host_forever, until it comes) and
    // feed it to the PC (host_pushkey, mouse_feed_*). Returns at once when
    // input arrives.
    virtual void poll(int timeout_ms) = 0;
    // Monotonic microseconds.
    virtual uint64_t now_us() = 0;
    // Graphics mode begins and ends; false when no display can show it.
    virtual bool graphics_begin() = 0;
    virtual void graphics_end() = 0;
    // Why it can show nothing any more (its window or display lost); nullptr
    // while it can.
    virtual const char* lost() { return nullptr; }
    // The sound was let go for want of an audio device.
    virtual bool silent() { return false; }
    // Input that came where the program did not look (a terminal's keys
    // while graphics mode showed in a window) is dropped.
    virtual void dropinput() {}
};

// The frontend in use. pc.fe points at it.
void host_attach(frontend* fe);
