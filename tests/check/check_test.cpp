// qz check: every input of a project as the compile and the player take it.
#include "check/check.h"

#include <functional>

#include "cli/batch.h"
#include "project/projfile.h"
#include "tests/cli/batchrun.h"
#include "tests/compiler/compilefixture.h"
#include "tests/check/modfile.h"

namespace {

// Goes through printcheck itself and a temporary file, so the tests compare the exact text, with
// prefixes, line ends and escapes, and not the fields of checkline. With warningsonly the error
// lines are left out.
std::string printed(const std::vector<checkline>& lines, bool warningsonly = false)
{
    FILE* f = std::tmpfile();
    printcheck(lines, f, warningsonly);
    return readback(f);
}

// Works on its own copy, so a good picture can serve many cases and calls can be nested:
// withbyte(withbyte(good, 3, 1), 65, 4) sets two bytes and leaves good as it was.
bytes withbyte(bytes b, size_t at, uint8_t v)
{
    b[at] = v;
    return b;
}

}  // namespace

// A project that passes: pictures in colours 0 to 239, the font in 250, a
// glyph cell for every character of the text.
struct check : compiletest {
    void SetUp() override
    {
        // The base fixture goes first: what follows overwrites its coordinate table, font picture
        // and first background with inputs that give no line.
        compiletest::SetUp();
        fontx.assign(64000, 0);
        crd.charx = 4, crd.chary = 3;
        int k = 0;
        for (char ch : std::string("HELO")) {
            // The table is indexed from the space character, hence ch - 32. The cells stand 8
            // pixels apart and are 4 wide, so they don't overlap: H at x 0, E at 8, L at 16, O at
            // 24.
            crd_set(crd.crds, ch - 32, (uint16_t)(k * 8), 0);
            // One column of three pixels in 250, at the second x of the cell, makes the glyph
            // visible and 250 the one colour that the font uses.
            for (int y = 0; y < 3; ++y)
                fontx[y * 320 + k * 8 + 1] = 250;
            ++k;
        }
        writecrd();
        writefile("FONTX.PCX", pcxfile(fontx, fontxpal));
        setname(qz.backpict[0], "P0");
        writefile("P0.PCX", pcxfile(background(), testpalette(1)));
    }
    // 320 x 200 pixels that run through colours 0 to 239 again and again. No pixel has 250, so a
    // test that wants a clash with the font, or a full palette, has to put those pixels in itself
    // and knows their exact number.
    static bytes background()
    {
        bytes p(64000);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = (uint8_t)(i % 240);
        return p;
    }
    // Checks the project as the globals and the files of the current directory have it at the time
    // of the call, so a test changes these first and then calls it.
    std::string lines() { return printed(checkintro()); }
};

// The baseline for the other tests: since the untouched project gives no text at all, whatever a
// damaged one prints comes from the damage.
TEST_F(check, a_sound_project_gives_no_line)
{
    EXPECT_EQ(lines(), "");
}

