/*
 * Drives the editor with scripted keys and checks what each command stores in qz and misc and what
 * it leaves on the screen. A test queues keys and check callbacks on fe, then calls makeintro,
 * backpicts or dosmain, which works through the script until Esc ends it. Checks queued with then
 * run in the middle of the session, between the keys before and after them, while the editor is
 * still open. The tests work on one global project, which the fixture resets before each of them.
 * A script needs enough Esc keys to leave the levels it opened, or the program goes on waiting.
 */
#include <functional>

#include "project/editor.h"
#include "project/lists.h"
#include "project/projfile.h"
#include "shell/menu.h"
#include "tests/project/editortest.h"

using editorcommands = editortest;

namespace {

// One stop of a command: where the cursor has to stand when the field opens, and the keys then
// typed into it, with the Enter or Esc that leaves it.
struct field {
    int x, y;     // the value cell, counted from 0
    int prefill;  // characters of the current value that the field starts with
    std::string keys;
};
struct shown {
    int x, y;
    std::string text;
};
struct commandcase {
    char key;
    std::vector<field> fields;
    // Whether the command redraws the editor, which covers the mark at the top left.
    bool repaints;
    std::vector<shown> cells;
    // Checks on qz and misc, run while the editor still waits for its next command.
    std::function<void()> stored;
};

// Padded to 35 characters, so that from column 7 the bracket lands in column 42 and the value in
// column 43.
const std::string orow = "[O] Text Fade out type             ", prow = "[P] Text Fade in type              ";

}  // namespace

