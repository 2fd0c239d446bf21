/*
 * Checks how pmakeintro paints the project, without typing any keys. A test sets values in qz and
 * misc, calls pmakeintro directly and reads the text screen back, either whole, as single rows or
 * as single cells. The values cover the fresh project, a different one in each field, numbers too
 * wide for their brackets, names without a closing zero and fade numbers without a name. The last
 * test turns the question round and checks that painting leaves the project bytes alone.
 */
#include <functional>

#include "project/editor.h"
#include "tests/project/editortest.h"

using editorscreen = editortest;

TEST_F(editorscreen, fresh_project_fills_the_window_line_by_line)
{
    // Row 24 lies below the window, so this text goes away only if the paint also covers the shade
    // around it.
    scrnprint("leftover", 0, 24, 0x1F);
    pmakeintro();
    expect_screen(defaulteditor());
}

TEST_F(editorscreen, each_value_starts_inside_its_bracket)
{
    // Neighbouring values differ, so two fields painted in each other's place would be noticed.
    setname(qz.fontpictx, "FX");
    setname(qz.fontpicty, "FY");
    setname(qz.fontcrd, "CR");
    setname(qz.text, "TX");
    setname(qz.ansi, "AN");
    setname(misc.mod, "MO");
    misc.scrlstart = 1, misc.scrlend = 2, misc.scrldelay = 3, misc.scrlgrain = 4;
    misc.bouncetop = 5, misc.bouncebottom = 6, misc.bouncedelay = 7, misc.bouncegrain = 8;
    misc.fadein = 1, misc.fadeout = 2, misc.textfadeout = 3, misc.textfadein = 4;
    // Delay 9, grain 10, then the direction LR with its zero, five bytes in all. A direction
    // starting with a letter from A to F would be swallowed by the hex escape before it.
    std::memcpy(misc.fadeininfo, "\x09\x0ALR", 5);
    std::memcpy(misc.fadeoutinfo, "\x0B\x0CX", 4);
    misc.textfadeoutinfo[0] = 13, misc.textfadeoutinfo[1] = 'Q';
    misc.textfadeininfo[0] = 14, misc.textfadeininfo[1] = 'W';
    misc.csrline = 15;
    pmakeintro();
    // The text includes the padding blanks, so the width of the field is checked along with its
    // value.
    struct cell {
        int x, y;
        const char* text;
    };
    const cell cells[] = {
        {43, 3, "FX      "}, {58, 3, "FY      "}, {43, 4, "CR      "}, {43, 5, "TX      "},
        {43, 6, "AN      "}, {43, 7, "MO      "}, {43, 8, "1  "},      {49, 8, "2  "},
        {55, 8, "3 "},       {60, 8, "4 "},       {43, 9, "5  "},      {49, 9, "6  "},
        {55, 9, "7 "},       {60, 9, "8 "},       {43, 12, "1 "},      {48, 12, "Palette"},
        {16, 13, "LR"},      {28, 13, "9 "},      {40, 13, "10"},      {43, 14, "2 "},
        {48, 14, "Blind"},   {16, 15, "X "},      {28, 15, "11"},      {40, 15, "12"},
        {43, 16, "3 "},      {48, 16, "Random"},  {62, 16, "Q"},       {70, 16, "13"},
        {43, 17, "4 "},      {48, 17, "Weave"},   {62, 17, "W"},       {70, 17, "14"},
        {43, 18, "15"},
    };
    for (const cell& c : cells) {
        EXPECT_EQ(celltext(c.x, c.y, (int)std::strlen(c.text)), c.text) << c.x << "," << c.y;
        // Column 48 holds the name of the fade, which has no bracket in front of it.
        if (c.x != 48) {
            EXPECT_EQ(cellch(c.x - 1, c.y), '[') << c.x << "," << c.y;
        }
    }
}

