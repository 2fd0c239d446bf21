// The table screen of the coordinate editor, and the two helpers of its
// graphics commands: the font picture's palette and the message strip.
#pragma once
#include <cstdint>

// All 95 characters with their marks ("[ ]" not set, "[X]", "[Y]"), the cell
// size and the help line, in attribute 0Fh. Does not clear the screen first.
void showcrds(const uint8_t* crds, uint8_t charx, uint8_t chary);

// Colour registers 0 to 255 from the last 768 bytes of a PCX file, each byte
// divided by 4. A file shorter than 768 bytes gives 0 for the bytes that
// would lie before its start, as the compile's font palette does. A file
// that can't be opened: "File not found." in
// the message strip, a key, registers unchanged. Graphics mode only.
void read_palette(const char* file);

// Blank the top strip of the graphics screen with the fill style and put the
// text position at 0, 0.
void clearinput();
