#include "project/fields.h"

#include <cstdio>
#include <cstring>

#include "host/dos.h"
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
    // hold nine characters. Bytes behind the new end stay as they were. The
    // zeros behind the copy end the screen string also when a loaded name
    // ends in a colour escape, which takes the name's zero as its attribute.
    char buf[81] = {};
    std::memcpy(buf, field, namelen);
    buf[namelen - 1] = 0;
    gotoxy(x, y);
    input(buf, namelen - 1, 1, attr);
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
    static char buf[3];
    size_t n = strnlen(reinterpret_cast<const char*>(info + 2), 2);
    std::memcpy(buf, info + 2, n);
    buf[n] = 0;
    return buf;
}

void editfadedir(uint8_t (&info)[9], int x, int y)
{
    char buf[81] = {};
    std::snprintf(buf, sizeof buf, "%s", fadedirstr(info));
    gotoxy(x, y);
    input(buf, 2, 1, 0x78);
    std::memcpy(info + 2, buf, std::strlen(buf) + 1);  // at most bytes 2 to 4
}

void edittextdir(uint8_t (&info)[5], int x, int y)
{
    char buf[81] = {(char)info[1], 0};
    gotoxy(x, y);
    input(buf, 1, 1, 0x78);
    info[1] = (uint8_t)buf[0];
}
