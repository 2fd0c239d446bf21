// qz play --video: the intro's first seconds as a video file, frame for frame
// as the display shows them at 70 a second, with the line out's sound.
#pragma once
#include <cstdio>

#include "play/play.h"

// An intro that ends within the seconds shows its end screen this long, and
// the video ends there.
constexpr int video_endframes = 3 * 70;

// Make o.videofile headless; the status as qz play's, 2 when the FFmpeg
// libraries are missing (err says what to install).
int play_video(const playopts& o, FILE* err);