// Backspaces at the start of a field's keys remove the prefilled value first: in g, three of them
// clear the fresh 319 before 5 is typed.
TEST_F(editorcommands, each_letter_edits_its_fields_in_place)
{
    // A byte keeps the low eight bits of the number typed: 300 stores 300 - 256 = 44, 256 stores
    // 0, 999 stores 999 - 768 = 231 and -1 stores 255. scrlstart is wider and keeps 999. In g and
    // H the third digit of a two-cell field lands on the closing bracket, hence [300 and [999
    // without one.
    const commandcase cases[] = {
        {'b', {{43, 3, 0, "demo\r"}, {58, 3, 0, "abcdefghij\r"}}, false, {{43, 3, "DEMO    ].PCX [ABCDEFGH]"}},
         [] {
             // Letters are stored as capitals, and a name takes eight of them: the last two of
             // abcdefghij are dropped.
             EXPECT_STREQ(qz.fontpictx, "DEMO");
             EXPECT_STREQ(qz.fontpicty, "ABCDEFGH");
         }},
        {'C', {{43, 4, 0, "crd\r"}}, false, {{43, 4, "CRD     ]"}}, [] { EXPECT_STREQ(qz.fontcrd, "CRD"); }},
        {'d', {{43, 5, 0, "x1-\r"}}, false, {{43, 5, "X1-     ]"}}, [] { EXPECT_STREQ(qz.text, "X1-"); }},
        {'E', {{43, 6, 0, "an\r"}}, false, {{43, 6, "AN      ]"}}, [] { EXPECT_STREQ(qz.ansi, "AN"); }},
        {'f', {{43, 7, 0, "tune\r"}}, false, {{43, 7, "TUNE    ]"}}, [] { EXPECT_STREQ(misc.mod, "TUNE"); }},
        {'g',
         {{43, 8, 1, "\b999\r"}, {49, 8, 3, "\b\b\b5a\r"}, {55, 8, 1, "\b300\r"}, {60, 8, 1, "\b7\r"}},
         false,
         {{7, 8, editorline("[G] Scroller Start/End/Delay/Grain [999] [5  ] [300 [7 ]")}},
         [] {
             EXPECT_EQ(misc.scrlstart, 999);
             EXPECT_EQ(misc.scrlend, 5);
             EXPECT_EQ(misc.scrldelay, 44);
             EXPECT_EQ(misc.scrlgrain, 7);
         }},
        {'H',
         {{43, 9, 1, "\b12\r"}, {49, 9, 1, "\b255\r"}, {55, 9, 1, "\b256\r"}, {60, 9, 1, "\b999\r"}},
         false,
         {{7, 9, editorline("[H] Bounce Top/Bottom/Delay/Grain  [12 ] [255] [256 [999")}},
         [] {
             EXPECT_EQ(misc.bouncetop, 12);
             EXPECT_EQ(misc.bouncebottom, 255);
             EXPECT_EQ(misc.bouncedelay, 0);
             // The repaint is what would show 231; this command does not repaint, so the row still
             // reads 999.
             EXPECT_EQ(misc.bouncegrain, 231);
         }},
        {'q', {{43, 18, 2, "\b\b075\r"}}, false, {{43, 18, "07]"}}, [] { EXPECT_EQ(misc.csrline, 7); }},
        {'k', {{43, 12, 1, "\bab\r"}}, true, {{7, 12, editorline("[K] Fade in type                   [0 ]  Pop")}},
         [] { EXPECT_EQ(misc.fadein, 0); }},
        {'K', {{43, 12, 1, "\b-1\r"}}, true, {{7, 12, editorline("[K] Fade in type                   [255]  ")}},
         [] { EXPECT_EQ(misc.fadein, 255); }},
        {'k', {{43, 12, 1, "\b 5x\r"}}, true, {{7, 12, editorline("[K] Fade in type                   [5 ]  Drip")}},
         [] { EXPECT_EQ(misc.fadein, 5); }},
        {'l',
         {{16, 13, 1, "\blrx\r"}, {28, 13, 1, "\b123\r"}, {40, 13, 1, "\ba3\r"}},
         true,
         {{7, 13, editorline("[L] Dir [LR]  Delay [12]  Grain [3 ]")}},
         [] {
             // Byte 0 is the delay, byte 1 the grain, and the direction text starts at byte 2.
             // Direction and delay take two characters each, so lrx gives LR and 123 gives 12. The
             // length of 3 brings the closing zero into the comparison.
             EXPECT_EQ(std::string((const char*)misc.fadeininfo + 2, 3), std::string("LR\0", 3));
             EXPECT_EQ(misc.fadeininfo[0], 12);
             EXPECT_EQ(misc.fadeininfo[1], 3);
         }},
        {'M', {{43, 14, 1, "\b11\r"}}, true, {{7, 14, editorline("[M] Fade out type                  [11]  Wipe")}},
         [] { EXPECT_EQ(misc.fadeout, 11); }},
        {'n',
         {{16, 15, 1, "\b\r"}, {28, 15, 1, "\b99\r"}, {40, 15, 1, "\b\r"}},
         true,
         {{7, 15, editorline("[N] Dir [  ]  Delay [99]  Grain [0 ]")}},
         [] {
             // An emptied direction is a zero in its first byte, and an emptied number is stored
             // as 0.
             EXPECT_EQ(misc.fadeoutinfo[2], 0);
             EXPECT_EQ(misc.fadeoutinfo[0], 99);
             EXPECT_EQ(misc.fadeoutinfo[1], 0);
         }},
        {'o',
         {{43, 16, 1, "\b5\r"}, {62, 16, 1, "\bzq\r"}, {70, 16, 1, "\b42\r"}},
         true,
         {{7, 16, editorline(orow + "[5 ]  xxxDrip", "Dir [Z] Del [42]")}},
         [] {
             EXPECT_EQ(misc.textfadeout, 5);
             // The text fades keep a single direction character in byte 1, behind the delay, so
             // only the Z of zq is taken.
             EXPECT_EQ(misc.textfadeoutinfo[1], 'Z');
             EXPECT_EQ(misc.textfadeoutinfo[0], 42);
         }},
        {'P',
         {{43, 17, 1, "\b3\r"}, {62, 17, 1, "\x1b"}, {70, 17, 1, "\b7\r"}},
         true,
         {{7, 17, editorline(prow + "[3 ]  Random", "Dir [")}},
         [] {
             EXPECT_EQ(misc.textfadein, 3);
             // Esc stores direction 0, and on the repaint that zero ends the right-hand piece
             // after its bracket. The delay is still asked for and stored, though it no longer
             // shows.
             EXPECT_EQ(misc.textfadeininfo[1], 0);
             EXPECT_EQ(misc.textfadeininfo[0], 7);
         }},
    };
    for (const commandcase& c : cases) {
        SCOPED_TRACE(std::string("command ") + c.key);
        // The prefill counts hold for fresh values only, so a value left by the case before would
        // move the expected cursor.
        freshproject();
        // The mark is drawn from the script, after the editor's first paint. Drawn before
        // makeintro it would be covered at once, and each command would seem to repaint.
        fe.then(mark).keys(std::string(1, c.key));
        for (const field& f : c.fields) {
            // Runs when the field is open and before its keys arrive. The cursor stands behind the
            // current value and counts from 1: for the scroller's end, 49 + 1 + 3 = 53.
            fe.then([f] {
                EXPECT_EQ(wherex(), f.x + 1 + f.prefill) << "field at " << f.x << "," << f.y;
                EXPECT_EQ(wherey(), f.y + 1) << "field at " << f.x << "," << f.y;
            });
            fe.keys(f.keys);
        }
        // Once the last field is left, the editor waits for a command with its cursor back in the
        // corner. Holding c by reference is fine because makeintro uses up the script within this
        // round of the loop.
        fe.then([&c] {
            EXPECT_EQ(wherex(), 1);
            EXPECT_EQ(wherey(), 1);
            EXPECT_EQ(marked(), !c.repaints);
            for (const shown& s : c.cells) {
                SCOPED_TRACE("row " + std::to_string(s.y));
                // A text at column 7 is the whole inside of the row, padded to 67 characters, so
                // stray characters behind it count too. Elsewhere only the cells of the given text
                // are compared.
                if (s.x == 7) {
                    EXPECT_EQ(shownline(s.y), s.text);
                } else {
                    EXPECT_EQ(celltext(s.x, s.y, (int)s.text.size()), s.text);
                }
                for (int x = 7; x < 74; ++x)
                    EXPECT_EQ(cellattr(x, s.y), 0x78);
            }
            c.stored();
        });
        fe.key(key_esc);
        makeintro();
        // Anything left over would mean that makeintro returned before the final Esc and that some
        // checks may not have run.
        EXPECT_TRUE(fe.script.empty());
    }
}

