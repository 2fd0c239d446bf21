#include "host/window_keys.h"

#include "host/cp437.h"
#include "host/memfront.h"

namespace {

// Set 1 scan codes of the main block: the key's own code; with Shift, Ctrl
// and Alt the BIOS keeps it, except where the tables below say otherwise.
uint8_t mainscan(SDL_Scancode sc)
{
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return (uint8_t)(0x02 + (sc - SDL_SCANCODE_1));
    switch (sc) {
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_SPACE: return 0x39;
    default: return 0;
    }
}

// Alt with a key of the main block: character 0; the digit row and - =
// move to 78h..83h.
uint16_t altmain(SDL_Scancode sc, uint8_t scan)
{
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return (uint16_t)((0x78 + (sc - SDL_SCANCODE_1)) << 8);
    if (sc == SDL_SCANCODE_MINUS)
        return 0x8200;
    if (sc == SDL_SCANCODE_EQUALS)
        return 0x8300;
    if (sc == SDL_SCANCODE_SPACE)
        return 0x3920;
    return (uint16_t)(scan << 8);
}

// Ctrl with a key of the main block: the control character where there is one.
uint16_t ctrlmain(SDL_Scancode sc, SDL_Keycode sym, uint8_t scan)
{
    if (sym >= 'a' && sym <= 'z')
        return (uint16_t)(scan << 8 | (sym - 'a' + 1));
    switch (sc) {
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A1B;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B1D;
    case SDL_SCANCODE_BACKSLASH: return 0x2B1C;
    case SDL_SCANCODE_MINUS: return 0x0C1F;
    case SDL_SCANCODE_2: return 0x0300;
    case SDL_SCANCODE_6: return 0x071E;
    case SDL_SCANCODE_SPACE: return 0x3920;
    default: return 0;
    }
}

// The cursor block: plain (with E0h), Ctrl and Alt forms.
struct navkey {
    SDL_Scancode sc;
    uint8_t scan, ctrl, alt;
};
const navkey navkeys[] = {
    {SDL_SCANCODE_UP, 0x48, 0x8D, 0x98},     {SDL_SCANCODE_DOWN, 0x50, 0x91, 0xA0},
    {SDL_SCANCODE_LEFT, 0x4B, 0x73, 0x9B},   {SDL_SCANCODE_RIGHT, 0x4D, 0x74, 0x9D},
    {SDL_SCANCODE_HOME, 0x47, 0x77, 0x97},   {SDL_SCANCODE_END, 0x4F, 0x75, 0x9F},
    {SDL_SCANCODE_PAGEUP, 0x49, 0x84, 0x99}, {SDL_SCANCODE_PAGEDOWN, 0x51, 0x76, 0xA1},
    {SDL_SCANCODE_INSERT, 0x52, 0x92, 0xA2}, {SDL_SCANCODE_DELETE, 0x53, 0x93, 0xA3},
};

// The keypad's digit keys, as cursor keys when Num Lock is off (character 0).
struct padkey {
    SDL_Scancode sc;
    uint8_t scan, ctrl;
};
const padkey padkeys[] = {
    {SDL_SCANCODE_KP_7, 0x47, 0x77}, {SDL_SCANCODE_KP_8, 0x48, 0x8D}, {SDL_SCANCODE_KP_9, 0x49, 0x84},
    {SDL_SCANCODE_KP_4, 0x4B, 0x73}, {SDL_SCANCODE_KP_5, 0x4C, 0x8F}, {SDL_SCANCODE_KP_6, 0x4D, 0x74},
    {SDL_SCANCODE_KP_1, 0x4F, 0x75}, {SDL_SCANCODE_KP_2, 0x50, 0x91}, {SDL_SCANCODE_KP_3, 0x51, 0x76},
    {SDL_SCANCODE_KP_0, 0x52, 0x92}, {SDL_SCANCODE_KP_PERIOD, 0x53, 0x93},
};

// F1..F12: plain, Shift, Ctrl, Alt.
uint16_t fkey(int n, bool shift, bool ctrl, bool alt)
{
    uint8_t s;
    if (n <= 10)
        s = (uint8_t)(alt ? 0x67 + n : ctrl ? 0x5D + n : shift ? 0x53 + n : 0x3A + n);
    else
        s = (uint8_t)((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + (n - 11));
    return (uint16_t)(s << 8);
}

}  // namespace

keyresult window_keydown(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, uint16_t& word)
{
    const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT,
               numlock = mod & KMOD_NUM;
    auto give = [&](uint16_t w) {
        word = w;
        return w ? key_word : key_none;
    };

    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return give(fkey(sc - SDL_SCANCODE_F1 + 1, shift, ctrl, alt));
    for (const navkey& k : navkeys)
        if (k.sc == sc)
            return give(alt ? (uint16_t)(k.alt << 8)
                            : (uint16_t)((ctrl ? k.ctrl : k.scan) << 8 | 0xE0));
    for (const padkey& k : padkeys)
        if (k.sc == sc) {
            if (numlock && !ctrl && !alt) {
                word = (uint16_t)(k.scan << 8);
                return key_text;
            }
            return give(alt ? 0 : (uint16_t)((ctrl ? k.ctrl : k.scan) << 8));
        }

    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return give(alt ? 0x0100 : 0x011B);
    case SDL_SCANCODE_RETURN: return give(alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D);
    case SDL_SCANCODE_KP_ENTER: return give(alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D);
    case SDL_SCANCODE_BACKSPACE: return give(alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08);
    case SDL_SCANCODE_TAB: return give(alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09);
    case SDL_SCANCODE_KP_DIVIDE:
        if (alt || ctrl)
            return give(alt ? 0xA400 : 0x9500);
        word = 0xE000;
        return key_text;
    case SDL_SCANCODE_KP_MULTIPLY:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS: {
        uint8_t s = sc == SDL_SCANCODE_KP_MULTIPLY ? 0x37 : sc == SDL_SCANCODE_KP_MINUS ? 0x4A : 0x4E;
        if (alt)
            return give((uint16_t)(s << 8));
        if (ctrl)
            return give(sc == SDL_SCANCODE_KP_MULTIPLY ? 0x9600 : sc == SDL_SCANCODE_KP_MINUS ? 0x8E00 : 0x9000);
        word = (uint16_t)(s << 8);
        return key_text;
    }
    default: break;
    }

    uint8_t scan = mainscan(sc);
    if (!scan)
        return key_none;
    if (alt)
        return give(altmain(sc, scan));
    if (ctrl)
        return give(ctrlmain(sc, sym, scan));
    word = (uint16_t)(scan << 8);
    return key_text;
}

std::vector<uint16_t> window_textwords(const char* utf8, uint8_t scan)
{
    std::vector<uint16_t> out;
    const unsigned char* p = (const unsigned char*)utf8;
    while (*p) {
        char32_t u;
        int n;
        if (*p < 0x80) {
            u = *p;
            n = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            u = *p & 0x1F;
            n = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            u = *p & 0x0F;
            n = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            u = *p & 0x07;
            n = 4;
        } else {
            ++p;  // a stray continuation byte
            continue;
        }
        int i = 1;
        for (; i < n && (p[i] & 0xC0) == 0x80; ++i)
            u = u << 6 | (p[i] & 0x3F);
        p += i;
        if (i < n)
            continue;  // cut short
        int c = cp437_from_unicode(u);
        if (c < 0)
            continue;
        uint8_t s = scan ? scan : (uint8_t)(c < 0x80 ? keyword_for_char((unsigned char)c) >> 8 : 0);
        out.push_back((uint16_t)(s << 8 | c));
        scan = 0;
    }
    return out;
}
