/*
 * Plays scripted keys into the two list screens, backpicts() and palcycle(), and checks the cells,
 * the cursor and the values left in qz and misc. A script is queued on fe first and consumed by
 * the call that follows, so steps given to then() run between the keys around them, while the list
 * is still open. An Esc outside a field ends the list and lets the call return.
 */
#include <cstdio>

#include "project/editor.h"
#include "project/lists.h"
#include "tests/project/editortest.h"

using lists = editortest;

namespace {

// A list screen: twenty rows in 0Fh from column 0 on a cleared screen.
textscreen listscreen(const std::vector<std::string>& rows)
{
    textscreen s(' ', 0x07);
    for (size_t i = 0; i < rows.size(); ++i)
        s.put(0, (int)i, rows[i], 0x0F);
    return s;
}

// The index is added to 'A', so the rows run from [A] at 0 to [T] at 19.
std::vector<std::string> freshrows(const char* rest)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back(std::string("[") + (char)('A' + i) + "] " + rest);
    return rows;
}

}  // namespace

TEST_F(lists, fresh_lists_show_twenty_lettered_rows)
{
    fe.then([] { expect_screen(listscreen(freshrows("[        ].PCX"))); }).key(key_esc);
    backpicts();
    fe.then([] { expect_screen(listscreen(freshrows("[0  ] [0  ] [0  ] [0]"))); }).key(key_esc);
    palcycle();
    EXPECT_EQ(textscreen::shown().ch[0], std::string(80, ' '));  // Esc clears the screen
}

TEST_F(lists, palette_fields_store_low_bits_and_show_as_typed_until_painted_again)
{
    // A value other than 0 makes it visible that Esc in this field stores 0 while the screen keeps
    // 77.
    misc.paldelay[2] = 77;
    fe.keys("C").then([] {
        EXPECT_EQ(wherex(), 6 + 1);  // behind the pre-filled 0
        EXPECT_EQ(wherey(), 3);
    });
    // Backspace removes the pre-filled 0. 300 is stored in a byte as 300 - 256 = 44, and x is
    // dropped because it is no digit. The cursor ends behind the 77 of the third field, whose
    // first cell is column 18 counted from 1.
    fe.keys("\b300\r\b12x\r").then([] { EXPECT_EQ(wherex(), 18 + 2); });
    fe.keys("\x1b").then([] { EXPECT_EQ(wherex(), 24 + 1); });
    // The last field holds one digit, so 9 fills it and 5 is dropped.
    fe.keys("\b95\r").then([] {
        EXPECT_EQ(misc.palstart[2], 44);
        EXPECT_EQ(misc.palend[2], 12);
        EXPECT_EQ(misc.paldelay[2], 0);
        EXPECT_EQ(misc.paldir[2], 9);
        EXPECT_EQ(rowtext(2).substr(0, 26), "[C] [300] [12 ] [77 ] [9] ");
        EXPECT_EQ(wherex(), 1);
        EXPECT_EQ(wherey(), 1);
    });
    // The first field opens with the stored 44, not the 300 on the screen, so Enter alone keeps
    // 44.
    fe.keys("c\r\b\b\b255\r\r\r").then([] {  // lower case edits the same slot
        EXPECT_EQ(misc.palstart[2], 44);
        EXPECT_EQ(misc.palend[2], 255);
    });
    fe.key(key_esc);
    palcycle();
    fe.then([] {
        EXPECT_EQ(rowtext(2).substr(0, 26), "[C] [44 ] [255] [0  ] [9] ");
        EXPECT_EQ(rowtext(1).substr(0, 26), "[B] [0  ] [0  ] [0  ] [0] ");
        EXPECT_EQ(rowtext(3).substr(0, 26), "[D] [0  ] [0  ] [0  ] [0] ");
    });
    fe.key(key_esc);
    palcycle();
}

