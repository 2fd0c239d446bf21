// Running a compiled intro on the built-in machine (host/pc/x86): in a
// window, or without a display for scripts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/pc/frontend.h"

// What qz play asks of the machine besides the intro.
struct playopts {
    std::string intro;  // the DOS file name of the current directory
    struct frameout {
        int frame;         // the player's frame, 1 to 65535
        std::string file;  // a host path
        bool png;          // --shot: a PNG picture; --dump: the player's test dump
    };
    std::vector<frameout> frames;
    int key = 0;               // --key N: a key after frame N (the player's switch /K:N)
    double wavseconds = 0;     // --wav SECONDS FILE
    std::string wavfile;
    std::string screenfile;    // --screen FILE
    int timeout = 0;           // --timeout SECONDS: a run without a display ends after that much real time (0: 60)
    double videoseconds = 0;   // --video SECONDS FILE (a run of its own)
    std::string videofile;
    int videow = 960, videoh = 720;  // --size WxH
    // Without a display when any output is asked for; else in a window.
    bool headless() const
    {
        return !frames.empty() || !wavfile.empty() || !screenfile.empty() || !videofile.empty();
    }
};

// The real time a run without a display has by default, in seconds.
constexpr int play_timeout = 60;

// Opens the window a play shows in (start-up hands the window frontend's).
using playwindow = frontend* (*)(const char** why);

// Play the intro on the built-in machine: headless, the outputs written and
// the status the intro's exit code (0 when the run was ended after the last
// output), 1 with a message on err when an output could not be made or the
// intro asked for what the machine does not provide; in a window (opened
// through openwindow), paced to 70 frames a second with its sound, the ANSI
// screen shown until a key when it ends, the status the intro's exit code.
int playmachine(const playopts& o, playwindow openwindow, FILE* err);

// The layout of --screen's file: the text screen the intro leaves (4000
// bytes), the video mode, cursor row and column, the exit code, how the
// intro ended (0 by itself), 1, whether keys were left, DOS's break checking,
// the interrupt masks (ports 21h and A1h) before the intro and after it, how
// many of the 16 hardware interrupt vectors it left changed, 3 zero bytes:
// the record of the player tests' TRUN.COM.
constexpr size_t play_screensize = 4016;
struct machineresult;
// That record of the machine's run that just ended (the PC as it left it).
std::vector<uint8_t> play_screenrecord(const machineresult& r);

// The WAV file of 16-bit mono samples at rate.
bool play_writewav(const std::string& path, const std::vector<int16_t>& samples, unsigned rate);

// The player's command tail for the outputs: the last frame a /T (it ends
// the intro after its dump), the others /D, and /K for the key.
std::string play_tail(const std::vector<int>& frames, int key);

// How the machine's run ended, for a person ("the intro ..."): empty when
// the intro ended by itself with code 0 or the run was ended after its
// outputs; limit_ns is the limit of a run that reached it.
std::string play_endmessage(const machineresult& r, uint64_t limit_ns);

// The last line the intro wrote to the console (its message), without the
// line end.
std::string play_lastline(const std::string& console);
