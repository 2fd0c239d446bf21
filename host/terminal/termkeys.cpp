#include "host/terminal/termkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/pc/cp437.h"
#include "host/pc/keyboard.h"

namespace {

constexpr char esc = 0x1B;
const char pasteend[] = "\x1b[201~";
constexpr size_t pasteendlen = sizeof pasteend - 1;
constexpr size_t longestseq = termkeys_longest;

// The key word of a key without a character; key is a pckey, reckoned.
uint16_t special(int key, int mods) { return key_special((pckey)key, mods); }

// A control byte as terminals send it for a key.
uint16_t controlword(unsigned char c)
{
    switch (c) {
    case 0x00: return key_char('2', mod_ctrl);  // Ctrl-@, Ctrl-2, Ctrl-Space
    case 0x08: case 0x7F: return key_backspace;
    case 0x09: return key_tab;
    case 0x0A: return special(pk_enter, mod_ctrl);  // Ctrl-Enter, Ctrl-J
    case 0x0D: return key_enter;
    case 0x1B: return key_esc;
    case 0x1C: return key_char('\\', mod_ctrl);
    case 0x1D: return key_char(']', mod_ctrl);
    case 0x1E: return key_char('6', mod_ctrl);
    case 0x1F: return key_char('-', mod_ctrl);
    default: return key_char((unsigned char)('a' + c - 1), mod_ctrl);
    }
}

// Esc and a byte below 80h, as terminals send Alt with a key.
uint16_t altword(unsigned char c)
{
    switch (c) {
    case 0x08: case 0x7F: return special(pk_backspace, mod_alt);
    case 0x09: return special(pk_tab, mod_alt);
    case 0x0A: case 0x0D: return special(pk_enter, mod_alt);
    default: break;
    }
    if (c >= 1 && c <= 26)
        return key_char((unsigned char)('a' + c - 1), mod_alt);  // Ctrl-Alt-letter
    return key_char(c, mod_alt);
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

// A typed Unicode character with modifiers.
uint16_t unicodeword(char32_t u, int mods)
{
    int c = cp437_from_unicode(u);
    return c < 0 ? 0 : key_char((unsigned char)c, mods);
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
    return (bits & 7) | (bits & 32 ? mod_alt : 0);  // Meta counts as Alt
}

// The keys of "CSI n ~".
int tildekey(int n)
{
    switch (n) {
    case 1: case 7: return pk_home;
    case 2: return pk_ins;
    case 3: return pk_del;
    case 4: case 8: return pk_end;
    case 5: return pk_pgup;
    case 6: return pk_pgdn;
    case 11: case 12: case 13: case 14: case 15: return pk_f1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return pk_f1 + 5 + n - 17;
    case 23: return pk_f1 + 10;
    case 24: return pk_f1 + 11;
    default: return -1;
    }
}

// Shift-F3 to Shift-F10 as the Linux console and rxvt send them.
int shiftedfkey(int n)
{
    static const int codes[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (codes[i] == n)
            return pk_f1 + 2 + i;
    return -1;
}

// A key reported by its code (kitty's CSI u, xterm's modifyOtherKeys).
uint16_t codeword(int code, int mods, int shiftedcode, int text, int bits)
{
    const bool numlock = bits & 128;
    switch (code) {
    case 9: return special(pk_tab, mods);
    case 13: return special(pk_enter, mods);
    case 27: return special(pk_esc, mods);
    case 8: case 127: return special(pk_backspace, mods);
    default: break;
    }
    if (code >= 57399 && code <= 57409) {  // keypad 0 to 9 and the decimal point
        int k = code - 57399;
        if (numlock && !(mods & (mod_alt | mod_ctrl)))
            return key_paddigit(k);
        return special(key_padkey(k), mods);
    }
    switch (code) {
    case 57410: return special(pk_padslash, 0);
    case 57411: return special(pk_padstar, 0);
    case 57412: return special(pk_padminus, 0);
    case 57413: return special(pk_padplus, 0);
    case 57414: return special(pk_padenter, mods);
    case 57415: return key_char('=', mods);
    case 57417: return special(pk_padleft, mods);
    case 57418: return special(pk_padright, mods);
    case 57419: return special(pk_padup, mods);
    case 57420: return special(pk_paddown, mods);
    case 57421: return special(pk_padpgup, mods);
    case 57422: return special(pk_padpgdn, mods);
    case 57423: return special(pk_padhome, mods);
    case 57424: return special(pk_padend, mods);
    case 57425: return special(pk_padins, mods);
    case 57426: return special(pk_paddel, mods);
    case 57427: return special(pk_padcenter, mods);
    default: break;
    }
    if (code < 32 || (code >= 0xE000 && code <= 0xF8FF))
        return 0;  // other function keys, modifier keys alone
    if (text >= 32 && !(mods & (mod_alt | mod_ctrl)))
        return unicodeword((char32_t)text, 0);
    if ((mods & mod_shift) && shiftedcode >= 32) {
        code = shiftedcode;
        mods &= ~mod_shift;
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
    case 'A': emitkey(out, special(pk_up, mods)); return;
    case 'B': emitkey(out, special(pk_down, mods)); return;
    case 'C': emitkey(out, special(pk_right, mods)); return;
    case 'D': emitkey(out, special(pk_left, mods)); return;
    case 'H': emitkey(out, special(pk_home, mods)); return;
    case 'F': emitkey(out, special(pk_end, mods)); return;
    case 'E': emitkey(out, special(pk_padcenter, mods)); return;
    case 'a': emitkey(out, special(pk_up, mods)); return;  // rxvt: Shift with the arrows
    case 'b': emitkey(out, special(pk_down, mods)); return;
    case 'c': emitkey(out, special(pk_right, mods)); return;
    case 'd': emitkey(out, special(pk_left, mods)); return;
    case 'P': case 'Q': case 'S': emitkey(out, special(pk_f1 + (fin - 'P'), mods)); return;
    case 'R':
        if (pr.get(0, 0, 1) == 1)  // otherwise a cursor position report
            emitkey(out, special(pk_f1 + 2, mods));
        return;
    case 'Z': emitkey(out, special(pk_tab, mod_shift | (mods & ~mod_shift))); return;
    case 'u':
        emitkey(out, codeword(pr.get(0, 0, 0), mods, pr.get(0, 1, -1), pr.get(2, 0, -1),
                              pr.get(1, 0, 1) - 1));
        return;
    case '~': case '$': case '^': case '@': {
        int n = pr.get(0, 0, -1);
        if (fin == '$')
            mods |= mod_shift;  // rxvt's modified keys
        else if (fin == '^')
            mods |= mod_ctrl;
        else if (fin == '@')
            mods |= mod_ctrl | mod_shift;
        if (n == 27 && fin == '~') {  // xterm modifyOtherKeys: 27; modifiers; code
            emitkey(out, codeword(pr.get(2, 0, 0), mods, -1, -1, 0));
            return;
        }
        int k = tildekey(n);
        if (k < 0 && (k = shiftedfkey(n)) >= 0)
            mods |= mod_shift;
        if (k >= 0)
            emitkey(out, special(k, mods));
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
    case 'A': w = special(pk_up, mods); break;
    case 'B': w = special(pk_down, mods); break;
    case 'C': w = special(pk_right, mods); break;
    case 'D': w = special(pk_left, mods); break;
    case 'H': w = special(pk_home, mods); break;
    case 'F': w = special(pk_end, mods); break;
    case 'E': w = special(pk_padcenter, mods); break;
    case 'a': w = special(pk_up, mods | mod_ctrl); break;  // rxvt: Ctrl with the arrows
    case 'b': w = special(pk_down, mods | mod_ctrl); break;
    case 'c': w = special(pk_right, mods | mod_ctrl); break;
    case 'd': w = special(pk_left, mods | mod_ctrl); break;
    case 'P': case 'Q': case 'R': case 'S': w = special(pk_f1 + (fin - 'P'), mods); break;
    case 'M': w = special(pk_padenter, mods); break;
    case 'j': w = special(pk_padstar, 0); break;  // keypad in application mode
    case 'k': w = special(pk_padplus, 0); break;
    case 'm': w = special(pk_padminus, 0); break;
    case 'o': w = special(pk_padslash, 0); break;
    case 'n': w = key_paddigit(10); break;
    case 'l': w = key_typed(','); break;  // the keypad's comma
    default:
        if (fin >= 'p' && fin <= 'y')
            w = key_paddigit(fin - 'p');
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
            emitkey(out, special(pk_f1 + (c - 'A'), extra));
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
                r = csi(d, i, i + 1, mod_alt, out);
            else if (s[i + 2] == 'O')
                r = ss3(d, i, i + 1, mod_alt, out);
            else {
                // Esc, and the second Esc begins the next key (Esc, Alt-X).
                emitkey(out, special(pk_esc, 0));
                return 1;
            }
            return r ? r + 1 : 0;
        }
        if (c2 < 0x80) {
            emitkey(out, altword(c2));
            return 2;
        }
        emitkey(out, special(pk_esc, 0));
        return 1;
    }
    if (c < 0x20 || c == 0x7F) {
        emitkey(out, controlword(c));
        return 1;
    }
    if (c < 0x80) {
        emitkey(out, key_char(c, 0));
        return 1;
    }
    char32_t u;
    size_t len = utf8_decode(s.data() + i, s.size() - i, u);
    if (len && u != utf8_invalid)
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
            emitkey(out, special(pk_enter, 0));
        } else if (c == 0x09) {
            emitkey(out, special(pk_tab, 0));
        } else if (c >= 0x20 && c < 0x7F) {
            emitkey(out, key_char(c, 0));
        } else if (c >= 0x80) {
            char32_t u;
            size_t len = utf8_decode(s.data() + i, s.size() - i, u);
            if (len == 0 || i + len > to) {
                if (more && to == s.size())
                    return i;
                len = 1;
            } else if (u != utf8_invalid) {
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
            emitkey(out, special(pk_esc, 0));  // Esc, then the rest again
            ++i;
            continue;
        }
        if (s[i] == esc && rest == 1)
            emitkey(out, special(pk_esc, 0));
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