TEST_F(lists, background_slots_take_names_in_capitals)
{
    fe.keys("b").then([] {
        EXPECT_EQ(wherex(), 6);
        EXPECT_EQ(wherey(), 2);
    });
    fe.keys("pic1\rdpic3\rT").then([] { EXPECT_EQ(wherey(), 20); });
    fe.keys("lastonename\r").then([] {
        EXPECT_STREQ(qz.backpict[1], "PIC1");
        EXPECT_STREQ(qz.backpict[3], "PIC3");
        EXPECT_STREQ(qz.backpict[19], "LASTONEN");
        EXPECT_EQ(rowtext(19).substr(0, 18), "[T] [LASTONEN].PCX");
    });
    fe.keys("B\x1b").then([] {
        EXPECT_EQ(qz.backpict[1][0], 0);
        EXPECT_EQ(rowtext(1).substr(0, 18), "[B] [PIC1    ].PCX");  // as typed until painted again
    });
    fe.key(key_esc);
    backpicts();
    std::vector<std::string> rows = freshrows("[        ].PCX");
    rows[3] = "[D] [PIC3    ].PCX";
    rows[19] = "[T] [LASTONEN].PCX";
    fe.then([&] { expect_screen(listscreen(rows)); }).key(key_esc);
    backpicts();
}

TEST_F(lists, keys_outside_a_to_t_do_nothing)
{
    for (auto run : {backpicts, palcycle}) {
        std::vector<uint8_t> project = projectbytes();
        textscreen before;
        fe.then([&] { before = textscreen::shown(); });
        // These include the neighbours of the letter ranges: @ and [ around A to Z, ` and { around
        // a to z, and U right after T.
        fe.keys("uUzZ5@[ \r\b`{");
        for (uint16_t k : std::initializer_list<uint16_t>{key_f1, key_f2, key_f9, key_altletter('a'), key_altletter('c'), key_up, key_del})
            fe.key(k);
        fe.then([&] {
            expect_screen(before);
            EXPECT_EQ(wherex(), 1);
        });
        fe.key(key_esc);
        run();
        EXPECT_EQ(projectbytes(), project);
        EXPECT_TRUE(fe.script.empty());
    }
}

TEST_F(lists, a_loaded_name_without_its_zero_shows_eight_characters)
{
    // With no zero among the nine bytes, painting has to stop after eight characters by count, or
    // the ninth would show as well.
    std::memcpy(qz.backpict[4], "ABCDEFGHI", 9);
    std::memcpy(qz.backpict[5], "JKLMNOPQR", 9);
    fe.then([] {
        EXPECT_EQ(rowtext(4).substr(0, 19), "[E] [ABCDEFGH].PCX ");
        EXPECT_EQ(rowtext(5).substr(0, 19), "[F] [JKLMNOPQ].PCX ");
    });
    fe.keys("e\r").then([] { EXPECT_EQ(std::string(qz.backpict[4], 9), "ABCDEFGHI"); });  // kept as loaded
    // Backspace puts a zero in place of H, the eighth letter, and leaves the ninth byte alone.
    fe.keys("e\b\r").then([] { EXPECT_EQ(std::string(qz.backpict[4], 9), std::string("ABCDEFG\0I", 9)); });
    fe.key(key_esc);
    backpicts();
}

TEST_F(lists, the_editor_opens_both_lists_and_repaints_after_them)
{
    fe.then(mark).keys("a").then([] { EXPECT_EQ(rowtext(0).substr(0, 18), "[A] [        ].PCX"); });
    // The a picks slot A and bg is its name. Esc then leaves the list, so this step already runs
    // in the editor.
    fe.keys("abg\r").key(key_esc).then([] {
        EXPECT_FALSE(marked());
        EXPECT_EQ(shownline(2), editorline("[A] Change Background Pictures"));
        EXPECT_STREQ(qz.backpict[0], "BG");
        EXPECT_EQ(wherex(), 1);
        EXPECT_EQ(wherey(), 1);
    });
    fe.then(mark).keys("J").then([] { EXPECT_EQ(rowtext(0).substr(0, 21), "[A] [0  ] [0  ] [0  ]"); });
    fe.keys("a\b1\r\r\r\r").key(key_esc).then([] {
        EXPECT_FALSE(marked());
        EXPECT_EQ(shownline(11), editorline("[J] Change Palette Cycles"));
        EXPECT_EQ(misc.palstart[0], 1);
    });
    fe.key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
}