TEST_F(editorscreen, odd_values_show_as_the_formats_give_them)
{
    // A change to the fresh project and the one row it has to show up in.
    struct showcase {
        const char* what;
        std::function<void()> set;
        int row;
        std::string line;
    };
    const std::string o = "[O] Text Fade out type             ", p = "[P] Text Fade in type              ";
    // Numbers are padded to a least width but never cut. A scroller delay of 123 takes three cells
    // instead of two, so the grain's bracket moves from column 59 to 60. Names are different: they
    // stop after eight characters, or earlier at their zero.
    const showcase cases[] = {
        {"wide scroller delay pushes the grain", [] { misc.scrldelay = 123; }, 8,
         editorline("[G] Scroller Start/End/Delay/Grain [0  ] [319] [123] [1 ]")},
        {"widest 16-bit values", [] { misc.scrlstart = 65535, misc.scrlend = 1000; }, 8,
         editorline("[G] Scroller Start/End/Delay/Grain [65535] [1000] [0 ] [1 ]")},
        {"wide bounce values", [] { misc.bouncetop = 255, misc.bouncegrain = 200; }, 9,
         editorline("[H] Bounce Top/Bottom/Delay/Grain  [255] [0  ] [0 ] [200]")},
        {"fade-in 5 is Drip", [] { misc.fadein = 5; }, 12, editorline("[K] Fade in type                   [5 ]  Drip")},
        {"fade-in 13 is the last", [] { misc.fadein = 13; }, 12,
         editorline("[K] Fade in type                   [13]  Wipe")},
        {"fade-in 14 has no name", [] { misc.fadein = 14; }, 12, editorline("[K] Fade in type                   [14]  ")},
        {"fade-in 255 is wide and has no name", [] { misc.fadein = 255; }, 12,
         editorline("[K] Fade in type                   [255]  ")},
        {"fade-out 5 is Explode", [] { misc.fadeout = 5; }, 14,
         editorline("[M] Fade out type                  [5 ]  Explode")},
        {"fade-out 11 is the last", [] { misc.fadeout = 11; }, 14,
         editorline("[M] Fade out type                  [11]  Wipe")},
        {"fade-out 12 has no name", [] { misc.fadeout = 12; }, 14, editorline("[M] Fade out type                  [12]  ")},
        {"text fade-out 5 is xxxDrip", [] { misc.textfadeout = 5; }, 16,
         editorline(o + "[5 ]  xxxDrip", "Dir [D] Del [0 ]")},
        {"text fade-out 14 has no name", [] { misc.textfadeout = 14; }, 16,
         editorline(o + "[14]  ", "Dir [D] Del [0 ]")},
        {"text fade-in 7 is Random again", [] { misc.textfadein = 7; }, 17,
         editorline(p + "[7 ]  Random", "Dir [U] Del [0 ]")},
        {"text fade-in 13 is the last", [] { misc.textfadein = 13; }, 17,
         editorline(p + "[13]  Wipe", "Dir [U] Del [0 ]")},
        {"text fade direction 0 ends the piece", [] { misc.textfadeininfo[1] = 0, misc.textfadeininfo[0] = 42; }, 17,
         editorline(p + "[0 ]  Pop", "Dir [")},
        {"wide text fade delay", [] { misc.textfadeoutinfo[0] = 250; }, 16,
         editorline(o + "[0 ]  Pop", "Dir [D] Del [250]")},
        {"wide picture fade delay and grain", [] { misc.fadeoutinfo[0] = 100, misc.fadeoutinfo[1] = 255; }, 15,
         editorline("[N] Dir [D ]  Delay [100]  Grain [255]")},
        {"empty picture fade direction", [] { misc.fadeininfo[2] = 0; }, 13,
         editorline("[L] Dir [  ]  Delay [0 ]  Grain [1 ]")},
        {"picture fade direction without a zero in its block shows its seven characters",
         [] { std::memcpy(misc.fadeininfo + 2, "ABCDEFG", 7); }, 13,
         editorline("[L] Dir [ABCDEFG]  Delay [0 ]  Grain [1 ]")},
        {"picture fade direction of three characters", [] { std::memcpy(misc.fadeininfo + 2, "ABC\0", 4); }, 13,
         editorline("[L] Dir [ABC]  Delay [0 ]  Grain [1 ]")},
        {"empty name", [] { std::memcpy(qz.fontcrd, "\0OLDNAME", 9); }, 4,
         editorline("[C] Font Coordinates               [        ].CRD")},
        {"bytes behind a name's zero are not shown", [] { std::memcpy(qz.text, "AB\0CDEFG", 9); }, 5,
         editorline("[D] Text                           [AB      ].TXT")},
        {"a name without its zero shows eight characters", [] { std::memcpy(qz.fontcrd, "ABCDEFGHI", 9); }, 4,
         editorline("[C] Font Coordinates               [ABCDEFGH].CRD")},
        {"both font pictures without their zeros", [] {
             // Both names fill their nine bytes, and each has to stop after eight characters for
             // the row to keep its shape.
             std::memcpy(qz.fontpictx, "XXXXXXXXX", 9);
             std::memcpy(qz.fontpicty, "YYYYYYYYY", 9);
         }, 3, editorline("[B] Font Picture X/Y               [XXXXXXXX].PCX [YYYYYYYY].PCX")},
        {"mod name without its zero", [] { std::memcpy(misc.mod, "MMMMMMMMM", 9); }, 7,
         editorline("[F] MODule Music File              [MMMMMMMM].MOD")},
        {"cursor line 255", [] { misc.csrline = 255; }, 18, editorline("[Q] Cursor ending line             [255]")},
    };
    for (const showcase& c : cases) {
        // Starts over so that a wide value from the case before cannot push this row about.
        freshproject();
        c.set();
        pmakeintro();
        EXPECT_EQ(shownline(c.row), c.line) << c.what;
        // Goes past the 67 columns of the line, to the border and the shade on both sides, which
        // have the same attribute.
        for (int x = 0; x < 80; ++x)
            if (x != 8) {
                EXPECT_EQ(cellattr(x, c.row), 0x78) << c.what << " column " << x;
            }
        // The right border, at 5 + 1 + 68 = 74, has to survive even the longest line.
        EXPECT_EQ(cellch(74, c.row), 0xBA) << c.what;
    }
}

