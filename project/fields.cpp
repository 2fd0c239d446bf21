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
    // Edited in a copy that surely ends in a zero byte: a loaded field may
    // hold nine characters. The zeros behind the copy end the screen string
    // also when a loaded name ends in a colour escape, which takes the
    // name's zero as its attribute. A name left as it was is not written
    // back, so the bytes behind its end stay, byte 8 included; a changed one
    // is written with its zero, and the bytes behind that stay as they were.
    char buf[81] = {};
    const char* was = namestr(field);
    std::strcpy(buf, was);
    std::string before = was;
    gotoxy(x, y);
    input(buf, namelen - 1, input_upper, attr);
    if (before != buf)
        std::memcpy(field, buf, std::strlen(buf) + 1);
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