// Each case does one kind of damage to the sound project and compares the whole output, so an
// extra line fails the test just as a missing one does. A few kinds of damage rightly give two
// lines.
TEST_F(check, each_bad_input_is_one_line)
{
    // The cases patch this file at the PCX header's offsets: 3 bits per pixel, 8 and 9 the right
    // edge, 65 the planes, 66 the bytes per row. Right edge 0x27F is 639, thus 640 pixels; 0x42
    // over the low byte of 320 (0x140) gives 322. The palette marker stands 769 bytes before the
    // end.
    const bytes good = pcxfile(background(), testpalette(1));
    // Keeps a valid header, marker and palette, so that the lack of pixels is the one thing wrong.
    // A PCX data byte below 0xC0 is one pixel, so the 500 sevens are the 500 pixels that the
    // message counts.
    bytes shortdata(128, 0);
    std::memcpy(shortdata.data(), good.data(), 128);
    append(shortdata, bytes(500, 7));  // 500 pixels of colour 7
    shortdata.push_back(12);
    append(shortdata, bytes(768, 0));  // the compile decodes these too: no font colours among them
    bytes shared = background();
    // Three different pixels, as the last index comes to 6000; background() has no 250 of its own,
    // so the message must count exactly 3.
    shared[5] = shared[6] = shared[70000 % 64000] = 250;
    // Four planes of one bit: 2 to the power 4 is 16 colours.
    bytes sixteen = withbyte(withbyte(good, 3, 1), 65, 4);

    struct {
        const char* what;
        // Gets the fixture as an argument because the table is built once, while the loop sets the
        // project up anew for each case. The lambdas that capture by reference use the pictures
        // above, which must therefore live until the loop ends.
        std::function<void(check&)> make;
        // All the text expected, in the order printed: two warnings stand here as one string, and
        // an input that is fine has an empty one.
        std::string line;
    } cases[] = {
        {"24-bit", [&](check& t) { t.writefile("P0.PCX", withbyte(good, 65, 3)); },
         "warning: P0.PCX (picture A): 24-bit colour (3 planes of 8 bits), not 256 colours (1 plane of 8 bits)\n"},
        {"16 colours", [&](check& t) { t.writefile("P0.PCX", sixteen); },
         "warning: P0.PCX (picture A): 16 colours (4 planes of 1 bit), not 256 colours (1 plane of 8 bits)\n"},
        {"another size", [&](check& t) { t.writefile("P0.PCX", withbyte(withbyte(good, 8, 0x7F), 9, 2)); },
         "warning: P0.PCX (picture A): 640x200 pixels, not 320x200\n"},
        {"rows of 322 bytes", [&](check& t) { t.writefile("P0.PCX", withbyte(good, 66, 0x42)); },
         "warning: P0.PCX (picture A): rows of 322 bytes, not 320\n"},
        {"no palette marker", [&](check& t) { t.writefile("P0.PCX", withbyte(good, good.size() - 769, 0)); },
         "warning: P0.PCX (picture A): no 256-colour palette at its end (no byte 12 before the last 768 bytes)\n"},
        {"a text file", [](check& t) { t.writefile("P0.PCX", std::string("a picture, honest\n")); },
         "warning: P0.PCX (picture A): text, not a PCX file\n"},
        {"a PNG", [](check& t) { t.writefile("P0.PCX", std::string("\x89PNG\r\n\x1a\n....")); },
         "warning: P0.PCX (picture A): a PNG picture, not a PCX file\n"},
        {"empty", [](check& t) { t.writefile("P0.PCX", std::string()); },
         "warning: P0.PCX (picture A): an empty file, not a PCX picture\n"},
        {"a header cut short", [&](check& t) { t.writefile("P0.PCX", slice(good, 0, 50)); },
         "warning: P0.PCX (picture A): too short for a PCX file (50 bytes)\n"},
        {"pixel data cut short", [&](check& t) { t.writefile("P0.PCX", shortdata); },
         "warning: P0.PCX (picture A): too short: its pixel data end after 500 of 64000 pixels\n"},
        {"font colours in a background", [&](check& t) { t.writefile("P0.PCX", pcxfile(shared, testpalette(1))); },
         "warning: P0.PCX (picture A): 3 pixels in colours that the font uses too (250): they show in the "
         "font's colours\n"},
        {"no colour free for the backdrop",
         [&](check& t) {
             bytes all = background();
             // The first 256 pixels take each colour once, and the rest stay within 0 to 239. So
             // no colour is left over, and exactly one pixel has the font's 250, which is why a
             // second warning with a count of 1 follows.
             for (int i = 0; i < 256; ++i)
                 all[i] = (uint8_t)i;
             t.writefile("P0.PCX", pcxfile(all, testpalette(1)));
         },
         "warning: P0.PCX (picture A): uses every colour that the font leaves, so none is free for the backdrop of "
         "the frame-buffer fades: its pixels of colour 255 show the backdrop while they run (qz picture SOURCE P0 "
         "--colors 249 leaves one free)\n"
         "warning: P0.PCX (picture A): 1 pixels in colours that the font uses too (250): they show in the font's "
         "colours\n"},
        {"a missing picture", [](check&) { std::filesystem::remove("P0.PCX"); }, "error: can't open P0.PCX\n"},
        {"an ANSI screen over 4000 bytes", [](check& t) { t.writefile("SCREEN.BIN", pattern(4160, 1)); },
         "warning: SCREEN.BIN: 4160 bytes, more than the 25 rows of 160 bytes (4000) that the screen shows: the "
         "rest is not shown\n"},
        {"an ANSI screen of part rows", [](check& t) { t.writefile("SCREEN.BIN", pattern(3999, 1)); },
         "warning: SCREEN.BIN: 3999 bytes, not a whole number of 160-byte rows: the last 159 bytes are not shown\n"},
        {"a missing ANSI screen", [](check&) { std::filesystem::remove("SCREEN.BIN"); },
         "error: can't open SCREEN.BIN\n"},
        {"characters without a cell", [](check& t) { t.writefile("SCROLL.TXT", std::string("HELLO, W\x82!\r\n")); },
         "warning: SCROLL.TXT: 4 characters have no glyph cell in FONT.CRD and show as blanks: ! , W \\x82\n"},
        {"a text over 65535 bytes", [](check& t) { t.writefile("SCROLL.TXT", std::string(65536, 'H')); },
         "error: SCROLL.TXT holds more than 65535 bytes of text (line ends and what follows Ctrl-Z not counted)\n"},
        {"a text in UTF-8", [](check& t) { t.writefile("SCROLL.TXT", std::string("HELLO \xe2\x80\x93 HELL")); },
         "warning: SCROLL.TXT: looks like UTF-8: each character beyond ASCII shows as two to four characters of "
         "code page 437 (qz text FILE SCROLL.TXT converts it)\n"
         "warning: SCROLL.TXT: 3 characters have no glyph cell in FONT.CRD and show as blanks: \\x80 \\x93 "
         "\\xe2\n"},
        {"a short coordinate file", [](check& t) { t.writefile("FONT.CRD", slice(t.readfile("FONT.CRD"), 0, 200)); },
         "warning: FONT.CRD: 200 bytes, not 288: what it lacks counts as a fresh table (cells 5 x 5, no entry "
         "set)\n"},
        {"a cell past the right edge",
         [](check& t) { crd_set(t.crd.crds, 'O' - 32, 318, 0), t.writecrd(); },
         "warning: FONT.CRD: the cells of O reach past the right edge of their picture: they go on at the left "
         "of the next row\n"},
        {"a cell past the bottom", [](check& t) { crd_set(t.crd.crds, 'L' - 32, 0, 198), t.writecrd(); },
         "warning: FONT.CRD: the cells of L reach past the bottom of their picture: colour 0 there\n"},
        {"a cell in a picture Y that isn't named",
         [](check& t) { crd_set(t.crd.crds, 'E' - 32, 330, 0), t.writecrd(); },
         "warning: FONT.CRD: the cells of E lie in font picture Y, which the project does not name: they are "
         "empty\n"},
        {"a cell in no picture", [](check& t) { crd_set(t.crd.crds, 'H' - 32, 700, 0), t.writecrd(); },
         "warning: FONT.CRD: the cells of H name no font picture (x of 640 or more): they are empty\n"},
        {"cells of no size", [](check& t) { t.crd.chary = 0, t.writecrd(); },
         "warning: FONT.CRD: the cell size is 4 x 0: the intro shows no scroller\n"},
        {"a missing font picture", [](check&) { std::filesystem::remove("FONTX.PCX"); },
         "error: can't open FONTX.PCX\n"},
        {"no player stub", [](check&) { std::filesystem::remove("QZ.EXE"); },
         "error: can't open QZ.EXE (" + stubplaces() + ")\n"},
        {"a missing module", [](check&) { setname(misc.mod, "TUNE"); },
         "warning: TUNE.MOD: can't open it: the intro runs without music\n"},
        {"a module cut short",
         [](check& t) {
             setname(misc.mod, "TUNE");
             bytes m = makemod(modspec{});
             // The last sample with data is number 3, 50 words or 100 bytes, and its data end the
             // file. One byte less therefore makes it end 1 byte past the end.
             m.pop_back();
             t.writefile("TUNE.MOD", m);
         },
         "warning: TUNE.MOD: the player can't play it (sample 3 (100 bytes) ends 1 bytes past the end of the "
         "file): the intro runs without music\n"},
        {"a sound module", [](check& t) { setname(misc.mod, "TUNE"), t.writefile("TUNE.MOD", makemod(modspec{})); },
         ""},
    };
    for (auto& c : cases) {
        // Builds the sound project again for each case, since the one before may have removed
        // files or changed the coordinate table, which lives in the fixture and not just on disk.
        SetUp();
        c.make(*this);
        // The name of the case goes into the failure message, as every case fails on this same
        // line.
        EXPECT_EQ(lines(), c.line) << c.what;
        TearDown();
    }
    SetUp();  // for the fixture's own TearDown
}

