#include "project/fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/pc/dos.h"
#include "shell/input.h"

uint32_t readnumber(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    bool minus = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    uint32_t n = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        n = n * 10 + (uint32_t)(*s - '0');
    return minus ? 0u - n : n;
}

void editname(char (&field)[namelen], int x, int y, uint8_t attr)
{
    // The field's bytes are edited in place: Backspace zeroes what it
    // removes, typing writes its characters and a zero behind them, Esc
    // zeroes the first byte; the bytes behind stay as they were. A loaded
    // field of nine characters edits as its first eight (a copy, with a zero
    // past the field, keeps the line input inside it): its byte 8 becomes
    // the zero only when the name changes and still has eight characters.
    char buf[81] = {};
    std::memcpy(buf, field, namelen);
    const bool full = strnlen(field, namelen - 1) == namelen - 1;
    if (full)
        buf[namelen - 1] = 0;
    gotoxy(x, y);
    input(buf, namelen - 1, input_upper, attr);
    if (full) {
        bool changed = std::memcmp(buf, field, namelen - 1) != 0;
        buf[namelen - 1] = changed && std::strlen(buf) == namelen - 1 ? 0 : field[namelen - 1];
    }
    std::memcpy(field, buf, namelen);
}

static uint32_t editvalue(unsigned value, int x, int y, int len, int mode, uint8_t attr)
{
    char buf[81];
    std::snprintf(buf, sizeof buf, "%u", value);
    gotoxy(x, y);
    input(buf, len, mode, attr);
    return readnumber(buf);
}

void editnumber(uint8_t& field, int x, int y, int len, int mode, uint8_t attr)
{
    field = (uint8_t)editvalue(field, x, y, len, mode, attr);
}

void editnumber(uint16_t& field, int x, int y, int len, int mode, uint8_t attr)
{
    field = (uint16_t)editvalue(field, x, y, len, mode, attr);
}

const char* fadedirstr(const uint8_t (&info)[9])
{
    static char buf[fadedirmax + 1];
    size_t n = strnlen(reinterpret_cast<const char*>(info + 2), fadedirmax);
    std::memcpy(buf, info + 2, n);
    buf[n] = 0;
    return buf;
}

void editfadedir(uint8_t (&info)[9], int x, int y)
{
    // Typed directions have at most 2 characters; a longer loaded one can be
    // kept or shortened, and is written back only when it changed.
    char buf[81] = {};
    std::strcpy(buf, fadedirstr(info));
    std::string before = buf;
    gotoxy(x, y);
    input(buf, 2, input_upper, 0x78);
    if (before != buf)
        std::memcpy(info + 2, buf, std::min<size_t>(std::strlen(buf) + 1, fadedirmax));
}

void edittextdir(uint8_t (&info)[5], int x, int y)
{
    char buf[81] = {(char)info[1], 0};
    gotoxy(x, y);
    input(buf, 1, input_upper, 0x78);
    info[1] = (uint8_t)buf[0];
}
