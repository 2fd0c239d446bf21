/*
 * Turns characters and keys without a character into BIOS key words, using constant tables and no
 * changing state. Characters go through key_char, which finds the key in the US layout and then
 * applies Alt, Ctrl or Shift. Other keys go through key_special, which picks a table or a formula
 * by the key's place in the pckey enum, so the order of that enum and of the tables must agree.
 * The keypad and function key helpers at the end build on key_special. A result of 0 means that
 * there is no key word.
 */
#include "host/pc/keyboard.h"

#include <cstring>

namespace {

// The US layout of the main block: runs of keys with consecutive scan
// codes, each key's character and its character with Shift.
struct keyrow {
    uint8_t first;
    const char* plain;
    const char* shifted;
};
// A key's scan code is first plus its place in the string, so both strings of a row must be
// equally long and follow the scan codes without a gap.
const keyrow usrows[] = {
    {scan_1, "1234567890-=", "!@#$%^&*()_+"},
    {scan_q, "qwertyuiop[]", "QWERTYUIOP{}"},
    {scan_a, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scan_backslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// The cursor block and the keypad's digit keys share their scan codes and
// their Ctrl forms; the cursor block adds E0h, and Alt forms of its own.
struct navkey {
    uint8_t scan, ctrl, alt;
};
// In the order of pk_up to pk_del and equally of pk_padup to pk_padcenter, since key_special
// indexes it by the distance from either start. The last entry is reached from the keypad alone.
const navkey navkeys[] = {
    {scan_up, 0x8D, 0x98},   {scan_down, 0x91, 0xA0}, {scan_left, 0x73, 0x9B}, {scan_right, 0x74, 0x9D},
    {scan_home, 0x77, 0x97}, {scan_end, 0x75, 0x9F},  {scan_pgup, 0x84, 0x99}, {scan_pgdn, 0x76, 0xA1},
    {scan_ins, 0x92, 0xA2},  {scan_del, 0x93, 0xA3},  {scan_padcenter, 0x8F, 0},
};

// Keys whose forms follow no rule: plain, Shift, Ctrl, Alt.
struct forms {
    uint16_t plain, shift, ctrl, alt;
};
forms formsof(pckey k)
{
    switch (k) {
    case pk_enter: return {key_enter, key_enter, 0x1C0A, 0x1C00};
    case pk_padenter: return {0xE00D, 0xE00D, 0xE00A, 0xA600};
    case pk_tab: return {key_tab, 0x0F00, 0x9400, 0xA500};
    case pk_backspace: return {key_backspace, key_backspace, 0x0E7F, 0x0E00};
    case pk_esc: return {key_esc, key_esc, key_esc, 0x0100};
    case pk_padslash: return {0xE02F, 0xE02F, 0x9500, 0xA400};
    case pk_padstar: return {0x372A, 0x372A, 0x9600, 0x3700};
    case pk_padminus: return {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    case pk_padplus: return {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    default: return {0, 0, 0, 0};
    }
}

// The keypad's digit keys by the digit they type (10: the decimal point).
const pckey paddigits[] = {pk_padins,  pk_padend,   pk_paddown, pk_padpgdn, pk_padleft, pk_padcenter,
                           pk_padright, pk_padhome, pk_padup,   pk_padpgup, pk_paddel};

}  // namespace

uint8_t key_scanof(unsigned char c)
{
    // strchr would find the string's terminator for 0 and give a scan code for it.
    if (c == 0)
        return 0;
    for (const keyrow& r : usrows) {
        // For 'r' the place in the second row is 3, giving 0x10 + 3 = 0x13.
        if (const char* p = std::strchr(r.plain, c))
            return (uint8_t)(r.first + (p - r.plain));
        if (const char* p = std::strchr(r.shifted, c))
            return (uint8_t)(r.first + (p - r.shifted));
    }
    switch (c) {
    case ' ': return scan_space;
    case 13: return scan_enter;
    case 8: return scan_backspace;
    case 9: return scan_tab;
    case 27: return scan_esc;
    default: return 0;
    }
}

uint16_t key_typed(unsigned char c) { return (uint16_t)(key_scanof(c) << 8 | c); }

unsigned char key_shifted(unsigned char c)
{
    if (c == 0)
        return c;
    for (const keyrow& r : usrows)
        if (const char* p = std::strchr(r.plain, c))
            return (unsigned char)r.shifted[p - r.plain];
    // Characters that already need Shift, such as 'A', come back unchanged, as do those not in the
    // table.
    return c;
}

uint16_t key_alt(uint8_t scan)
{
    // The 1 key (02h) gives 0x7800 and the = key (0Dh) 0x8300.
    if (scan >= scan_1 && scan <= scan_equals)
        return (uint16_t)((0x76 + scan) << 8);
    if (scan == scan_space)
        return scan_space << 8 | ' ';
    return (uint16_t)(scan << 8);
}

uint16_t key_ctrl(uint8_t scan, unsigned char c)
{
    // Both cases give the same control character: 'c' and 'C' become 3, so with scan code 2Eh the
    // word is 0x2E03.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return (uint16_t)(scan << 8 | (c & 0x1F));
    switch (scan) {
    case scan_lbracket: return scan_lbracket << 8 | 0x1B;
    case scan_rbracket: return scan_rbracket << 8 | 0x1D;
    case scan_backslash: return scan_backslash << 8 | 0x1C;
    case scan_2: return scan_2 << 8;  // Ctrl-@
    case scan_6: return scan_6 << 8 | 0x1E;
    case scan_minus: return scan_minus << 8 | 0x1F;
    case scan_space: return scan_space << 8 | ' ';
    default: return 0;
    }
}

uint16_t key_char(unsigned char c, int mods)
{
    // Bytes from 80h up have no key in the layout, so they pass with scan code 0, and have no Alt
    // or Ctrl form.
    if (c >= 0x80)
        return mods & (mod_alt | mod_ctrl) ? 0 : c;
    if (c < 0x20 || c == 0x7F)
        return 0;
    // Space is the same word, 0x3920, under every modifier, so it is settled before they are
    // looked at.
    if (c == ' ')
        return key_typed(' ');
    uint8_t scan = key_scanof(c);
    if (mods & mod_alt)
        return key_alt(scan);
    if (mods & mod_ctrl)
        return key_ctrl(scan, c);
    return key_typed(mods & mod_shift ? key_shifted(c) : c);
}

uint16_t key_special(pckey k, int mods)
{
    const bool alt = mods & mod_alt, ctrl = mods & mod_ctrl, shift = mods & mod_shift;
    if (k <= pk_del) {
        // Left gives 0x4BE0, with Ctrl 0x73E0 and with Alt 0x9B00; Shift changes nothing.
        const navkey& n = navkeys[k - pk_up];
        return alt ? (uint16_t)(n.alt << 8) : (uint16_t)((ctrl ? n.ctrl : n.scan) << 8 | 0xE0);
    }
    if (k <= pk_padcenter) {
        const navkey& n = navkeys[k - pk_padup];
        return alt ? 0 : (uint16_t)((ctrl ? n.ctrl : n.scan) << 8);
    }
    if (k <= pk_f12) {
        int n = k - pk_f1;  // 0 to 11
        // F1 to F10 and the later pair F11 and F12 have separate runs of codes. Alt-F3 is 0x68 +
        // 2, so 0x6A00; Shift-F12 is 0x87 + 1, so 0x8800.
        if (n < 10)
            return (uint16_t)(((alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : scan_f1) + n) << 8);
        return (uint16_t)(((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + n - 10) << 8);
    }
    forms f = formsof(k);
    return alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.plain;
}

uint16_t key_paddigit(int digit)
{
    if (digit < 0 || digit > 10)
        return 0;
    // Without modifiers the keypad word's low byte is 0, so the character can be merged in: 7
    // gives 0x4700 | 0x37 = 0x4737.
    return (uint16_t)(key_special(paddigits[digit], 0) | (digit == 10 ? '.' : '0' + digit));
}

// Out of range numbers give the decimal point's key, whereas key_paddigit answers 0 for them.
pckey key_padkey(int digit) { return paddigits[digit < 0 || digit > 10 ? 10 : digit]; }

uint16_t key_altletter(char letter)
{
    return (uint16_t)(key_scanof((unsigned char)(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter)) << 8);
}

uint16_t key_fn(int n) { return n >= 1 && n <= 12 ? key_special((pckey)(pk_f1 + n - 1), 0) : 0; }
