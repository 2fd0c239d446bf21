// The text screen writer: direct cell writes into the text buffer.
#pragma once
#include <cstdint>

extern uint8_t* scrn;  // cell (0, 0) of the text buffer, set once at start-up

// Byte 3 in a screen string makes the byte after it the attribute.
constexpr char colorescape = 3;

void scrnprint(const char* s, int x, int y, uint8_t attr);
void colorprint(int x, int x1, int y, uint8_t attr);
void clearwindow(int x, int y, int x1, int y1);
void makewindow(int x, int y, int x1, int y1);
