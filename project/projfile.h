// Project files: qzrec then miscrec, byte for byte, 1125 bytes, no header.
#pragma once
#include <cstdint>

constexpr int projsize = 225 + 900;

// The project as the bytes of its file, and back.
void packintro(uint8_t (&img)[projsize]);
void unpackintro(const uint8_t (&img)[projsize]);

// Load the project file name (a DOS file name) over the project in memory,
// as the editor's load does: false when it can't be opened, the project then
// unchanged. size (when given) gets the file's size in bytes.
bool projload(const char* name, long* size = nullptr);

// The editor's save and load commands: ask for a base name over the list of
// "*.qz" files, then write or read base name + ".QZ" and repaint the editor.
void saveintro();
void loadintro();