TEST_F(editorcommands, a_typed_300_shows_as_typed_until_the_next_repaint_shows_44)
{
    // Two Enters pass start and end, the third field becomes 300, and the last Enter keeps the
    // grain.
    fe.keys("g\r\r\b300\r\r").then([] {
        EXPECT_EQ(misc.scrldelay, 44);
        EXPECT_EQ(celltext(55, 8, 3), "300");
    });
    // The fade-in command is used here only because it repaints, even when Enter leaves its value
    // alone.
    fe.keys("k\r").then([] {
        EXPECT_EQ(shownline(8), editorline("[G] Scroller Start/End/Delay/Grain [0  ] [319] [44] [1 ]"));
    });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, esc_in_a_field_stores_it_empty_and_the_command_goes_on)
{
    misc.scrlstart = 123;
    misc.fadeoutinfo[0] = 5;
    // Esc empties the start and moves on to the end field, where three backspaces remove 319
    // before 77 is typed.
    fe.keys("g\x1b\b\b\b77\r\r\r").then([] {
        EXPECT_EQ(misc.scrlstart, 0);
        EXPECT_EQ(misc.scrlend, 77);
        EXPECT_EQ(misc.scrldelay, 0);
        EXPECT_EQ(misc.scrlgrain, 1);
        EXPECT_EQ(celltext(43, 8, 9), "123] [77 ");  // the old start until a repaint
    });
    // This time Esc falls on the delay, which goes from 5 to 0 while the grain becomes 4. The
    // command repaints, so row 8 now shows the stored start of 0 as well.
    fe.keys("n\r\x1b\b4\r").then([] {
        EXPECT_EQ(std::string((const char*)misc.fadeoutinfo + 2), "D");
        EXPECT_EQ(misc.fadeoutinfo[0], 0);
        EXPECT_EQ(misc.fadeoutinfo[1], 4);
        EXPECT_EQ(shownline(8), editorline("[G] Scroller Start/End/Delay/Grain [0  ] [77 ] [0 ] [1 ]"));
        EXPECT_EQ(shownline(15), editorline("[N] Dir [D ]  Delay [0 ]  Grain [4 ]"));
    });
    fe.keys("c\x1b").then([] { EXPECT_EQ(qz.fontcrd[0], 0); });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, an_overlong_value_can_be_kept_or_shortened_but_not_lengthened)
{
    // Three digits in a field that takes two. The 7 is refused because the field is already full;
    // one backspace leaves 25.
    misc.fadeininfo[0] = 255;
    fe.keys("l\r7\r\r").then([] { EXPECT_EQ(misc.fadeininfo[0], 255); });
    fe.keys("l\r\b\r\r").then([] { EXPECT_EQ(misc.fadeininfo[0], 25); });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, a_loaded_name_without_its_zero_edits_as_eight_characters)
{
    // Nine letters fill the field up to and including the byte where the closing zero belongs.
    std::memcpy(qz.fontcrd, "ABCDEFGHI", 9);
    std::memcpy(qz.text, "TTTTTTTTT", 9);
    fe.keys("c").then([] { EXPECT_EQ(wherex(), 44 + 8); });
    fe.keys("\r").then([] {
        EXPECT_EQ(std::string(qz.fontcrd, 9), "ABCDEFGHI");  // kept as it was, byte 8 too
        EXPECT_EQ(std::string(qz.text, 9), "TTTTTTTTT");     // the next field is untouched
    });
    fe.keys("c\b\r").then([] { EXPECT_EQ(std::string(qz.fontcrd, 9), std::string("ABCDEFG\0I", 9)); });
    fe.keys("c\bH\r").then([] { EXPECT_EQ(std::string(qz.fontcrd, 9), std::string("ABCDEFH\0I", 9)); });
    fe.keys("c\bXY\r").then([] { EXPECT_EQ(std::string(qz.fontcrd, 9), std::string("ABCDEFXY\0", 9)); });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, name_fields_are_edited_in_place)
{
    // Backspace zeroes what it removes, typing writes a zero behind the
    // name, Esc zeroes the first byte only.
    struct inplace {
        const char* what;
        char* field;
        // What is run on the keys; the last Esc in them has to make it return.
        void (*run)();
        std::string keys, before, after;
    };
    // In the second case ABC goes into bytes 3 to 5 and its zero into byte 6, over the 3, so 4 and
    // 5 survive. The first Esc then zeroes the M and leaves the field, and the second leaves the
    // editor.
    const inplace cases[] = {
        {"shortened and typed on", qz.fontcrd, makeintro, "c\b\b\b\bX\r\x1b", {"ABCDEFGH\0", 9},
         {"ABCDX\0\0\0\0", 9}},
        {"typed on, then Esc", misc.mod, makeintro, "fabc\x1b\x1b", {"MOD\0\1\2\3\4\5", 9},
         {"\0ODABC\0\4\5", 9}},
        {"a picture slot", qz.backpict[0], backpicts, "a\b\b\b\b\b\bZ\r\x1b", {"QRSTUVWX\0", 9},
         {"QRZ\0\0\0\0\0\0", 9}},
    };
    for (const inplace& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(c.field, c.before.data(), 9);
        fe.keys(c.keys);
        c.run();
        EXPECT_EQ(std::string(c.field, 9), c.after);
    }
}