// Runs the input commands and the check one after the other: what qz picture, qz font and qz text
// write must pass the check with no further work by the user.
TEST_F(check, a_project_of_the_input_commands_checks_clean)
{
    // A photo, a TrueType font and a UTF-8 text from Debian's packages, made
    // into the project's inputs by qz picture, qz font and qz text.
    const char* photo = "/usr/share/backgrounds/mate/nature/Storm.jpg";
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(photo) || !std::filesystem::exists(font))
        GTEST_SKIP() << "mate-backgrounds or fonts-dejavu-core is missing";
    // An accented letter, a dash, curly quotes and an ellipsis, all beyond ASCII. As the one line
    // expected below names just \x82, the others must come out of the conversion as characters
    // that the font has.
    writefile("scroll.md", std::string("Caf\xc3\xa9 \xe2\x80\x93 \xe2\x80\x9cgreetings\xe2\x80\x9d\n"
                                       "to all \xe2\x80\xa6\n"));
    // The same photo is converted with and without --fit, so both ways of bringing it to size have
    // to give a picture that the check accepts.
    EXPECT_EQ(run(batchpicture, {photo, "P0"}).status, 0);
    EXPECT_EQ(run(batchpicture, {photo, "P1", "--fit"}).status, 0);
    EXPECT_EQ(run(batchfont, {font, "20", "SANS"}).status, 0);
    EXPECT_EQ(run(batchtext, {"scroll.md", "SCROLL"}).status, 0);
    setname(qz.backpict[1], "P1");
    setname(qz.fontpictx, "SANS");
    // The second font picture is named only if batchfont wrote one, which depends on the room the
    // glyphs take. A name without a file behind it would bring in a complaint that has nothing to
    // do with the conversion.
    setname(qz.fontpicty, std::filesystem::exists("SANSY.PCX") ? "SANSY" : "");
    setname(qz.fontcrd, "SANS");
    // Only é (82h) lacks a cell: the font covers 32 to 126.
    EXPECT_EQ(lines(), "warning: SCROLL.TXT: 1 character has no glyph cell in SANS.CRD and show as blanks: \\x82\n");
}

