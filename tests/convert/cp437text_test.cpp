// Today's text files in code page 437: the scroll text and ANSI art.
#include "convert/cp437text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

cp437text text(const std::string& s) { return text_tocp437((const uint8_t*)s.data(), s.size()); }
cp437text art(const std::string& s) { return art_tocp437((const uint8_t*)s.data(), s.size()); }

}  // namespace

TEST(cp437text, scroll_texts)
{
    struct {
        const char* in;
        const char* out;
        bool utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII", false},
        {"two\r\nlines\r\n", "two lines", false},       // a line end is a space, none at the end
        {"para\n\n\nnext\n", "para next", false},       // blank lines too
        {"end \nspace", "end space", false},            // no second space
        {"\nlead", "lead", false},                      // none at the start
        {"a\tb", "a b", false},                         // a tab is a space
        {"cut\x1aoff", "cut", false},                    // Ctrl-Z ends the text as the compile reads it
        {"caf\x82 \xc4\xcd", "caf\x82 \xc4\xcd", false},  // code page 437 already (not valid UTF-8)
        {"caf\xc3\xa9", "caf\x82", true},                // é is in the code page
        {"\xe2\x94\x80\xe2\x95\x90\xe2\x96\x91", "\xc4\xcd\xb0", true},  // ─ ═ ░
        {"\xef\xbb\xbfhi", "hi", true},                  // a byte order mark is dropped
        {"5\xe2\x82\xac", "5E", true},                   // €
        {"a\xe2\x80\x93z \xe2\x80\x94", "a-z -", true},  // – —
        {"\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x98s\xe2\x80\x99", "\"q\" 's'", true},
        {"wait\xe2\x80\xa6", "wait...", true},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "L\xa2" "dz", true},  // Łódź: ó is in the code page
        {"\xc3\x98re \xc5\x93" "uvre \xef\xac\x81n", "Ore oeuvre fin", true},  // Ø œ ﬁ
        {"a\xc2\xa0" "b", "a b", true},                    // no-break space
        {"\xe2\x98\x83!", "?!", true},                     // ☃: nothing fits
        {"\xd0\x96", "?", true},                           // Cyrillic
        {"\xf0\x9f\x98\x80", "?", true},                   // four bytes
        {"x\xe2\x80\x8by", "xy", true},                    // zero-width space
        {"line\xe2\x80\x94\r\nnext", "line- next", true},
    };
    for (auto& c : cases) {
        cp437text t = text(c.in);
        EXPECT_EQ(t.bytes, c.out) << c.in;
        EXPECT_EQ(t.utf8, c.utf8) << c.in;
    }
}

TEST(cp437text, the_changes_listed_once_each)
{
    cp437text t = text("\xe2\x80\x93 \xe2\x98\x83 \xe2\x80\x93 \xc3\xa9");
    ASSERT_EQ(t.changes.size(), 2u);  // é is the code page's own
    EXPECT_EQ(textchange_line(t.changes[0]), "\xe2\x80\x93 U+2013 to -, 2 times");
    EXPECT_EQ(textchange_line(t.changes[1]), "U+2603 has no equivalent: ?, 1 time");
    // A format character is named, never written to the terminal.
    EXPECT_EQ(textchange_line(text("a\xe2\x80\x8b").changes.at(0)), "U+200B dropped, 1 time");
}

TEST(cp437text, utf8_detection)
{
    struct {
        std::string s;
        bool utf8;
    } cases[] = {
        {"", false},
        {"only ASCII", false},
        {"\xc3\xa9", true},
        {"\xc3", false},              // cut off
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xc4\xb3\xb0", false},      // ─│░ in code page 437: a valid pair, then a stray byte
        {"\xf4\x90\x80\x80", false},  // past 10FFFFh
    };
    for (auto& c : cases)
        EXPECT_EQ(utf8_looks((const uint8_t*)c.s.data(), c.s.size()), c.utf8) << c.s;
}

TEST(cp437text, art_keeps_its_columns)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n", "\xda\xc4\xbf\r\n"},  // ┌─┐ and the line end kept
        {"\x1b[1;31m\xe2\x96\x88\x1b[0m", "\x1b[1;31m\xdb\x1b[0m"},          // escapes untouched
        {"\xe2\x98\xba\xe2\x99\xa5\xe2\x8c\x82", "\x01\x03\x7f"},              // ☺ ♥ ⌂: the control range's pictures
        {"\xe2\x80\xa6\xe2\x80\x93", "?-"},                                    // … would take three cells
        {"\xc4\xcd", "\xc4\xcd"},                                              // code page 437 already
    };
    for (auto& c : cases)
        EXPECT_EQ(art(c.in).bytes, c.out) << c.in;
}
