// Animated GIF files (Debian's giflib): frames of 256 colours, each with
// its own palette and delay, each written as the rectangle that changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct gifwriter;

// Begin the file at path, w x h pixels, playing in a loop; null with the
// reason in why.
gifwriter* gif_open(const std::string& path, int w, int h, std::string& why);
// The next frame: w x h colour indices into pal (00RRGGBBh), shown for
// delay hundredths of a second.
bool gif_frame(gifwriter* g, const uint8_t* pixels, const uint32_t* pal, int delay, std::string& why);
// Finish the file and free g; false with the reason in why.
bool gif_close(gifwriter* g, std::string& why);
