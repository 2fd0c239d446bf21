#include "host/termkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/memfront.h"

namespace {

constexpr char esc = 0x1B;
const char pasteend[] = "\x1b[201~";
constexpr size_t pasteendlen = sizeof pasteend - 1;
constexpr size_t longestseq = termkeys_longest;

// Keys without a character.
enum special : int {
    k_up, k_down, k_left, k_right, k_home, k_end, k_pgup, k_pgdn, k_ins, k_del,  // cursor block
    kp_up, kp_down, kp_left, kp_right, kp_home, kp_end, kp_pgup, kp_pgdn, kp_ins, kp_del,  // keypad
    kp_center,
    k_f1, k_f12 = k_f1 + 11,
    k_enter, kp_enter, k_tab, k_backspace, k_esc,
};

// Key words of the keys without a character: plain (and Shift), Ctrl, Alt.
struct keywords {
    uint16_t plain, ctrl, alt;
};
const keywords cursorblock[] = {
    {0x48E0, 0x8DE0, 0x9800}, {0x50E0, 0x91E0, 0xA000}, {0x4BE0, 0x73E0, 0x9B00},
    {0x4DE0, 0x74E0, 0x9D00}, {0x47E0, 0x77E0, 0x9700}, {0x4FE0, 0x75E0, 0x9F00},
    {0x49E0, 0x84E0, 0x9900}, {0x51E0, 0x76E0, 0xA100}, {0x52E0, 0x92E0, 0xA200},
    {0x53E0, 0x93E0, 0xA300},
};
const keywords keypad[] = {
    {0x4800, 0x8D00, 0}, {0x5000, 0x9100, 0}, {0x4B00, 0x7300, 0}, {0x4D00, 0x7400, 0},
    {0x4700, 0x7700, 0}, {0x4F00, 0x7500, 0}, {0x4900, 0x8400, 0}, {0x5100, 0x7600, 0},
    {0x5200, 0x9200, 0}, {0x5300, 0x9300, 0}, {0x4C00, 0x8F00, 0},
};

uint16_t specialword(int key, int mods)
{
    const bool alt = mods & tk_alt, ctrl = mods & tk_ctrl, shift = mods & tk_shift;
    if (key >= k_up && key <= k_del) {
        const keywords& k = cursorblock[key - k_up];
        return alt ? k.alt : ctrl ? k.ctrl : k.plain;
    }
    if (key >= kp_up && key <= kp_center) {
        const keywords& k = keypad[key - kp_up];
        return alt ? k.alt : ctrl ? k.ctrl : k.plain;
    }
    if (key >= k_f1 && key <= k_f12) {
        int n = key - k_f1;  // 0 to 11
        if (n < 10)
            return (uint16_t)((alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B) + n) << 8;
        return (uint16_t)((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + n - 10) << 8;
    }
    switch (key) {
    case k_enter: return alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D;
    case kp_enter: return alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D;
    case k_tab: return alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09;
    case k_backspace: return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    case k_esc: return alt ? 0x0100 : 0x011B;
    default: return 0;
    }
}

// The character on the same key with Shift, US keyboard.
unsigned char shifted(unsigned char c)
{
    static const char base[] = "1234567890-=[]\\;',./`";
    static const char upper[] = "!@#$%^&*()_+{}|:\"<>?~";
    if (c >= 'a' && c <= 'z')
        return (unsigned char)(c - 32);
    if (const char* p = std::strchr(base, c); p && c)
        return (unsigned char)upper[p - base];
    return c;
}

// A control byte as terminals send it for a key.
uint16_t controlword(unsigned char c)
{
    switch (c) {
    case 0x00: return 0x0300;  // Ctrl-@, Ctrl-2, Ctrl-Space
    case 0x08: case 0x7F: return 0x0E08;
    case 0x09: return 0x0F09;
    case 0x0A: return 0x1C0A;  // Ctrl-Enter, Ctrl-J
    case 0x0D: return 0x1C0D;
    case 0x1B: return 0x011B;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: return (uint16_t)(keyword_for_char((unsigned char)('a' + c - 1)) & 0xFF00) | c;
    }
}

// Esc and a byte below 80h, as terminals send Alt with a key.
uint16_t altword(unsigned char c)
{
    switch (c) {
    case 0x08: case 0x7F: return specialword(k_backspace, tk_alt);
    case 0x09: return specialword(k_tab, tk_alt);
    case 0x0A: case 0x0D: return specialword(k_enter, tk_alt);
    default: break;
    }
    if (c >= 1 && c <= 26)
        return termkeys_charword((unsigned char)('a' + c - 1), tk_alt);  // Ctrl-Alt-letter
    return termkeys_charword(c, tk_alt);
}

void emitkey(std::vector<termevent>& out, uint16_t word)
{
    if (word)
        out.push_back({termevent::key, word, 0, 0, 0, false});
}

void emitmouse(std::vector<termevent>& out, int b, int col, int row, bool press)
{
    out.push_back({termevent::mousemove, 0, col, row, 0, false});
    if (b & (32 | 64 | 128))
        return;  // motion, wheel, extra buttons
    static const int driverbutton[] = {0, 2, 1};  // left, middle, right
    if ((b & 3) != 3)
        out.push_back({termevent::mousebutton, 0, col, row, driverbutton[b & 3], press});
}

// Length of the UTF-8 sequence that starts with byte c; 0 when c can't start one.
size_t utf8len(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// A character of UTF-8 at s[i]: bytes taken (0: incomplete at the end of s),
// the code point in u (0xFFFFFFFF when invalid: one byte dropped).
size_t utf8char(const std::string& s, size_t i, char32_t& u)
{
    unsigned char c = (unsigned char)s[i];
    size_t len = utf8len(c);
    u = 0xFFFFFFFF;
    if (!len)
        return 1;
    char32_t v = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size())
            return 0;
        unsigned char b = (unsigned char)s[i + k];
        if ((b & 0xC0) != 0x80)
            return 1;
        v = v << 6 | (b & 0x3F);
    }
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v >= least[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
        u = v;
    return len;
}

// A typed Unicode character with modifiers.
uint16_t unicodeword(char32_t u, int mods)
{
    int c = cp437_from_unicode(u);
    return c < 0 ? 0 : termkeys_charword((unsigned char)c, mods);
}

// Parameters of a CSI sequence: fields split at ';', subfields at ':'.
struct csiparams {
    int v[8][3];
    int n = 0;
    int get(int f, int sub, int def) const
    {
        return f < n && v[f][sub] >= 0 ? v[f][sub] : def;
    }
};

csiparams parseparams(const std::string& s, size_t from, size_t to)
{
    csiparams p;
    for (auto& f : p.v)
        f[0] = f[1] = f[2] = -1;
    if (from == to)
        return p;
    int f = 0, sub = 0;
    p.n = 1;
    for (size_t i = from; i < to; ++i) {
        char c = s[i];
        if (c == ';') {
            if (++f >= 8)
                break;
            p.n = f + 1;
            sub = 0;
        } else if (c == ':') {
            ++sub;
        } else if (c >= '0' && c <= '9' && sub < 3) {
            int& x = p.v[f][sub];
            x = x < 0 ? 0 : x;
            if (x < 10'000'000)
                x = x * 10 + (c - '0');
        }
    }
    return p;
}

// Modifiers of field 1 (value 1 + bits); -1 for a key release or a key with
// Super or Hyper, which the PC has not.
int modsof(const csiparams& p)
{
    if (p.get(1, 1, 1) == 3)
        return -1;
    int bits = p.get(1, 0, 1) - 1;
    if (bits < 0)
        bits = 0;
    if (bits & (8 | 16))
        return -1;
    return (bits & 7) | (bits & 32 ? tk_alt : 0);  // Meta counts as Alt
}

// The keys of "CSI n ~".
int tildekey(int n)
{
    switch (n) {
    case 1: case 7: return k_home;
    case 2: return k_ins;
    case 3: return k_del;
    case 4: case 8: return k_end;
    case 5: return k_pgup;
    case 6: return k_pgdn;
    case 11: case 12: case 13: case 14: case 15: return k_f1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return k_f1 + 5 + n - 17;
    case 23: return k_f1 + 10;
    case 24: return k_f1 + 11;
    default: return -1;
    }
}

// Shift-F3 to Shift-F10 as the Linux console and rxvt send them.
int shiftedfkey(int n)
{
    static const int codes[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (codes[i] == n)
            return k_f1 + 2 + i;
    return -1;
}

// A key reported by its code (kitty's CSI u, xterm's modifyOtherKeys).
uint16_t codeword(int code, int mods, int shiftedcode, int text, int bits)
{
    const bool numlock = bits & 128;
    switch (code) {
    case 9: return specialword(k_tab, mods);
    case 13: return specialword(k_enter, mods);
    case 27: return specialword(k_esc, mods);
    case 8: case 127: return specialword(k_backspace, mods);
    default: break;
    }
    if (code >= 57399 && code <= 57409) {  // keypad 0 to 9 and the decimal point
        static const uint8_t scans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};
        static const int nav[] = {kp_ins, kp_end, kp_down, kp_pgdn, kp_left, kp_center,
                                  kp_right, kp_home, kp_up, kp_pgup, kp_del};
        int k = code - 57399;
        if (numlock && !(mods & (tk_alt | tk_ctrl)))
            return (uint16_t)(scans[k] << 8 | (k == 10 ? '.' : '0' + k));
        return specialword(nav[k], mods);
    }
    switch (code) {
    case 57410: return 0xE02F;
    case 57411: return 0x372A;
    case 57412: return 0x4A2D;
    case 57413: return 0x4E2B;
    case 57414: return specialword(kp_enter, mods);
    case 57415: return termkeys_charword('=', mods);
    case 57417: return specialword(kp_left, mods);
    case 57418: return specialword(kp_right, mods);
    case 57419: return specialword(kp_up, mods);
    case 57420: return specialword(kp_down, mods);
    case 57421: return specialword(kp_pgup, mods);
    case 57422: return specialword(kp_pgdn, mods);
    case 57423: return specialword(kp_home, mods);
    case 57424: return specialword(kp_end, mods);
    case 57425: return specialword(kp_ins, mods);
    case 57426: return specialword(kp_del, mods);
    case 57427: return specialword(kp_center, mods);
    default: break;
    }
    if (code < 32 || (code >= 0xE000 && code <= 0xF8FF))
        return 0;  // other function keys, modifier keys alone
    if (text >= 32 && !(mods & (tk_alt | tk_ctrl)))
        return unicodeword((char32_t)text, 0);
    if ((mods & tk_shift) && shiftedcode >= 32) {
        code = shiftedcode;
        mods &= ~tk_shift;
    }
    return unicodeword((char32_t)code, mods);
}

// Decode the complete CSI sequence s[p..end] (p at Esc, end at its final byte).
void csikey(const std::string& s, size_t p, size_t end, int extra, std::vector<termevent>& out)
{
    size_t j = p + 2;
    char prefix = 0;
    if (s[j] == '<' || s[j] == '=' || s[j] == '>' || s[j] == '?')
        prefix = s[j++];
    size_t pend = j;
    while (pend < end && s[pend] >= 0x30 && s[pend] <= 0x3F)
        ++pend;
    if (pend != end)
        return;  // intermediate bytes: nothing a key sends
    char fin = s[end];
    const csiparams pr = parseparams(s, j, end);

    if (prefix == '<' && (fin == 'M' || fin == 'm')) {
        int b = pr.get(0, 0, 0), x = pr.get(1, 0, 1), y = pr.get(2, 0, 1);
        emitmouse(out, b, x - 1, y - 1, fin == 'M');
        return;
    }
    if (prefix)
        return;  // replies to queries, never keys

    int mods = modsof(pr);
    if (mods < 0)
        return;
    mods |= extra;
    switch (fin) {
    case 'A': emitkey(out, specialword(k_up, mods)); return;
    case 'B': emitkey(out, specialword(k_down, mods)); return;
    case 'C': emitkey(out, specialword(k_right, mods)); return;
    case 'D': emitkey(out, specialword(k_left, mods)); return;
    case 'H': emitkey(out, specialword(k_home, mods)); return;
    case 'F': emitkey(out, specialword(k_end, mods)); return;
    case 'E': emitkey(out, specialword(kp_center, mods)); return;
    case 'a': emitkey(out, specialword(k_up, mods)); return;  // rxvt: Shift with the arrows
    case 'b': emitkey(out, specialword(k_down, mods)); return;
    case 'c': emitkey(out, specialword(k_right, mods)); return;
    case 'd': emitkey(out, specialword(k_left, mods)); return;
    case 'P': case 'Q': case 'S': emitkey(out, specialword(k_f1 + (fin - 'P'), mods)); return;
    case 'R':
        if (pr.get(0, 0, 1) == 1)  // otherwise a cursor position report
            emitkey(out, specialword(k_f1 + 2, mods));
        return;
    case 'Z': emitkey(out, specialword(k_tab, tk_shift | (mods & ~tk_shift))); return;
    case 'u':
        emitkey(out, codeword(pr.get(0, 0, 0), mods, pr.get(0, 1, -1), pr.get(2, 0, -1),
                              pr.get(1, 0, 1) - 1));
        return;
    case '~': case '$': case '^': case '@': {
        int n = pr.get(0, 0, -1);
        if (fin == '$')
            mods |= tk_shift;  // rxvt's modified keys
        else if (fin == '^')
            mods |= tk_ctrl;
        else if (fin == '@')
            mods |= tk_ctrl | tk_shift;
        if (n == 27 && fin == '~') {  // xterm modifyOtherKeys: 27; modifiers; code
            emitkey(out, codeword(pr.get(2, 0, 0), mods, -1, -1, 0));
            return;
        }
        int k = tildekey(n);
        if (k < 0 && (k = shiftedfkey(n)) >= 0)
            mods |= tk_shift;
        if (k >= 0)
            emitkey(out, specialword(k, mods));
        return;
    }
    default: return;  // focus reports and the rest
    }
}

// A sequence that has run for longestseq bytes without its final byte: the
// bytes so far are dropped and the rest is skipped up to its final byte. The
// decision falls at the same byte whatever the reads were, so a long
// sequence is dropped whole, never let through in part.
size_t toolong(termkeys& d, size_t from, size_t p)
{
    d.skip = true;
    return longestseq - (p - from);
}

// An SS3 sequence at s[p] ("Esc O") of the key that began at s[from] (an Alt
// prefix before it): bytes taken from p, 0 when incomplete.
size_t ss3(termkeys& d, size_t from, size_t p, int extra, std::vector<termevent>& out)
{
    const std::string& s = d.buf;
    size_t j = p + 2;
    while (j < s.size() && j - from < longestseq && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'))
        ++j;
    if (j - from == longestseq)
        return toolong(d, from, p);
    if (j >= s.size())
        return 0;
    char fin = s[j];
    if (fin < 0x40 || fin > 0x7E)
        return j - p;  // malformed: drop what came before
    csiparams pr = parseparams(s, p + 2, j);
    int mods = pr.n ? pr.get(pr.n - 1, 0, 1) - 1 : 0;  // "Esc O 5 A" of older terminals
    mods = (mods < 0 ? 0 : mods & 7) | extra;
    uint16_t w = 0;
    switch (fin) {
    case 'A': w = specialword(k_up, mods); break;
    case 'B': w = specialword(k_down, mods); break;
    case 'C': w = specialword(k_right, mods); break;
    case 'D': w = specialword(k_left, mods); break;
    case 'H': w = specialword(k_home, mods); break;
    case 'F': w = specialword(k_end, mods); break;
    case 'E': w = specialword(kp_center, mods); break;
    case 'a': w = specialword(k_up, mods | tk_ctrl); break;  // rxvt: Ctrl with the arrows
    case 'b': w = specialword(k_down, mods | tk_ctrl); break;
    case 'c': w = specialword(k_right, mods | tk_ctrl); break;
    case 'd': w = specialword(k_left, mods | tk_ctrl); break;
    case 'P': case 'Q': case 'R': case 'S': w = specialword(k_f1 + (fin - 'P'), mods); break;
    case 'M': w = specialword(kp_enter, mods); break;
    case 'j': w = 0x372A; break;  // keypad in application mode
    case 'k': w = 0x4E2B; break;
    case 'm': w = 0x4A2D; break;
    case 'o': w = 0xE02F; break;
    case 'n': w = 0x532E; break;
    case 'l': w = 0x332C; break;
    default:
        if (fin >= 'p' && fin <= 'y') {
            static const uint8_t scans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
            w = (uint16_t)(scans[fin - 'p'] << 8 | ('0' + fin - 'p'));
        }
        break;
    }
    emitkey(out, w);
    return j + 1 - p;
}

// A CSI sequence at s[p] ("Esc [") of the key that began at s[from]: bytes
// taken from p, 0 when incomplete.
size_t csi(termkeys& d, size_t from, size_t p, int extra, std::vector<termevent>& out)
{
    const std::string& s = d.buf;
    int& x10pressed = d.x10button;
    const size_t n = s.size();
    size_t j = p + 2;
    if (j >= n)
        return 0;
    if (s[j] == 'M') {  // X10 mouse report: three bytes follow
        if (p + 6 > n)
            return 0;
        int b = (unsigned char)s[p + 3] - 32, col = (unsigned char)s[p + 4] - 33,
            row = (unsigned char)s[p + 5] - 33;
        out.push_back({termevent::mousemove, 0, col, row, 0, false});
        static const int driverbutton[] = {0, 2, 1};
        if (!(b & (32 | 64))) {
            if ((b & 3) != 3) {
                out.push_back({termevent::mousebutton, 0, col, row, driverbutton[b & 3], true});
                x10pressed = driverbutton[b & 3];
            } else if (x10pressed >= 0) {
                out.push_back({termevent::mousebutton, 0, col, row, x10pressed, false});
                x10pressed = -1;
            }
        }
        return 6;
    }
    if (s[j] == '[') {  // the Linux console's F1 to F5
        if (p + 4 > n)
            return 0;
        char c = s[p + 3];
        if (c >= 'A' && c <= 'E')
            emitkey(out, specialword(k_f1 + (c - 'A'), extra));
        return 4;
    }
    if (s[j] == '<' || s[j] == '=' || s[j] == '>' || s[j] == '?')
        ++j;
    while (j < n && j - from < longestseq && s[j] >= 0x30 && s[j] <= 0x3F)
        ++j;
    while (j < n && j - from < longestseq && s[j] >= 0x20 && s[j] <= 0x2F && s[j] != '$')
        ++j;
    if (j - from == longestseq)
        return toolong(d, from, p);
    if (j >= n)
        return 0;
    unsigned char fin = (unsigned char)s[j];
    if ((fin < 0x40 || fin > 0x7E) && fin != '$')
        return j - p;  // malformed: drop what came before
    csikey(s, p, j, extra, out);
    return j + 1 - p;
}

// One key or report at s[i], not in a paste: bytes taken, 0 when incomplete.
size_t decodeone(termkeys& d, size_t i, std::vector<termevent>& out)
{
    const std::string& s = d.buf;
    const size_t n = s.size();
    unsigned char c = (unsigned char)s[i];
    if (c == esc) {
        if (i + 1 >= n)
            return 0;
        unsigned char c2 = (unsigned char)s[i + 1];
        if (c2 == '[')
            return csi(d, i, i, 0, out);
        if (c2 == 'O')
            return ss3(d, i, i, 0, out);
        if (c2 == esc) {  // Alt with a key that sends a sequence, or two keys
            if (i + 2 >= n)
                return 0;
            size_t r = 0;
            if (s[i + 2] == '[')
                r = csi(d, i, i + 1, tk_alt, out);
            else if (s[i + 2] == 'O')
                r = ss3(d, i, i + 1, tk_alt, out);
            else {
                // Esc, and the second Esc begins the next key (Esc, Alt-X).
                emitkey(out, specialword(k_esc, 0));
                return 1;
            }
            return r ? r + 1 : 0;
        }
        if (c2 < 0x80) {
            emitkey(out, altword(c2));
            return 2;
        }
        emitkey(out, specialword(k_esc, 0));
        return 1;
    }
    if (c < 0x20 || c == 0x7F) {
        emitkey(out, controlword(c));
        return 1;
    }
    if (c < 0x80) {
        emitkey(out, termkeys_charword(c, 0));
        return 1;
    }
    char32_t u;
    size_t len = utf8char(s, i, u);
    if (len && u != 0xFFFFFFFF)
        emitkey(out, unicodeword(u, 0));
    return len;
}

// Pasted text s[from..to): characters, Enter and Tab only. Returns where it
// stopped: before a character cut off at the end when more may come.
size_t pastetext(termkeys& d, size_t from, size_t to, bool more, std::vector<termevent>& out)
{
    const std::string& s = d.buf;
    size_t i = from;
    while (i < to) {
        unsigned char c = (unsigned char)s[i];
        bool cr = d.pastecr;
        d.pastecr = c == 0x0D;
        if (c == 0x0D || (c == 0x0A && !cr)) {
            emitkey(out, specialword(k_enter, 0));
        } else if (c == 0x09) {
            emitkey(out, specialword(k_tab, 0));
        } else if (c >= 0x20 && c < 0x7F) {
            emitkey(out, termkeys_charword(c, 0));
        } else if (c >= 0x80) {
            char32_t u;
            size_t len = utf8char(s, i, u);
            if (len == 0 || i + len > to) {
                if (more && to == s.size())
                    return i;
                len = 1;
            } else if (u != 0xFFFFFFFF) {
                emitkey(out, unicodeword(u, 0));
            }
            i += len;
            continue;
        }
        ++i;  // other controls are dropped
    }
    return i;
}

// Bytes of an over-long sequence up to its final byte, which goes too; a
// byte that can't belong to it ends the skip and is decoded.
size_t skipped(termkeys& d, size_t i)
{
    const std::string& s = d.buf;
    size_t j = i;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x3F)
        ++j;
    if (j < s.size()) {
        d.skip = false;
        if (s[j] >= 0x40 && s[j] <= 0x7E)
            ++j;
    }
    return j - i;
}

}  // namespace

void termkeys_feed(termkeys& d, const char* bytes, size_t n, std::vector<termevent>& out)
{
    d.buf.append(bytes, n);
    size_t i = 0;
    while (i < d.buf.size()) {
        if (d.skip) {
            i += skipped(d, i);
            continue;
        }
        if (d.paste) {
            size_t end = d.buf.find(pasteend, i, pasteendlen);
            size_t stop = end;
            if (end == std::string::npos) {  // keep what may begin the end mark
                stop = d.buf.size();
                for (size_t k = std::min(pasteendlen - 1, d.buf.size() - i); k > 0; --k)
                    if (d.buf.compare(d.buf.size() - k, k, pasteend, k) == 0) {
                        stop = d.buf.size() - k;
                        break;
                    }
            }
            i = pastetext(d, i, stop, end == std::string::npos, out);
            if (end == std::string::npos)
                break;
            i = end + pasteendlen;
            d.paste = false;
            continue;
        }
        if (d.buf.compare(i, 6, "\x1b[200~") == 0) {
            d.paste = true;
            d.pastecr = false;
            i += 6;
            continue;
        }
        size_t r = decodeone(d, i, out);
        if (r == 0)
            break;
        i += r;
    }
    d.buf.erase(0, i);
}

bool termkeys_pending(const termkeys& d) { return d.paste || d.skip || !d.buf.empty(); }

void termkeys_flush(termkeys& d, std::vector<termevent>& out)
{
    if (d.paste) {  // the end mark never came: the text so far, then keys again
        size_t stop = d.buf.size();
        size_t e = d.buf.find(esc);
        if (e != std::string::npos)
            stop = e;
        pastetext(d, 0, stop, false, out);
        d.paste = false;
        d.buf.clear();
        return;
    }
    d.skip = false;  // the rest of a long sequence never came: what follows is new
    const std::string& s = d.buf;
    size_t i = 0;
    while (i < s.size()) {
        size_t r = decodeone(d, i, out);
        if (r) {
            i += r;
            continue;
        }
        // Cut off: what a lone Esc or Esc with one more byte means on its own.
        size_t rest = s.size() - i;
        if (s[i] == esc && rest >= 2 && s[i + 1] == esc) {
            emitkey(out, specialword(k_esc, 0));  // Esc, then the rest again
            ++i;
            continue;
        }
        if (s[i] == esc && rest == 1)
            emitkey(out, specialword(k_esc, 0));
        else if (s[i] == esc && rest == 2 && (s[i + 1] == '[' || s[i + 1] == 'O'))
            emitkey(out, altword((unsigned char)s[i + 1]));
        break;  // anything else cut off is dropped
    }
    d.buf.clear();
    d.skip = false;
}

int termkeys_escdelay(const char* env)
{
    if (!env || !*env)
        return termkeys_default_escdelay;
    char* end = nullptr;
    long v = std::strtol(env, &end, 10);
    if (*end != 0 || v < 0 || v > 5000)
        return termkeys_default_escdelay;
    return (int)v;
}

uint16_t termkeys_charword(unsigned char c, int mods)
{
    if (c >= 0x80)
        return mods & (tk_alt | tk_ctrl) ? 0 : c;
    if (c < 0x20 || c == 0x7F)
        return 0;
    if (c == ' ')
        return 0x3920;
    uint8_t scan = keyword_for_char(c) >> 8;
    if (mods & tk_alt) {
        if (scan >= 0x02 && scan <= 0x0D)  // the digit row: 78h to 83h
            return (uint16_t)((0x76 + scan) << 8);
        return (uint16_t)(scan << 8);
    }
    if (mods & tk_ctrl) {
        if (std::isalpha(c))
            return (uint16_t)(scan << 8 | (std::tolower(c) & 0x1F));
        switch (scan) {
        case 0x1A: return 0x1A1B;
        case 0x1B: return 0x1B1D;
        case 0x2B: return 0x2B1C;
        case 0x03: return 0x0300;
        case 0x07: return 0x071E;
        case 0x0C: return 0x0C1F;
        default: return 0;
        }
    }
    if (mods & tk_shift)
        c = shifted(c);
    return keyword_for_char(c);
}
