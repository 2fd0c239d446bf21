/*
 * Turns SDL key events and text input into 16-bit key words, scan code in the high byte and
 * character in the low. window_keydown either finishes the word at once or, for a key that types a
 * character, gives only its scan code. The caller holds that scan code until the text arrives and
 * hands both to window_textwords, which joins them. Nothing is remembered here between the two
 * calls.
 */
#include "host/window/window_keys.h"

#include <cstring>

#include "host/pc/cp437.h"
#include "host/pc/keyboard.h"

namespace {

// The keys of the main block by the character they type on a US keyboard;
// the PC's key of that character gives the scan code.
uint8_t mainscan(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return key_scanof((unsigned char)('a' + (sc - SDL_SCANCODE_A)));
    // SDL numbers the digit keys 1 to 9 and then 0, so the 0 key is at offset 9, the last
    // character of the string.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return key_scanof((unsigned char)"1234567890"[sc - SDL_SCANCODE_1]);
    switch (sc) {
    case SDL_SCANCODE_MINUS: return key_scanof('-');
    case SDL_SCANCODE_EQUALS: return key_scanof('=');
    case SDL_SCANCODE_LEFTBRACKET: return key_scanof('[');
    case SDL_SCANCODE_RIGHTBRACKET: return key_scanof(']');
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return key_scanof('\\');
    case SDL_SCANCODE_SEMICOLON: return key_scanof(';');
    case SDL_SCANCODE_APOSTROPHE: return key_scanof('\'');
    case SDL_SCANCODE_GRAVE: return key_scanof('`');
    case SDL_SCANCODE_COMMA: return key_scanof(',');
    case SDL_SCANCODE_PERIOD: return key_scanof('.');
    case SDL_SCANCODE_SLASH: return key_scanof('/');
    case SDL_SCANCODE_NONUSBACKSLASH: return scan_iso;
    case SDL_SCANCODE_SPACE: return scan_space;
    // 0 stands for no such key; window_keydown answers it with winkey_none.
    default: return 0;
    }
}

// The keys without a character.
struct sdlkey {
    SDL_Scancode sc;
    pckey key;
};
const sdlkey cursorkeys[] = {
    {SDL_SCANCODE_UP, pk_up},     {SDL_SCANCODE_DOWN, pk_down},         {SDL_SCANCODE_LEFT, pk_left},
    {SDL_SCANCODE_RIGHT, pk_right}, {SDL_SCANCODE_HOME, pk_home},       {SDL_SCANCODE_END, pk_end},
    {SDL_SCANCODE_PAGEUP, pk_pgup}, {SDL_SCANCODE_PAGEDOWN, pk_pgdn},   {SDL_SCANCODE_INSERT, pk_ins},
    {SDL_SCANCODE_DELETE, pk_del},  {SDL_SCANCODE_ESCAPE, pk_esc},      {SDL_SCANCODE_RETURN, pk_enter},
    {SDL_SCANCODE_KP_ENTER, pk_padenter}, {SDL_SCANCODE_BACKSPACE, pk_backspace}, {SDL_SCANCODE_TAB, pk_tab},
};
// The keypad's keys that type a character: / * - + and the digit keys
// (0 to 9 and the decimal point, cursor keys when Num Lock is off).
const sdlkey padoperators[] = {
    {SDL_SCANCODE_KP_DIVIDE, pk_padslash}, {SDL_SCANCODE_KP_MULTIPLY, pk_padstar},
    {SDL_SCANCODE_KP_MINUS, pk_padminus}, {SDL_SCANCODE_KP_PLUS, pk_padplus},
};
// 0 to 9 for the digits, 10 for the decimal point, -1 for any other key. SDL puts keypad 0 after
// 9, hence its own test.
int paddigit(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return 1 + (sc - SDL_SCANCODE_KP_1);
    return sc == SDL_SCANCODE_KP_0 ? 0 : sc == SDL_SCANCODE_KP_PERIOD ? 10 : -1;
}

}  // namespace

keyresult window_keydown(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, uint16_t& word)
{
    const int mods = (mod & KMOD_SHIFT ? mod_shift : 0) | (mod & KMOD_CTRL ? mod_ctrl : 0) |
                     (mod & KMOD_ALT ? mod_alt : 0);
    const bool numlock = mod & KMOD_NUM;
    // A zero word means the key has no word with these modifiers, so nothing must be pushed.
    auto give = [&](uint16_t w) {
        word = w;
        return w ? winkey_word : winkey_none;
    };
    // The character of a key follows as text input; the key gives its scan code.
    auto text = [&](uint8_t scan) {
        // Scan code 0x1E gives 0x1E00; the low byte stays empty until the text comes.
        word = (uint16_t)(scan << 8);
        return winkey_text;
    };

    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return give(key_special((pckey)(pk_f1 + (sc - SDL_SCANCODE_F1)), mods));
    for (const sdlkey& k : cursorkeys)
        if (k.sc == sc)
            return give(key_special(k.key, mods));
    // With Ctrl or Alt the word has to be finished here, because the window ignores text input
    // while either is held.
    for (const sdlkey& k : padoperators)
        if (k.sc == sc)
            return mods & (mod_alt | mod_ctrl) ? give(key_special(k.key, mods)) : text(scanof(key_special(k.key, 0)));
    if (int d = paddigit(sc); d >= 0) {
        // Num Lock makes these keys type; without it, or with Ctrl or Alt, they act as the cursor
        // keys printed on them.
        if (numlock && !(mods & (mod_alt | mod_ctrl)))
            return text(scanof(key_paddigit(d)));
        return give(key_special(key_padkey(d), mods));
    }

    uint8_t scan = mainscan(sc);
    if (!scan)
        return winkey_none;
    // Alt is tested first, so Ctrl and Alt together give the Alt word.
    if (mods & mod_alt)
        return give(key_alt(scan));
    // sym follows the user's layout while scan follows the key's position; anything but a letter
    // is passed as 0.
    if (mods & mod_ctrl)
        return give(key_ctrl(scan, sym >= 'a' && sym <= 'z' ? (unsigned char)sym : 0));
    return text(scan);
}

std::vector<uint16_t> window_textwords(const char* utf8, uint8_t scan)
{
    std::vector<uint16_t> out;
    for (size_t at = 0, n = std::strlen(utf8); at < n;) {
        char32_t u;
        size_t len = utf8_decode(utf8 + at, n - at, u);
        if (len == 0)
            break;  // cut short
        at += len;
        int c = u == utf8_invalid ? -1 : cp437_from_unicode(u);
        // A dropped character doesn't use up scan: the next one that can be shown gets it.
        if (c < 0)
            continue;
        // With scan 0x1E, "a" becomes 0x1E61. Later characters look up their own key, and those
        // from 0x80 up get scan code 0.
        uint8_t s = scan ? scan : c < 0x80 ? key_scanof((unsigned char)c) : 0;
        out.push_back((uint16_t)(s << 8 | c));
        scan = 0;
    }
    return out;
}