// Holds the exit statuses and the choice of stream together: 0 for a project that can be compiled,
// warnings or not, 1 for one with an error, 2 when the command can't tell which project is meant
// or refuses its name. The steps build on each other, as the files changed by one stay for the
// next.
TEST_F(check, the_command_and_the_compile)
{
    bytes img(projsize);
    // packintro takes a reference to an array of exactly projsize bytes, so the vector must have
    // that size before its data is cast to one.
    packintro((uint8_t(&)[projsize])*img.data());
    writefile("DEMO.QZ", img);
    ran clean = run(batchcheck, {});  // the one project file of the directory
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(clean.out, "qz: DEMO.QZ: every input is as the compile and the player take it\n");

    // 3999 is 24 rows of 160 bytes (3840) and 159 bytes more: enough for a warning but not for an
    // error.
    writefile("SCREEN.BIN", pattern(3999, 1));
    ran warned = run(batchcheck, {"demo"});
    // A warning leaves the status at 0, but it goes to the error stream and the line that calls
    // every input good is not printed.
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.out, "");
    const std::string warning =
        "warning: SCREEN.BIN: 3999 bytes, not a whole number of 160-byte rows: the last 159 bytes are not shown\n";
    EXPECT_EQ(warned.err, warning);

    // The compile prints the same warnings and compiles as before.
    ran compiled = run(batchcompile, {"DEMO"});
    EXPECT_EQ(compiled.status, 0);
    EXPECT_EQ(compiled.err, warning);
    // The 3999 in the sum is the screen file at its full length: the warning doesn't make the
    // compile cut off the part row or fill it up.
    EXPECT_EQ(readfile("DEMO.EXE").size(), stub.size() + 64768 + 3999 + 2 + 5 + 2 + 95 * 12 + 900 + 256);

    // The screen file is still the odd one, so this also shows that an error doesn't suppress the
    // warning found with it, and that the warning comes first.
    std::filesystem::remove("SCROLL.TXT");
    ran stopped = run(batchcheck, {"DEMO.QZ"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err, warning + "error: can't open SCROLL.TXT\n");
    ran compilestop = run(batchcompile, {"DEMO"});
    EXPECT_EQ(compilestop.status, 1);
    // The compile words the error its own way, with the prefix qz: in place of error:, so the
    // check's error line must not appear here as well. This is what the warningsonly form of
    // printcheck allows.
    EXPECT_EQ(compilestop.err, warning + "qz: can't open SCROLL.TXT\n");

    // A second project file makes the call without a name ambiguous; the message has to list both.
    writefile("OTHER.QZ", img);
    ran two = run(batchcheck, {});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "qz: 2 project files in this directory (DEMO.QZ, OTHER.QZ): name one\n");
    // Eleven characters, three over the limit. This is a fault in the call and not in a project,
    // hence status 2.
    ran longname = run(batchcheck, {"TOOLONGNAME"});
    EXPECT_EQ(longname.status, 2);
    EXPECT_EQ(longname.err, "qz: TOOLONGNAME: a base name has at most 8 characters, as the editor's fields take "
                            "them\n");
}

