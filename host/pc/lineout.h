// The PC's line out: what the sound card plays, as 16-bit mono samples at
// lineout_rate, in the PC's time. The card sets the level (its DAC holds
// each sample for the sample's period); the line out samples it at its own
// rate. A frontend takes the samples as it shows the screen and plays them;
// a run without a frontend takes them itself (to a WAV file) or lets them go.
#pragma once
#include <cstdint>
#include <vector>

constexpr unsigned lineout_rate = 44100;

struct lineoutstate {
    std::vector<int16_t> samples;  // put out and not yet taken
    uint64_t emitted;              // samples put out since power-on
    uint64_t dropped;              // of them, left untaken too long and dropped
    int16_t level;                 // what the card's DAC holds now
};
extern lineoutstate lineout;

// The line out up to the moment ns (samples before it), at the level that
// held until then; then the new level.
void lineout_until(uint64_t ns);
void lineout_set(uint64_t ns, int16_t level);
// The samples put out so far, taken away.
std::vector<int16_t> lineout_take();

// Power on: silence, nothing put out; the PC's time 0 is sample 0.
void lineout_poweron();
