// Keys of the window as BIOS key words (INT 16h function 10h): physical keys
// by their set 1 scan codes, characters from the text input in code page 437.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>
#include <vector>

// What a key going down gives.
enum keyresult {
    winkey_none,  // nothing: a shift key, a key the PC doesn't have
    winkey_word,  // word is the key word
    winkey_text,  // the character follows as text input; word holds the scan code (high byte)
};
keyresult window_keydown(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, uint16_t& word);

// The key words of text input: each character in code page 437 (characters
// it lacks are dropped), the first with scan, the others with the scan code
// of their key on a US keyboard.
std::vector<uint16_t> window_textwords(const char* utf8, uint8_t scan);
