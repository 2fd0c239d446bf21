// The terminal decoder fed with the byte strings that real terminals send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/termkeys.h"

namespace {

// Feeds byte strings to the termkeys decoder and compares the BIOS key words and mouse events that
// come out. Each test owns a decoder and an event vector: termkeys_feed appends what is decided so
// far, and termkeys_flush stands for the Esc delay having passed, so the place of a flush between
// two feeds is part of what is tested. The table of keys is decoded in one read and again byte by
// byte, and later tests cover pastes, overlong sequences, random cuts, mouse reports and the
// parsing of the delay setting. Table rows add the scan code in a word's high byte to the
// character in its low byte: 0x1E61 is scan code 1Eh with 'a' (61h).
struct keycase {
    const char* terminal;  // who sends it
    const char* key;       // what was pressed
    // A std::string rather than a pointer, so that the bytes may hold a NUL, as the Ctrl-Space row
    // needs.
    std::string bytes;
    // In the order the keys must come; empty where the bytes must give no key at all.
    std::vector<uint16_t> words;
};

// Keeps the order and leaves out mouse events, so a test that compares only these words would not
// notice a stray mouse report.
std::vector<uint16_t> keysof(const std::vector<termevent>& ev)
{
    std::vector<uint16_t> w;
    for (const termevent& e : ev)
        if (e.what == termevent::key)
            w.push_back(e.word);
    return w;
}

// Every event, mouse reports too, as text.
std::vector<std::string> eventsof(const std::vector<termevent>& ev)
{
    std::vector<std::string> out;
    // As text the events can be compared with EXPECT_EQ and a mismatch prints all six fields,
    // without an equality or a printer for termevent.
    for (const termevent& e : ev)
        out.push_back(testing::PrintToString(std::vector<int>{e.what, e.word, e.col, e.row, e.button, e.down}));
    return out;
}

// The flush is what settles an ending that could still go on: a lone Esc, or Esc [ as Alt-[, gives
// its word only then.
std::vector<uint16_t> decodewhole(const std::string& s)
{
    termkeys d;
    std::vector<termevent> ev;
    termkeys_feed(d, s, ev);
    termkeys_flush(d, ev);
    return keysof(ev);
}

// As a slow line delivers them: one byte a read, the Esc delay never passing.
std::vector<uint16_t> decodebytewise(const std::string& s)
{
    termkeys d;
    std::vector<termevent> ev;
    // Pointer and length, so a NUL is fed like any other byte. The one flush comes after the loop;
    // a flush inside it would turn Esc [ A into separate keys instead of Up.
    for (char c : s)
        termkeys_feed(d, &c, 1, ev);
    termkeys_flush(d, ev);
    return keysof(ev);
}

// A string of its own keeps the hex escape apart from the text after it: written as one literal,
// "\x1b" followed by c would be read as the single escape \x1bc. It has to stand above the table,
// whose initializers use it and run in the order of definition.
const std::string E = "\x1b";

// A modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Super 8, Caps Lock 64, Num
// Lock 128. So "[1;5A" is Ctrl-Up (5 - 1 = 4), and "[115;67u" is Alt-S with Caps Lock (67 - 1 = 64
// + 2), which must give the same word as plain Alt-S. A new row has to hold for one read and for
// single bytes alike.
const std::vector<keycase> cases = {
    // Characters of the main block with their scan codes.
    {"any", "a", "a", {0x1E61}},
    {"any", "Shift-A", "A", {0x1E41}},
    {"any", "1", "1", {0x0231}},
    {"any", "!", "!", {0x0221}},
    {"any", "space", " ", {0x3920}},
    {"any", "- / ~ \\", "-/~\\", {0x0C2D, 0x352F, 0x297E, 0x2B5C}},
    {"any", "Enter", "\r", {0x1C0D}},
    {"any", "Tab", "\t", {0x0F09}},
    {"xterm", "Backspace", "\x7f", {0x0E08}},
    {"VTE", "Ctrl-Backspace / Ctrl-H", "\x08", {0x0E08}},
    {"any", "Ctrl-A Ctrl-C Ctrl-S Ctrl-Z", "\x01\x03\x13\x1a", {0x1E01, 0x2E03, 0x1F13, 0x2C1A}},
    {"any", "Ctrl-Space", std::string(1, '\0'), {0x0300}},
    {"any", "Ctrl-\\ Ctrl-] Ctrl-^ Ctrl-_", "\x1c\x1d\x1e\x1f", {0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
    {"any", "Ctrl-J", "\n", {0x1C0A}},
    {"UTF-8", "é ü £ ñ", "\xc3\xa9\xc3\xbc\xc2\xa3\xc3\xb1", {0x0082, 0x0081, 0x009C, 0x00A4}},
    {"UTF-8", "a character code page 437 lacks", "\xe2\x82\xac", {}},
    {"UTF-8", "a broken sequence, then a", "\xc3" "a", {0x1E61}},

    // Esc and Alt as an Esc prefix.
    {"any", "Esc (delay passed)", E, {0x011B}},
    {"xterm metaSendsEscape, VTE, tmux, Linux", "Alt-S", E + "s", {0x1F00}},
    {"xterm metaSendsEscape, VTE, tmux, Linux", "Alt-Shift-S", E + "S", {0x1F00}},
    {"VTE", "Alt-L Alt-C Alt-X Alt-Y Alt-Z", E + "l" + E + "c" + E + "x" + E + "y" + E + "z",
     {0x2600, 0x2E00, 0x2D00, 0x1500, 0x2C00}},
    {"VTE", "Alt-1 Alt-0 Alt-- Alt-=", E + "1" + E + "0" + E + "-" + E + "=", {0x7800, 0x8100, 0x8200, 0x8300}},
    {"VTE", "Alt-Backspace", E + "\x7f", {0x0E00}},
    {"VTE", "Alt-Enter", E + "\r", {0x1C00}},
    {"VTE", "Alt-Tab", E + "\t", {0xA500}},
    {"any", "Alt-[ (nothing after it)", E + "[", {0x1A00}},
    {"any", "Alt-Shift-O (nothing after it)", E + "O", {0x1800}},
    {"tmux send-keys Escape Escape (one read)", "Esc, Esc", E + E, {0x011B, 0x011B}},
    {"any", "Esc, Esc, Esc", E + E + E, {0x011B, 0x011B, 0x011B}},
    {"any", "Esc, then Alt-X", E + E + "x", {0x011B, 0x2D00}},
    {"any", "Esc, then Alt-[ (nothing after it)", E + E + "[", {0x011B, 0x1A00}},
    {"kitty", "Alt-Esc", E + "[27;3u", {0x0100}},
    {"any", "Esc before a typed é", E + "\xc3\xa9", {0x011B, 0x0082}},
    {"rxvt", "Alt-Up", E + E + "[A", {0x9800}},

    // The cursor block: character E0h.
    {"xterm, VTE, kitty", "Up Down Right Left", E + "[A" + E + "[B" + E + "[C" + E + "[D",
     {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
    {"xterm application cursor keys, tmux", "Up Left", E + "OA" + E + "OD", {0x48E0, 0x4BE0}},
    {"xterm, VTE", "Home End", E + "[H" + E + "[F", {0x47E0, 0x4FE0}},
    {"xterm application mode", "Home End", E + "OH" + E + "OF", {0x47E0, 0x4FE0}},
    {"tmux, Linux console", "Home End", E + "[1~" + E + "[4~", {0x47E0, 0x4FE0}},
    {"rxvt", "Home End", E + "[7~" + E + "[8~", {0x47E0, 0x4FE0}},
    {"xterm", "Ins Del PgUp PgDn", E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~",
     {0x52E0, 0x53E0, 0x49E0, 0x51E0}},
    {"xterm, VTE, kitty, tmux", "Ctrl-Up Ctrl-Left Ctrl-Right", E + "[1;5A" + E + "[1;5D" + E + "[1;5C",
     {0x8DE0, 0x73E0, 0x74E0}},
    {"xterm, tmux", "Alt-Up Alt-PgDn", E + "[1;3A" + E + "[6;3~", {0x9800, 0xA100}},
    {"xterm", "Shift-Up (same as Up)", E + "[1;2A", {0x48E0}},
    {"xterm", "Ctrl-Del Ctrl-Home", E + "[3;5~" + E + "[1;5H", {0x93E0, 0x77E0}},
    {"kitty", "Ctrl-Up pressed (event type 1)", E + "[1;5:1A", {0x8DE0}},
    {"rxvt", "Shift-Up Ctrl-Up Ctrl-Del", E + "[a" + E + "Oa" + E + "[3^", {0x48E0, 0x8DE0, 0x93E0}},

    // Function keys.
    {"xterm, VTE, kitty, tmux", "F1 F2 F3 F4", E + "OP" + E + "OQ" + E + "OR" + E + "OS",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"xterm", "F5 to F10", E + "[15~" + E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~",
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"xterm", "F11 F12", E + "[23~" + E + "[24~", {0x8500, 0x8600}},
    {"Linux console", "F1 to F5", E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"rxvt, PuTTY", "F1 F4", E + "[11~" + E + "[14~", {0x3B00, 0x3E00}},
    {"kitty", "F3", E + "[13~", {0x3D00}},
    {"xterm", "Shift-F1 Ctrl-F9 Alt-F4", E + "[1;2P" + E + "[20;5~" + E + "[1;3S", {0x5400, 0x6600, 0x6B00}},
    {"xterm", "Ctrl-F3", E + "[1;5R", {0x6000}},
    {"xterm", "Shift-F12 Alt-F11", E + "[24;2~" + E + "[23;3~", {0x8800, 0x8B00}},
    {"Linux console, rxvt", "Shift-F3 Shift-F10", E + "[25~" + E + "[34~", {0x5600, 0x5D00}},
    {"old xterm", "Shift-F1 as SS3 with a modifier", E + "O2P", {0x5400}},
    {"xterm", "Shift-Tab", E + "[Z", {0x0F00}},
    {"xterm application keypad", "keypad Enter, 5, +", E + "OM" + E + "Ou" + E + "Ok", {0xE00D, 0x4C35, 0x4E2B}},

    // kitty's keyboard protocol (disambiguated keys).
    {"kitty", "Esc", E + "[27u", {0x011B}},
    {"kitty", "Alt-S", E + "[115;3u", {0x1F00}},
    {"kitty", "Alt-Shift-S", E + "[115;4u", {0x1F00}},
    {"kitty", "Alt-S with Caps Lock on", E + "[115;67u", {0x1F00}},
    {"kitty", "Ctrl-S", E + "[115;5u", {0x1F13}},
    {"kitty", "Ctrl-I (not Tab)", E + "[105;5u", {0x1709}},
    {"kitty", "Ctrl-Enter Alt-Enter Shift-Enter", E + "[13;5u" + E + "[13;3u" + E + "[13;2u",
     {0x1C0A, 0x1C00, 0x1C0D}},
    {"kitty", "Alt-Backspace Ctrl-Backspace", E + "[127;3u" + E + "[127;5u", {0x0E00, 0x0E7F}},
    {"kitty", "Alt-1", E + "[49;3u", {0x7800}},
    {"kitty", "a released (event type 3)", E + "[97;1:3u", {}},
    {"kitty", "a repeated (event type 2)", E + "[97;1:2u", {0x1E61}},
    {"kitty", "Shift-a with its shifted key", E + "[97:65;2u", {0x1E41}},
    {"kitty", "a with its text", E + "[97;;97u", {0x1E61}},
    {"kitty", "Super-S (no PC key)", E + "[115;9u", {}},
    {"kitty", "keypad 8 with and without Num Lock", E + "[57407;129u" + E + "[57407u", {0x4838, 0x4800}},
    {"kitty", "keypad Enter", E + "[57414u", {0xE00D}},
    {"kitty", "Left Shift alone", E + "[57441;2u", {}},

    // xterm modifyOtherKeys and tmux extended keys.
    {"xterm modifyOtherKeys=2, tmux extended-keys", "Ctrl-I", E + "[27;5;105~", {0x1709}},
    {"xterm modifyOtherKeys=2", "Alt-S", E + "[27;3;115~", {0x1F00}},
    {"xterm modifyOtherKeys=2", "Ctrl-Enter", E + "[27;5;13~", {0x1C0A}},
    {"xterm modifyOtherKeys=2", "Ctrl-Shift-A", E + "[27;6;65~", {0x1E01}},
    {"xterm formatOtherKeys=1", "Alt-S", E + "[115;3u", {0x1F00}},

    // Sequences that are not keys are dropped, and what follows still counts.
    {"xterm", "focus in, then a", E + "[I" + "a", {0x1E61}},
    {"xterm", "device attributes reply, then b", E + "[?1;2c" + "b", {0x3062}},
    {"xterm", "cursor position report, then c", E + "[5;10R" + "c", {0x2E63}},
    {"any", "an unknown CSI ~ key, then d", E + "[99~" + "d", {0x2064}},
    {"any", "a CSI with intermediates, then e", E + "[1 q" + "e", {0x1265}},
    {"any", "a cut-off sequence at the end", E + "[1;5", {}},
    {"any", "CSI broken by a control byte, then the byte", E + "[1\r", {0x1C0D}},

    // A burst of keys and a bracketed paste are all queued.
    {"any", "a burst", "ab" + E + "[Acd" + E + "OP", {0x1E61, 0x3062, 0x48E0, 0x2E63, 0x2064, 0x3B00}},
    {"xterm, VTE, kitty (bracketed paste)", "paste of two lines",
     E + "[200~ab\r\ncd\te" + E + "[201~", {0x1E61, 0x3062, 0x1C0D, 0x2E63, 0x2064, 0x0F09, 0x1265}},
    {"xterm", "paste with Esc and arrows inside: literal text only", E + "[200~a" + E + "[Ab" + E + "[201~",
     {0x1E61, 0x1A5B, 0x1E41, 0x3062}},
    {"VTE", "paste of é", E + "[200~\xc3\xa9" + E + "[201~", {0x0082}},
};

TEST(termkeys, real_terminal_byte_strings)
{
    for (const keycase& c : cases) {
        // Names the terminal and the key of the failing row, which the compared words alone would
        // not tell.
        SCOPED_TRACE(std::string(c.terminal) + ": " + c.key);
        EXPECT_EQ(decodewhole(c.bytes), c.words);
        EXPECT_EQ(decodebytewise(c.bytes), c.words) << "split into single bytes";
    }
}

TEST(termkeys, esc_waits_for_the_delay_and_then_is_esc)
{
    termkeys d;
    std::vector<termevent> ev;
    termkeys_feed(d, E, ev);
    // Esc may be the start of a sequence or of an Alt key, so no event may come before the delay
    // or another byte decides it.
    EXPECT_TRUE(ev.empty());
    // This is how a caller learns that it has to time the delay and then flush.
    EXPECT_TRUE(termkeys_pending(d));
    termkeys_flush(d, ev);
    EXPECT_EQ(keysof(ev), std::vector<uint16_t>{0x011B});
    EXPECT_FALSE(termkeys_pending(d));

    // Esc, the delay passes, then s: two keys, not Alt-S.
    ev.clear();
    termkeys_feed(d, E, ev);
    // Without this flush the same two bytes would be the table's Alt-S, 0x1F00, instead of Esc and
    // 0x1F73.
    termkeys_flush(d, ev);
    termkeys_feed(d, "s", ev);
    EXPECT_EQ(keysof(ev), (std::vector<uint16_t>{0x011B, 0x1F73}));
}

TEST(termkeys, paste_without_its_end_mark_ends_at_the_delay)
{
    termkeys d;
    std::vector<termevent> ev;
    termkeys_feed(d, E + "[200~xy", ev);
    // An open paste counts as pending even with ordinary letters as its last bytes; otherwise
    // nothing would prompt the flush that ends it.
    EXPECT_TRUE(termkeys_pending(d));
    termkeys_flush(d, ev);
    // Inside a paste an Esc gives no word, as the table's paste with arrows shows, so the 0x011B
    // expected below proves that the flush closed the paste.
    termkeys_feed(d, E, ev);  // keys again: Esc works
    termkeys_flush(d, ev);
    EXPECT_EQ(keysof(ev), (std::vector<uint16_t>{0x2D78, 0x1579, 0x011B}));
}

TEST(termkeys, long_paste_arrives_in_pieces_and_loses_nothing)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += (char)('a' + i % 26);
    // 6 + 5000 + 6 = 5012 bytes, which make exactly 716 reads of 7. The first holds the whole
    // start mark and one letter, the last one letter and the whole end mark; marks cut in the
    // middle are covered by the bytewise decoding of the table.
    std::string bytes = E + "[200~" + text + E + "[201~";
    termkeys d;
    std::vector<termevent> ev;
    for (size_t i = 0; i < bytes.size(); i += 7)
        termkeys_feed(d, bytes.substr(i, 7), ev);
    // No flush came before this: the end mark by itself must close the paste.
    EXPECT_FALSE(termkeys_pending(d));
    // Has to stop the test on a mismatch, since the loop below indexes ev by the length of the
    // text.
    ASSERT_EQ(ev.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(ev[i].word & 0xFF, (unsigned char)text[i]) << i;
}

TEST(termkeys, an_overlong_sequence_is_dropped_whole_whatever_the_reads)
{
    // Parameter bytes past the bound, of every kind of sequence, then the
    // final byte and a key: in reads of any length only the key comes, and
    // the buffer never holds more than the bound.
    for (const std::string& head : {E + "[", E + "[?", E + "O", E + E + "[", E + E + "O"})
        for (size_t run : {termkeys_longest - head.size() - 1, termkeys_longest - head.size(), size_t{200}, size_t{5000}})
            for (size_t step : {1, 3, 63, 64, 65, 4096}) {
                SCOPED_TRACE(testing::Message() << head.size() << "-byte head, " << run << " digits, reads of " << step);
                // The first two run lengths bring head and digits to one byte under the bound and
                // exactly to it, so the two sides of the limit are both tried.
                std::string bytes = head + std::string(run, '1') + "~" + "b";
                termkeys d;
                std::vector<termevent> ev;
                for (size_t i = 0; i < bytes.size(); i += step) {
                    termkeys_feed(d, bytes.data() + i, std::min(step, bytes.size() - i), ev);
                    // Checked after every read, not just at the end, because a buffer that grew
                    // and was then emptied would otherwise go unnoticed.
                    ASSERT_LE(d.buf.size(), termkeys_longest);
                }
                termkeys_flush(d, ev);
                std::vector<uint16_t> keys = keysof(ev);
                // Guards the back() below, which is undefined on an empty vector.
                ASSERT_FALSE(keys.empty());
                EXPECT_EQ(keys.back(), 0x3062);
                // From the bound on, b must be the only key, so with a doubled Esc in the head the
                // first Esc gives no word either. Under the bound only the last key is checked.
                if (run + head.size() >= termkeys_longest) {
                    EXPECT_EQ(keys.size(), 1u);
                }
            }

    // Cut off by the Esc delay: what comes later is typed again.
    termkeys d;
    std::vector<termevent> ev;
    termkeys_feed(d, E + "[" + std::string(200, '1'), ev);
    // The sequence has no final byte yet, so the decoder must still report that it is waiting.
    EXPECT_TRUE(termkeys_pending(d));
    termkeys_flush(d, ev);
    // Without the flush before it, this a would be taken as the final byte of the sequence and be
    // lost with it.
    termkeys_feed(d, "a", ev);
    EXPECT_EQ(keysof(ev), std::vector<uint16_t>{0x1E61});
}

TEST(termkeys, split_reads_give_the_keys_of_one_read)
{
    // Random streams of the bytes that sequences are made of, cut at random.
    static const char bytes_[] = "\x1b\x1b\x1b[[O;;0123456789~AaMu<$ \r\x7f\xc3\xa9\x80\0\x1b[200~\x1b[201~";
    // The length is given because the bytes contain a NUL, at which a plain conversion from the
    // pointer would stop; the - 1 leaves out the literal's own terminator.
    const std::string alphabet(bytes_, sizeof bytes_ - 1);
    // A fixed seed makes every run try the same streams, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        // Unsigned arithmetic wraps at 32 bits by definition. The shift drops the lowest bits,
        // which repeat with short periods in a generator of this kind. The result is 0 to n - 1,
        // so n must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 1500; ++round) {
        std::string bytes;
        // 0 to 119, so empty streams occur too. A run of digits may carry the stream past it: 118
        // bytes plus a run of 99 make 217.
        size_t len = rnd(120);
        while (bytes.size() < len) {
            if (rnd(8) == 0)
                bytes += std::string(rnd(100), '1');
            else
                bytes += alphabet[rnd((uint32_t)alphabet.size())];
        }
        std::vector<termevent> whole, split;
        termkeys a, b;
        termkeys_feed(a, bytes, whole);
        termkeys_flush(a, whole);
        for (size_t i = 0; i < bytes.size();) {
            size_t n = 1 + rnd(9);
            // Reads of 1 to 9 bytes; substr shortens the last one when n reaches past the end. No
            // flush between reads, since a passed delay may rightly change the keys.
            termkeys_feed(b, bytes.substr(i, n), split);
            i += n;
        }
        termkeys_flush(b, split);
        // Compares whole events, because the alphabet can also form mouse reports, which keysof
        // would hide. The bytes are printed to reproduce the failure.
        ASSERT_EQ(eventsof(split), eventsof(whole)) << testing::PrintToString(bytes);
    }
}

// The expected events list what, word, column, row, button and down, with columns and rows counted
// from 0.
struct mousecase {
    const char* what;
    std::string bytes;
    std::vector<termevent> events;
};

TEST(termkeys, mouse_reports)
{
    using T = termevent;
    // Reports count cells from 1: "<0;10;5M" becomes column 9, row 4, as a move followed by a
    // press; a final m is a release. Buttons are renumbered, the report's 1 (middle) to 2 and its
    // 2 (right) to 1. Ctrl adds 16, which must not change the button. X10 bytes carry 32 extra:
    // 2Ah is 42 - 32 = 10, so column 9, and 23h is 3, a release that names no button and is
    // expected as button 0.
    const std::vector<mousecase> mcases = {
        {"SGR left press at column 10, row 5", E + "[<0;10;5M",
         {{T::mousemove, 0, 9, 4, 0, false}, {T::mousebutton, 0, 9, 4, 0, true}}},
        {"SGR left release", E + "[<0;10;5m",
         {{T::mousemove, 0, 9, 4, 0, false}, {T::mousebutton, 0, 9, 4, 0, false}}},
        {"SGR right press", E + "[<2;1;1M",
         {{T::mousemove, 0, 0, 0, 0, false}, {T::mousebutton, 0, 0, 0, 1, true}}},
        {"SGR middle press", E + "[<1;80;25M",
         {{T::mousemove, 0, 79, 24, 0, false}, {T::mousebutton, 0, 79, 24, 2, true}}},
        {"SGR motion without a button (1003)", E + "[<35;11;5M", {{T::mousemove, 0, 10, 4, 0, false}}},
        {"SGR drag with the left button", E + "[<32;12;6M", {{T::mousemove, 0, 11, 5, 0, false}}},
        {"SGR wheel up", E + "[<64;10;5M", {{T::mousemove, 0, 9, 4, 0, false}}},
        {"SGR left press with Ctrl", E + "[<16;3;4M",
         {{T::mousemove, 0, 2, 3, 0, false}, {T::mousebutton, 0, 2, 3, 0, true}}},
        {"X10 press and release", E + "[M" + "\x20\x2a\x25" + E + "[M" + "\x23\x2a\x25",
         {{T::mousemove, 0, 9, 4, 0, false}, {T::mousebutton, 0, 9, 4, 0, true},
          {T::mousemove, 0, 9, 4, 0, false}, {T::mousebutton, 0, 9, 4, 0, false}}},
    };
    for (const mousecase& c : mcases) {
        SCOPED_TRACE(c.what);
        termkeys d;
        std::vector<termevent> ev;
        termkeys_feed(d, c.bytes, ev);
        ASSERT_EQ(ev.size(), c.events.size());
        for (size_t i = 0; i < ev.size(); ++i) {
            EXPECT_EQ(ev[i].what, c.events[i].what) << i;
            EXPECT_EQ(ev[i].col, c.events[i].col) << i;
            EXPECT_EQ(ev[i].row, c.events[i].row) << i;
            // Button and state are compared for button events only; what a move carries in them is
            // left open.
            if (ev[i].what == T::mousebutton) {
                EXPECT_EQ(ev[i].button, c.events[i].button) << i;
                EXPECT_EQ(ev[i].down, c.events[i].down) << i;
            }
        }
    }
}

TEST(termkeys, esc_delay_setting)
{
    EXPECT_EQ(termkeys_escdelay(nullptr), termkeys_default_escdelay);
    EXPECT_EQ(termkeys_escdelay(""), termkeys_default_escdelay);
    // Zero is a valid setting of its own and must not be confused with an unset one.
    EXPECT_EQ(termkeys_escdelay("0"), 0);
    EXPECT_EQ(termkeys_escdelay("100"), 100);
    EXPECT_EQ(termkeys_escdelay("abc"), termkeys_default_escdelay);
    EXPECT_EQ(termkeys_escdelay("-5"), termkeys_default_escdelay);
    // Trailing text rejects the whole value; the leading 12 is not used.
    EXPECT_EQ(termkeys_escdelay("12ms"), termkeys_default_escdelay);
    // A number that is too large falls back to the default rather than being cut to the largest
    // one allowed.
    EXPECT_EQ(termkeys_escdelay("99999"), termkeys_default_escdelay);
}

}  // namespace