TEST(checkprint, names_from_files_are_escaped)
{
    // The first field is true for an error. ESC ]2; up to BEL is the sequence that sets a
    // terminal's title: printed raw, a file name could act on the terminal. The byte E9 is beyond
    // ASCII and is escaped too.
    std::vector<checkline> l = {{false, "A\x1b]2;x\x07.PCX: text"}, {true, "B\xe9.TXT: gone"}};
    EXPECT_EQ(printed(l), "warning: A\\x1b]2;x\\x07.PCX: text\nerror: B\\xe9.TXT: gone\n");
    // The error line is dropped whole, and the warning keeps its escapes.
    EXPECT_EQ(printed(l, true), "warning: A\\x1b]2;x\\x07.PCX: text\n");
}

// A module larger than the memory the player has left: the samples it can't
// keep are named, by the player's own account (the real stub on the built-in
// machine), by qz check and by the compile's warnings alike.
TEST_F(check, the_samples_that_do_not_fit_are_named)
{
    if (!std::filesystem::exists(QZ_STUB))
        GTEST_SKIP() << "the player stub is not built";
    // Takes the place of the fixture's QZ.EXE, because the account of memory comes from running
    // the player, which needs the real program.
    writefile("QZ.EXE", readfile(QZ_STUB));
    setname(qz.backpict[1], "P1");  // two pictures
    writefile("P1.PCX", pcxfile(background(), testpalette(2)));
    setname(misc.mod, "TUNE");
    modspec m;
    m.lengths.assign(10, 65535);  // 10 samples of 131070 bytes
    // Without loops makemod gives each sample the loop length 1, so no loop start or length has to
    // match the new sizes.
    m.loops.clear();
    bytes b = makemod(m);
    for (int n = 0; n < 10; ++n) {
        std::string name = "smp" + std::to_string(n + 1) + "   ";
        // Sample headers are 30 bytes each from offset 20 and begin with the name. The blanks
        // behind it must be gone in the message, which has "smp4" in quotes with none.
        std::memcpy(&b[20 + 30 * n], name.data(), name.size());
    }
    writefile("TUNE.MOD", b);
    std::string got = lines();
    // What is left for the music in DOSBox's 633 KB: about 400 KB; three of
    // the samples fit
    EXPECT_NE(got.find("warning: TUNE.MOD: 7 of its 10 samples (895 KB) don't fit in the "), std::string::npos)
        << got;
    EXPECT_NE(got.find(" and stay silent: 4 \"smp4\", 5 \"smp5\", 6 \"smp6\", 7 \"smp7\", 8 \"smp8\", 9 \"smp9\", "
                       "10 \"smp10\"\n"),
              std::string::npos)
        << got;

    // A smaller module: nothing to say.
    m.lengths.assign(2, 65535);
    // Two samples of 131070 bytes, about 256 KB together, fit in the room that took three above.
    writefile("TUNE.MOD", makemod(m));
    EXPECT_EQ(lines(), "");
}

