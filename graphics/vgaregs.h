// The VGA colour registers, the retrace wait, a word copy and a scroll into
// the frame buffer, straight through the ports and segment A000h.
#pragma once
#include <cstdint>

// Colour components are 6 bits; only the low byte of each goes to the DAC.
void SETRGB(uint16_t colour, uint16_t red, uint16_t green, uint16_t blue);
void SETRGB2(uint16_t red, uint16_t green, uint16_t blue);  // the colour after the last one set
void SETALLRGB(const uint8_t* table);                       // colours 0 to 254 from 255 triples
void GETRGB(uint16_t colour, uint8_t* rgb);
void GETRGB2(uint8_t* rgb);                                 // the colour after the last one read

// Wait until a vertical retrace has begun, then until it is over.
void RWAIT();

// Copy count 16-bit words, lowest address first.
void ASMMEMMOVE(uint8_t* dst, const uint8_t* src, uint16_t count);

// Scroll a 320x200 picture into the frame buffer from below, step lines a
// frame. A step that does not divide 200 ends with a shorter last step, and
// a step of 0 shows the picture at once: the scroll always ends with the
// whole picture on the screen.
void PANUP(const uint8_t* picture, uint16_t step);
