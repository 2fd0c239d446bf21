// What the player makes of an intro's music in the memory it has: the
// compiled intro run on the built-in machine until the player has loaded its
// module (its switch /M) and reports which samples are in memory.
#pragma once
#include <cstdint>
#include <string>

struct musicfit {
    bool ran = false;        // the player gave its report
    std::string why;         // when it did not
    int samples = 0;         // 31 or 15; 0 when no music plays
    int channels = 0;
    uint32_t blockbytes = 0;  // the memory block the music has
    uint8_t state[31] = {};  // each sample: 0 no data, 1 in memory, 2 left out
    bool nomem = false;      // no music: its tables and patterns did not fit
    uint32_t needbytes = 0;  // what they need
};

// The intro at the host path `path` (the current directory its drive C:,
// where the module is looked for).
musicfit play_musicfit(const std::string& path);
