// Formatted text output and line input on the graphics screen. Every text is
// laid on a bar of the background colour first, so that it never mixes with
// what was drawn there before.
#pragma once
#include <cstddef>

// Room of the formatted operations: a text or a line holds at most 139
// characters.
constexpr int gtextbuf = 140;

// Writes at (xloc, yloc); the current position stays where it was. Returns the
// number of characters formatted, 0 when the text is empty (nothing drawn).
int gprintfxy(int xloc, int yloc, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Writes at the current position and moves it behind the text.
int gprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One character at the current position, shown as itself; returns c.
int gputch(int c);
// Reads a character with getch and echoes it; returns it as a signed byte.
int ggetche();
// Line input at the current position, at most as many characters as fit
// before the viewport's right edge (less one for the cursor) and fewer than
// size. Returns buffer, or nullptr when no character fits (buffer empty).
char* ggets(char* buffer, size_t size);
// A line read with ggets and converted with vsscanf; the result of the scan.
int gscanf(const char* fmt, ...) __attribute__((format(scanf, 1, 2)));
// The same at (xloc, yloc); the current position goes back there afterwards.
int gscanfxy(int xloc, int yloc, const char* fmt, ...) __attribute__((format(scanf, 3, 4)));