TEST_F(editorcommands, enter_through_every_field_keeps_every_byte_of_a_loaded_project)
{
    // Names with bytes behind their zero (byte 8 too), directions of three
    // and seven characters, a 16-bit value wider than its field, reserved
    // bytes: Enter in every field of every command, both lists included.
    uint8_t img[projsize];
    // Neighbouring bytes differ by 7, so a byte that is moved or overwritten stands out in the
    // comparison at the end.
    for (int i = 0; i < projsize; ++i)
        img[i] = (uint8_t)(i * 7 + 1);
    // Takes a length because the texts have zeros inside. Twenty slots of 9 bytes put fontpictx at
    // 180, and misc starts at 225.
    auto put = [&](int at, const char* s, size_t n) { std::memcpy(img + at, s, n); };
    put(180, "AB\0CDEFGH", 9);                       // fontpictx
    put(189, "lower\0xyz", 9);                       // fontpicty, as no typing makes it
    put(198, "\0OLDNAME", 9);                        // fontcrd: empty, an old name behind
    put(225 + 10, "MOD\0\x01\x02\x03\x04\x05", 9);   // misc.mod
    put(225 + 100 + 2, "ABC\0", 4);                  // fadeininfo: three characters
    put(225 + 110 + 2, "DEFGHIJ", 7);                // fadeoutinfo: no zero in its block
    img[225] = 0xFF, img[226] = 0xFF;                // scrlstart 65535 in a three-digit field
    for (int slot = 0; slot < 20; ++slot)
        put(slot * 9, "P\0ABCDEFG", 9);
    unpackintro(img);
    pmakeintro();
    EXPECT_EQ(rowtext(13).substr(7, 13), "[L] Dir [ABC]");
    EXPECT_EQ(rowtext(15).substr(7, 17), "[N] Dir [DEFGHIJ]");

    // The number is how many fields the command steps through, one Enter each. With too few, the
    // next command letter would be typed into a field still open.
    const std::pair<char, int> commands[] = {{'b', 2}, {'c', 1}, {'d', 1}, {'e', 1}, {'f', 1}, {'g', 4}, {'h', 4},
                                             {'k', 1}, {'l', 3}, {'m', 1}, {'n', 3}, {'o', 3}, {'p', 3}, {'q', 1}};
    for (auto [key, fields] : commands)
        fe.keys(std::string(1, key) + std::string((size_t)fields, '\r'));
    fe.keys("a");
    for (char slot = 'a'; slot <= 't'; ++slot)
        fe.keys(std::string(1, slot) + "\r");
    fe.key(key_esc).keys("j");
    // Each slot of this list has four fields, against one in the picture list.
    for (char slot = 'a'; slot <= 't'; ++slot)
        fe.keys(std::string(1, slot) + "\r\r\r\r");
    // One Esc leaves the list, the other the editor.
    fe.key(key_esc).key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
    uint8_t after[projsize];
    packintro(after);
    for (int i = 0; i < projsize; ++i)
        EXPECT_EQ(after[i], img[i]) << "byte " << i;
}

