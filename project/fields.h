// Editing one value of the intro project in place with the line input: the
// cursor goes to the value's cell, the field is pre-filled with the current
// value, and the result is stored without a range test.
#pragma once
#include <cstddef>
#include <cstdint>

#include "project/qzrec.h"

// A decimal number as the editor reads it back: leading blanks, an optional
// sign, digits up to the first other character; no digit gives 0. The value
// wraps like the number's low bits, so any width can be taken from it.
uint32_t readnumber(const char* s);

// x and y count from 1, as gotoxy takes them.
void editname(char (&field)[namelen], int x, int y, uint8_t attr);
void editnumber(uint8_t& field, int x, int y, int len, int mode, uint8_t attr);
void editnumber(uint16_t& field, int x, int y, int len, int mode, uint8_t attr);
// A picture fade's direction: the string from byte 2 of its parameter block.
void editfadedir(uint8_t (&info)[9], int x, int y);
// A text fade's direction: the one character in byte 1 of its parameter block.
void edittextdir(uint8_t (&info)[5], int x, int y);

// The picture fade direction: the string from byte 2 as far as its zero
// within the block, at most 7 characters.
constexpr size_t fadedirmax = 7;
const char* fadedirstr(const uint8_t (&info)[9]);
