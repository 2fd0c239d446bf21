// The terminal's input bytes decoded into BIOS key words and mouse events.
// Pure: bytes in, events out; the caller owns the clock and the Esc delay.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct termevent {
    enum kind : uint8_t { key, mousemove, mousebutton } what;
    uint16_t word;  // key: the BIOS key word
    int col, row;   // mouse: the cell, from 0
    int button;     // mousebutton: 0 left, 1 right, 2 middle
    bool down;
};

struct termkeys {
    std::string buf;     // bytes of a sequence not complete yet, at most termkeys_longest
    bool skip = false;   // inside a sequence longer than termkeys_longest: dropped up to its final byte
    bool paste = false;  // inside a bracketed paste: text only
    bool pastecr = false;  // the last pasted byte was CR (CR LF is one Enter)
    int x10button = -1;  // the button of the last X10 mouse press
};

// The longest escape sequence of any kind (CSI, SS3, with or without an Alt
// prefix) that the decoder takes; a longer one is noise and dropped whole.
constexpr size_t termkeys_longest = 64;

// Decode bytes; what completes a key or a mouse report goes to out, an
// incomplete sequence waits in the decoder. Unknown sequences are dropped.
// The keys of a byte stream are the same however reads cut it, and the work
// is linear in its length.
void termkeys_feed(termkeys& d, const char* bytes, size_t n, std::vector<termevent>& out);
inline void termkeys_feed(termkeys& d, const std::string& s, std::vector<termevent>& out)
{
    termkeys_feed(d, s.data(), s.size(), out);
}

// True while bytes wait for more: the caller waits the Esc delay, then calls
// termkeys_flush.
bool termkeys_pending(const termkeys& d);

// Nothing more came: a lone Esc is the Esc key, Esc with one character is Alt
// with that key, two Esc are two Esc keys, a cut-off sequence is dropped, a
// paste ends.
void termkeys_flush(termkeys& d, std::vector<termevent>& out);

// The Esc delay in milliseconds from the value of QZ_ESCDELAY (nullptr when
// unset): a whole number from 0 to 5000, else the default.
constexpr int termkeys_default_escdelay = 25;
int termkeys_escdelay(const char* env);
