// The PC keyboard as the BIOS reports it (INT 16h function 10h): a key word
// holds the character in its low byte and the key's scan code (set 1) in its
// high byte; E0h for the separate cursor block, 0 for other keys without a
// character. The US layout, with the Shift, Ctrl and Alt forms of every key.
// The one source of these facts for the frontends and the subsystems.
#pragma once
#include <cstdint>

// Scan codes of the keys (set 1).
enum scancode : uint8_t {
    scan_esc = 0x01,
    scan_1 = 0x02, scan_2, scan_3, scan_4, scan_5, scan_6, scan_7, scan_8, scan_9, scan_0,
    scan_minus = 0x0C, scan_equals = 0x0D, scan_backspace = 0x0E, scan_tab = 0x0F,
    scan_q = 0x10, scan_w, scan_e, scan_r, scan_t, scan_y, scan_u, scan_i, scan_o, scan_p,
    scan_lbracket = 0x1A, scan_rbracket = 0x1B, scan_enter = 0x1C,
    scan_a = 0x1E, scan_s, scan_d, scan_f, scan_g, scan_h, scan_j, scan_k, scan_l,
    scan_semicolon = 0x27, scan_quote = 0x28, scan_grave = 0x29, scan_backslash = 0x2B,
    scan_z = 0x2C, scan_x, scan_c, scan_v, scan_b, scan_n, scan_m,
    scan_comma = 0x33, scan_period = 0x34, scan_slash = 0x35, scan_padstar = 0x37, scan_space = 0x39,
    scan_f1 = 0x3B,
    scan_home = 0x47, scan_up = 0x48, scan_pgup = 0x49, scan_padminus = 0x4A, scan_left = 0x4B,
    scan_padcenter = 0x4C, scan_right = 0x4D, scan_padplus = 0x4E, scan_end = 0x4F, scan_down = 0x50,
    scan_pgdn = 0x51, scan_ins = 0x52, scan_del = 0x53,
    scan_iso = 0x56,  // the key between Shift and Z of an ISO keyboard
};

// The key word's scan code, for a switch over the second byte of getch.
constexpr uint8_t scanof(uint16_t keyword) { return (uint8_t)(keyword >> 8); }

// Named key words.
enum keyword : uint16_t {
    key_esc = scan_esc << 8 | 0x1B, key_enter = scan_enter << 8 | 0x0D,
    key_backspace = scan_backspace << 8 | 0x08, key_tab = scan_tab << 8 | 0x09,
    key_up = scan_up << 8 | 0xE0, key_down = scan_down << 8 | 0xE0, key_left = scan_left << 8 | 0xE0,
    key_right = scan_right << 8 | 0xE0, key_home = scan_home << 8 | 0xE0, key_end = scan_end << 8 | 0xE0,
    key_pgup = scan_pgup << 8 | 0xE0, key_pgdn = scan_pgdn << 8 | 0xE0, key_ins = scan_ins << 8 | 0xE0,
    key_del = scan_del << 8 | 0xE0,
    key_f1 = 0x3B00, key_f2 = 0x3C00, key_f3 = 0x3D00, key_f4 = 0x3E00, key_f5 = 0x3F00, key_f6 = 0x4000,
    key_f7 = 0x4100, key_f8 = 0x4200, key_f9 = 0x4300, key_f10 = 0x4400, key_f11 = 0x8500, key_f12 = 0x8600,
    // Alt with a letter: character 0 and the letter's scan code.
    key_alt_a = scan_a << 8, key_alt_b = scan_b << 8, key_alt_c = scan_c << 8, key_alt_d = scan_d << 8,
    key_alt_e = scan_e << 8, key_alt_f = scan_f << 8, key_alt_g = scan_g << 8, key_alt_h = scan_h << 8,
    key_alt_i = scan_i << 8, key_alt_j = scan_j << 8, key_alt_k = scan_k << 8, key_alt_l = scan_l << 8,
    key_alt_m = scan_m << 8, key_alt_n = scan_n << 8, key_alt_o = scan_o << 8, key_alt_p = scan_p << 8,
    key_alt_q = scan_q << 8, key_alt_r = scan_r << 8, key_alt_s = scan_s << 8, key_alt_t = scan_t << 8,
    key_alt_u = scan_u << 8, key_alt_v = scan_v << 8, key_alt_w = scan_w << 8, key_alt_x = scan_x << 8,
    key_alt_y = scan_y << 8, key_alt_z = scan_z << 8,
};

// Modifier bits (the values are those that xterm and kitty report, less 1).
enum keymods : int { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

// The key of the main block that types c on a US keyboard (0 for none);
// CR, BS, Tab and Esc are the Enter, Backspace, Tab and Esc keys.
uint8_t key_scanof(unsigned char c);
// The key word of a typed character as it stands: its key's scan code
// (0 for none) and the character.
uint16_t key_typed(unsigned char c);
// The character on the same key with Shift (US keyboard), c for none.
unsigned char key_shifted(unsigned char c);

// Alt and Ctrl with a key of the main block: Alt gives character 0, the
// digit row and - = moving to 78h..83h, Space staying itself; Ctrl gives the
// control character of a letter (c, the letter the key types) and of
// [ ] \ 2 6 -, and 0 (no key word) for the rest.
uint16_t key_alt(uint8_t scan);
uint16_t key_ctrl(uint8_t scan, unsigned char c);

// A typed character with modifiers (characters are code page 437 bytes),
// 0 when the PC has no key word for it.
uint16_t key_char(unsigned char c, int mods);

// The keys without a character.
enum pckey : uint8_t {
    pk_up, pk_down, pk_left, pk_right, pk_home, pk_end, pk_pgup, pk_pgdn, pk_ins, pk_del,  // cursor block
    pk_padup, pk_paddown, pk_padleft, pk_padright, pk_padhome, pk_padend, pk_padpgup, pk_padpgdn,
    pk_padins, pk_paddel, pk_padcenter,  // the keypad's digit keys without Num Lock
    pk_f1, pk_f12 = pk_f1 + 11,
    pk_enter, pk_padenter, pk_tab, pk_backspace, pk_esc,
    pk_padslash, pk_padstar, pk_padminus, pk_padplus,  // plain: their characters
};
// The key word of such a key with modifiers (Alt before Ctrl before Shift);
// 0 where the PC has none.
uint16_t key_special(pckey k, int mods);
// The keypad's digit keys (0 to 9, 10 for the decimal point): with Num Lock
// their key words, without it the keys they are.
uint16_t key_paddigit(int digit);
pckey key_padkey(int digit);

// For scripts of keys: Alt with a letter, F1 to F12.
uint16_t key_altletter(char letter);
uint16_t key_fn(int n);