TEST_F(editorcommands, a_changed_direction_is_written_with_its_zero_and_nothing_more)
{
    // The letters behind the zero show how far a write reaches: they have to survive both edits.
    std::memcpy(misc.fadeininfo + 2, "ABC\0xyz", 7);
    fe.keys("l\b\r\r\r").then([] {
        EXPECT_EQ(std::string((char*)misc.fadeininfo + 2, 7), std::string("AB\0\0xyz", 7));
        EXPECT_EQ(rowtext(13).substr(7, 12), "[L] Dir [AB]");
    });
    // Starts from the AB left by the first edit: both letters are zeroed, then Q and its zero are
    // written.
    fe.keys("l\b\bQ\r\r\r").then([] {
        EXPECT_EQ(std::string((char*)misc.fadeininfo + 2, 7), std::string("Q\0\0\0xyz", 7));
    });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, other_keys_change_nothing)
{
    std::vector<uint8_t> project;
    textscreen before;
    // Taken from inside the session, because the screen to compare with exists only after the
    // editor has painted it.
    fe.then([&] {
        project = projectbytes();
        before = textscreen::shown();
    });
    fe.keys("iIrRzZ50 \r\b\t[@");
    for (uint16_t k : std::initializer_list<uint16_t>{key_f1, key_f10, key_f12, key_altletter('a'), key_altletter('b'), key_up, key_down, key_del, key_home, key_pgdn})
        fe.key(k);
    fe.then([&] {
        EXPECT_EQ(projectbytes(), project);
        expect_screen(before);
    });
    fe.key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
}