TEST_F(editorscreen, every_fade_number_shows_its_name)
{
    const std::vector<std::string> fadein = {"Pop",    "Palette", "Blind", "Crush",  "Diagonal", "Drip",  "Explode",
                                             "Random", "Sand",    "Slide", "Spiral", "Split",    "Weave", "Wipe"};
    // The fade-outs have no Drip and no Sand, so the numbers part after Diagonal: 5 is Drip coming
    // in but Explode going out.
    const std::vector<std::string> fadeout = {"Pop",    "Palette", "Blind",  "Crush", "Diagonal", "Explode",
                                              "Random", "Slide",   "Spiral", "Split", "Weave",    "Wipe"};
    // Used for both text fades. Random stands at 3 and 7 and Weave at 4 and 12, so a name does not
    // lead back to a single number.
    const std::vector<std::string> textfade = {"Pop",    "Palette", "Fall",  "Random", "Weave", "xxxDrip", "Explode",
                                               "Random", "Sand",    "Slide", "Spiral", "Split", "Weave",   "Wipe"};
    // Runs past the end of the lists: 12 is the first fade-out without a name, 14 the first for
    // the others. Painting in sequence also shows that a short name leaves no rest of a longer
    // one, as when Drip follows Diagonal.
    for (int n = 0; n < 16; ++n) {
        misc.fadein = misc.fadeout = misc.textfadeout = misc.textfadein = (uint8_t)n;
        pmakeintro();
        auto name = [n](const std::vector<std::string>& names) {
            std::string s = n < (int)names.size() ? names[n] : "";
            s.resize(9, ' ');  // nothing else behind the name
            return s;
        };
        EXPECT_EQ(celltext(48, 12, 9), name(fadein)) << n;
        EXPECT_EQ(celltext(48, 14, 9), name(fadeout)) << n;
        EXPECT_EQ(celltext(48, 16, 9), name(textfade)) << n;
        EXPECT_EQ(celltext(48, 17, 9), name(textfade)) << n;
    }
}

TEST_F(editorscreen, a_repaint_writes_nothing_into_the_project)
{
    // Values that a careless paint might tidy up: a name without its zero, a palette byte, and a
    // byte behind the end of the direction text.
    std::memcpy(qz.fontcrd, "ABCDEFGHI", 9);
    misc.fontpal[0] = 63;
    misc.fadeininfo[7] = 9;
    auto before = projectbytes();
    pmakeintro();
    EXPECT_EQ(projectbytes(), before);
}
