// A video file of the PC's screen and line out, made with the FFmpeg
// libraries (host/video/avapi.h): 70 frames a second, each the screen as the
// window draws it (host/window/window_render.h) scaled to the video's size
// by nearest neighbour, and the line out's 44100 Hz mono samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The container and codecs, by the file's extension.
enum videokind {
    video_mp4,   // .mp4: H.264 (4:2:0) and AAC
    video_webm,  // .webm: VP9 (4:2:0) and Opus
    video_mkv,   // .mkv: FFV1 (RGB, lossless) and FLAC
    video_gif,   // .gif: 256 colours a frame, 50 frames a second (delays of 2/100 s), no sound
};
// The kind the name's extension (in any case) asks for; false for another.
bool video_kindof(const std::string& path, videokind& kind);

constexpr int video_fps = 70;

// One screen as the display shows it.
struct videoscreen {
    bool graphics = false;  // the 320x200 frame buffer through dac; else the text cells
    bool mono = false;      // the text in the monochrome colours
    uint8_t pixels[64000] = {};
    uint8_t dac[768] = {};
    uint8_t cells[4000] = {};
    int curx = -1, cury = -1;  // the cursor's cell from 0 (none when off the screen)
};

struct videowriter;

// Whether the libraries are there; false with what to install in why.
bool video_available(std::string& why);

// Begin the video at path, w x h pixels (both even); null with the reason in
// why (the libraries missing: what to install). The file is written as the
// frames come.
videowriter* video_open(const std::string& path, videokind kind, int w, int h, std::string& why);
// The next frame.
bool video_frame(videowriter* v, const videoscreen& s, std::string& why);
// The next samples of the sound (let go for a video without sound).
bool video_sound(videowriter* v, const int16_t* samples, size_t n, std::string& why);
// Finish the file and free v: true when it is complete; false with the
// reason in why, the file removed. keep false: just remove it.
bool video_close(videowriter* v, bool keep, std::string& why);

// Remove the unfinished file at path, when it is a plain file.
void dropfile(const std::string& path);