TEST_F(editorcommands, esc_clears_the_screen_and_returns)
{
    fe.key(key_esc);
    makeintro();
    // Row 1 held the top border of the window, so blanks there show that the window is gone.
    EXPECT_EQ(textscreen::shown().ch[1], std::string(80, ' '));
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(editorcommands, a_project_edited_left_and_opened_again_is_still_there)
{
    fe.keys("a").then([] { expect_screen(defaulteditor()); });
    // Neither command repaints, so the values seen after reopening come from the stored project.
    fe.keys("ckeep\rq\b\b9\r").key(key_esc);
    fe.keys("A").then([] {
        EXPECT_EQ(celltext(43, 4, 8), "KEEP    ");
        EXPECT_EQ(celltext(43, 18, 2), "9 ");
    });
    // The first Esc leaves the editor, the second ends dosmain.
    fe.key(key_esc).key(key_esc);
    dosmain();
    EXPECT_TRUE(fe.script.empty());
}

TEST_F(editorcommands, f9_and_alt_c_run_the_compile_and_the_editor_goes_on)
{
    // No player stub yet: the compile stops with its message over its prompt.
    fe.then(mark).key(key_f9).then([] { EXPECT_EQ(celltext(2, 1, 12), "Make EXE : ["); });
    fe.keys("out\r").then([] {
        EXPECT_EQ(celltext(0, 0, 16), "Can't open file!");
        EXPECT_EQ(celltext(2, 1, 12), "Make EXE : [");
    });
    // The failed compile leaves its message and prompt standing; the repaint of this command
    // brings the editor back, with the project unchanged.
    fe.keys("k\r").then([] { expect_screen(defaulteditor()); });
    fe.key(key_esc);
    makeintro();

    // With every input there, Alt-C writes the intro and repaints the editor.
    const std::vector<uint8_t> stub = dosprogram(100, 7);
    writefile("QZ.EXE", stub);
    writefile("A.BIN", std::string("ansi"));
    writefile("T.TXT", std::string("hi"));
    writefile("C.CRD", std::vector<uint8_t>(288, 0xFF));
    // A 128-byte header, then 64000 bytes of 1. PCX takes bytes below 0xC0 as single pixels, so
    // these make 320 x 200 without any runs.
    std::vector<uint8_t> pcx(128, 0);
    pcx.resize(128 + 64000, 1);
    pcx.resize(pcx.size() + 768, 200);
    writefile("F.PCX", pcx);
    setname(qz.ansi, "A");
    setname(qz.text, "T");
    setname(qz.fontcrd, "C");
    setname(qz.fontpictx, "F");
    fe.then(mark).key(key_altletter('c')).keys("out\r").then([&] {
        EXPECT_FALSE(marked());
        EXPECT_EQ(shownline(22), editorline("[F3][Alt-L]oad [F2][Alt-S]ave [F9][Alt-C]ompile"));
        std::vector<uint8_t> out = readfile("OUT.EXE");
        // Has to stop the check here if it fails: the comparison below reads as many bytes from
        // out as the stub has.
        ASSERT_GT(out.size(), stub.size());
        EXPECT_TRUE(std::equal(stub.begin(), stub.end(), out.begin()));
        // The palette bytes of 200 arrive as a quarter of that, 50, which fits the VGA range of 0
        // to 63.
        EXPECT_EQ(misc.fontpal[0], 50);
    });
    fe.key(key_esc);
    makeintro();
}

TEST_F(editorcommands, a_loaded_value_ending_in_a_colour_escape_edits_within_its_field)
{
    // The escape takes the name's zero as its attribute; nothing behind the
    // field is read or shown.
    std::memcpy(qz.ansi, "ABCDEFG\x03", 9);
    std::memcpy(misc.fadeininfo + 2, "L\x03", 3);
    // The escape still counts as a character of the value: seven letters and the escape put the
    // cursor at 44 + 8. In the direction, L and the escape give 17 + 2.
    fe.keys("e").then([] { EXPECT_EQ(wherex(), 44 + 8); });
    fe.keys("\r").then([] {
        EXPECT_EQ(std::string(qz.ansi, 9), std::string("ABCDEFG\x03", 9));
        EXPECT_EQ(celltext(43, 6, 7), "ABCDEFG");
    });
    fe.keys("l").then([] { EXPECT_EQ(wherex(), 17 + 2); });
    fe.keys("\r\r\r").then([] { EXPECT_EQ(std::string((const char*)misc.fadeininfo + 2, 3), std::string("L\x03", 3)); });
    fe.key(key_esc);
    makeintro();
}