// A module whose tables and patterns alone need more than the memory left:
// the check says that the intro runs without music. Four glyphs of 200 x 200
// opaque pixels and a text of 60000 bytes take room first; what is left is
// read from the samples' line of a module too large, and the patterns made
// one more than fit.
TEST_F(check, a_module_with_no_room_at_all_is_named)
{
    if (!std::filesystem::exists(QZ_STUB))
        GTEST_SKIP() << "the player stub is not built";
    writefile("QZ.EXE", readfile(QZ_STUB));
    crd.charx = 200, crd.chary = 200;
    int k = 0;
    // The four cells start at x 0, 2, 4 and 6 and overlap almost entirely. That way four glyphs of
    // 200 x 200 fit in one 320 x 200 picture: the last ends at 206, so no cell crosses an edge.
    for (char ch : std::string("HELO"))
        crd_set(crd.crds, ch - 32, (uint16_t)(k++ * 2), 0);
    writecrd();
    fontx.assign(64000, 250);
    writefile("FONTX.PCX", pcxfile(fontx, fontxpal));
    // Below the limit of 65535 bytes, so the text takes memory without being an error itself.
    writefile("SCROLL.TXT", std::string(60000, 'H'));
    setname(misc.mod, "TUNE");
    modspec big;
    big.lengths.assign(10, 65535);
    big.loops.clear();
    writefile("TUNE.MOD", makemod(big));
    std::string first = lines();
    size_t at = first.find(" KB of conventional memory");
    ASSERT_NE(at, std::string::npos) << first;
    // Steps back from the unit to the blank before the number, so the substring holds just the
    // digits.
    size_t from = first.rfind(' ', at - 1) + 1;
    long left = std::stol(first.substr(from, at - from));  // KB
    const long tables = 41472;                                // the DMA ring and the mixer's tables
    // With 100 KB left, 102400 - 41472 = 60928 bytes hold 29 whole patterns, and 2 more make 31. A
    // figure in whole KB can hide up to 1023 bytes, in which a 30th might just fit; the 31st
    // can't, as it goes at least 2048 bytes past the figure.
    long patterns = (left * 1024 - tables) / 2048 + 2;        // 8 channels: 2 KB a pattern
    // The order table has 128 entries, and makemod writes one for each pattern without a check of
    // its own, so a larger count must stop here.
    ASSERT_LE(patterns, 128) << "the glyphs and text leave " << left << " KB: too much to fill with patterns";
    modspec m;
    m.sig = "8CHN";
    m.channels = 8;
    m.orders = (int)patterns;
    m.order.clear();
    // Each pattern is named once, because makemod stores patterns up to the highest number in the
    // order table and not by the song length.
    for (long i = 0; i < patterns; ++i)
        m.order.push_back((uint8_t)i);
    writefile("TUNE.MOD", makemod(m));
    std::string got = lines();
    // The need counts tables and patterns but not the samples: for 31 patterns 41472 + 63488 =
    // 104960 bytes, printed as 102 KB.
    EXPECT_NE(got.find("warning: TUNE.MOD: the player has only " + std::to_string(left) +
                       " KB of conventional memory left for the music in this intro, less than its tables and "
                       "patterns need (" +
                       std::to_string((tables + patterns * 2048) / 1024) +
                       " KB): the intro runs without music\n"),
              std::string::npos)
        << got;
    // One pattern fewer fits: no line about the module.
    m.orders = (int)patterns - 2;
    // The table must shrink along with the song length, or makemod would still store the higher
    // patterns. In the example 29 remain, 59392 + 41472 = 100864 bytes, which fit in 102400.
    m.order.resize((size_t)patterns - 2);
    writefile("TUNE.MOD", makemod(m));
    EXPECT_EQ(lines().find("TUNE.MOD"), std::string::npos);
}
