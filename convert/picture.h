// Pictures from today's files into the intro's: a PNG, JPEG, GIF, BMP or PCX
// picture of any size decoded to RGB, fitted to the 320x200 screen (whose
// pixels are 1.2 times as tall as wide: the screen is 4:3), and quantised
// to at most N colours of the VGA's 6-bit registers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: w x h pixels of red, green, blue, row by row from the
// top. Transparent pixels are black, as the intro's screen behind them.
struct rgbpicture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string format;  // "PNG", "JPEG", ...
};

constexpr long picturemaxpixels = 100L << 20;  // larger pictures are refused unread

// Decode a whole file held in memory; false, with the reason for a person
// in why ("a truncated JPEG", "a 16-colour PCX picture: not supported"),
// when it is damaged or of a kind not read.
bool picture_decode(const uint8_t* data, size_t n, rgbpicture& p, std::string& why);

enum picturefit { fit_fill, fit_fit, fit_stretch };

struct pictureoptions {
    picturefit fit = fit_fill;
    int colours = 239;  // 2 to 256: indices 0 to colours - 1
    bool dither = true;
};

// The intro's picture and what was done to make it.
struct introimage {
    std::vector<uint8_t> pixels;  // 64000
    uint8_t pal[768];             // 8-bit values whose top 6 bits are the register values
    int cropx, cropy, cropw, croph;  // the part of the source used
    int areax, areay, areaw, areah;  // where it lies on the screen (--fit leaves black around it)
    int used;                        // colours the pixels use
    double psnr;                     // against the scaled source, both slightly blurred, in dB
};

// The picture fitted and quantised by the options; false with why when the
// quantiser fails.
bool picture_make(const rgbpicture& src, const pictureoptions& o, introimage& out, std::string& why);

// The scaled source and the picture as the screen shows it compared after
// a slight blur (1-2-1 each way), so that dithering counts as the eye sees
// it: the peak signal-to-noise ratio in dB (99 for identical pictures).
double picture_psnr(const uint8_t* refrgb, const uint8_t* pixels, const uint8_t* pal, int w, int h);
