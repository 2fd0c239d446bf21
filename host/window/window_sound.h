// The line out's way to an audio device that plays at its own clock, with no
// SDL: at each frame the device's queue is looked at and the frame's samples
// are queued, some dropped or doubled so that the queue stays near its lead
// however far the device's clock and the host's drift apart.
#pragma once
#include <cstdint>
#include <vector>

#include "host/pc/lineout.h"

// Sound plays this far behind the PC's time, so that a late frame does not
// leave a gap; a queue longer than its lead and soundover is let go (the
// device stopped taking).
constexpr uint32_t soundlead = lineout_rate / 16;       // 62 ms
constexpr uint32_t soundover = lineout_rate * 3 / 16;   // 188 ms

// The lead for a device that takes its samples chunk at a time: 62 ms, or
// more when its chunk is so large that the queue would run dry before a take.
uint32_t sound_lead(uint32_t chunk);

// The sound's way to the audio device so far: the samples waiting in its
// queue, lowest and highest seen at a frame since the sound began, how
// often the queue ran dry after that (a gap) or was let go for lagging too
// far behind, the samples dropped or doubled to follow the device's clock,
// the samples queued. level is the queue's average over the last frames
// (samples, about half a second), phase where the next steered sample is,
// lead the device's (sound_lead).
struct winsound {
    bool started = false;
    uint32_t minqueued = UINT32_MAX, maxqueued = 0;
    int gaps = 0, cleared = 0;
    uint64_t steered = 0, phase = 0, queued = 0;
    double level = 0;
    uint32_t lead = soundlead;
};

// What to do with the device at a frame.
struct soundstep {
    bool clear = false;          // let the device's queue go first
    std::vector<int16_t> queue;  // then queue these
};

// One frame's samples s, with queued samples waiting in the device's queue.
// Within 5 ms of the lead nothing is steered; further off a share of the
// samples is dropped (queue too long) or doubled (too short), growing with
// the distance to one in 50 at 40 ms: a device up to 2 % off the host's
// clock is followed without a gap. An empty queue gets the lead of silence
// first.
soundstep sound_step(winsound& w, uint32_t queued, const std::vector<int16_t>& s);
