// qz compile and qz inspect, as build scripts call them.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "cli/batch.h"
#include "graphics/pcx.h"
#include "tests/cli/batchrun.h"
#include "tests/compiler/compilefixture.h"

namespace {

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

// Builds on compiletest, which gives a test its own directory with a 1234-byte stub, the input
// files and a project in the globals qz and misc. The commands read a project file instead, so a
// test changes the globals first and then writes them out with saveproject.
struct batch : compiletest {
    // Writes the globals as they stand at the call, qz first and misc behind it, so settings
    // changed afterwards are not in the file. The two records make 225 + 900 = 1125 bytes. A
    // smaller size cuts the file off inside them, and a larger one pads it with zeros.
    void saveproject(const std::string& name, size_t size = 1125)
    {
        bytes b((uint8_t*)&qz, (uint8_t*)&qz + sizeof qz);
        append(b, bytes((uint8_t*)&misc, (uint8_t*)&misc + sizeof misc));
        b.resize(size);
        writefile(name, b);
    }
};

// The output takes the project's base name unless a second argument names it. A missing extension
// becomes .EXE, a given one such as .BIN is kept, and names come out in capitals.
TEST_F(batch, compile_names)
{
    addpicture(2);
    saveproject("DEMO.QZ");
    struct {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"DEMO"}, "DEMO.EXE"},
        {{"demo.qz"}, "DEMO.EXE"},
        {{"DEMO", "intro"}, "INTRO.EXE"},
        {{"DEMO.QZ", "OTHER.BIN"}, "OTHER.BIN"},
    };
    for (auto& c : cases) {
        std::memset(&qz, 0, sizeof qz);  // the project comes from the file
        ran r = run(batchcompile, c.args);
        EXPECT_EQ(r.status, 0) << c.output << r.err;
        // The font table of the fixture sets a cell for A alone, while the text is HELLO. Its
        // distinct characters H, E, L and O give the 4 in the warning, which must not stop the
        // compile.
        EXPECT_TRUE(has(r.out, c.output)) << r.out;
        // The check's warnings, and only they, come first.
        EXPECT_TRUE(has(r.err, "warning: SCROLL.TXT: 4 characters have no glyph cell")) << r.err;
        EXPECT_FALSE(has(r.err, "error:")) << r.err;
        bytes out = readfile(c.output);
        // The blocks in file order: the stub, picture 2 (64000 pixels and a 768-byte palette), the
        // ANSI screen, the text block, the cell width and height, 95 glyphs of 4 x 3 pixels, the
        // settings and the offset table. A change to a block's format has to change this sum.
        EXPECT_EQ(out.size(), stub.size() + 64768 + 4000 + 7 + 2 + 95 * 12 + 900 + 256) << c.output;
        // offsets is a global that the compile fills in. Picture 2 is the first block behind the
        // stub, so it starts at the stub's length, 1234.
        EXPECT_EQ(offsets.bin[2], stub.size());
        // The first two cases both write DEMO.EXE. Without the removal the second could pass on
        // the file left by the first.
        std::filesystem::remove(c.output);
    }
}

// pcx_decoded is a running total over the whole process, so the test compares differences. The
// byte comparison with a compile made without a cache shows that reuse does not change the output.
TEST_F(batch, the_check_and_the_compile_decode_each_picture_once)
{
    addpicture(2);
    addpicture(5);
    setname(qz.fontpicty, "FONTY");
    const bytes plain = compileok();  // the editor's compile, without a cache
    saveproject("DEMO.QZ");
    long before = pcx_decoded;
    ran r = run(batchcompile, {"DEMO"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The four pictures are P2, P5, FONTX and FONTY. If the check and the compile each decoded
    // them, the difference would be 8.
    EXPECT_EQ(pcx_decoded - before, 4);
    EXPECT_EQ(readfile("DEMO.EXE"), plain);
    // Within one cache: the same file once, a file changed since it was
    // decoded again.
    pcx_decodecache pictures;
    uint8_t px[pcxpixels];
    // ASSERT_TRUE returns from the lambda alone, so a file that can't be opened marks the test as
    // failed but lets the lines after the call run on.
    auto decode = [&](const char* name) {
        FILE* f = std::fopen(name, "rb");
        ASSERT_TRUE(f);
        pcx_decode(f, px);
        std::fclose(f);
    };
    before = pcx_decoded;
    decode("P2.PCX");
    decode("P2.PCX");
    decode("P5.PCX");
    writefile("P5.PCX", pcxfile(testpicture(6), testpalette(5)));
    decode("P5.PCX");
    // P2 counts once for its two calls, and P5 counts once before and once after it is rewritten,
    // which makes 3. The pixel comparison below then shows that the last call delivered the new
    // picture and not the remembered one.
    EXPECT_EQ(pcx_decoded - before, 3);
    EXPECT_EQ(bytes(px, px + pcxpixels), testpicture(6));
}

// Status 2 goes with arguments refused for their form, such as a wrong count or a name DOS can't
// hold. Status 1 goes with names that are well formed but clash with an input or can't be opened.
TEST_F(batch, compile_failures_name_the_file)
{
    addpicture(3);
    saveproject("DEMO.QZ");
    std::filesystem::remove("P3.PCX");
    // An output from an earlier run, which a failing compile must leave as it is. It is compared
    // after the loop, so one case that overwrites it is enough to fail the test.
    writefile("DEMO.EXE", std::string("earlier"));
    struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"DEMO"}, 1, "can't open P3.PCX"},
        {{"NOPE"}, 1, "can't open NOPE.QZ"},
        {{"sub/DEMO.QZ"}, 2, "current directory"},
        {{}, 2, "Usage: qz compile"},
        {{"A", "B", "C"}, 2, "Usage: qz compile"},
        {{"DEMO", "demo.qz"}, 1, "DEMO.QZ is the project file"},
        {{"DEMO", "SCREEN.BIN"}, 1, "SCREEN.BIN is an input of the compile"},
        {{"DEMO", "a.b.exe"}, 2, "an extension has at most 3 characters"},
        {{"DEMO", "a*"}, 2, "not a name DOS can hold"},
        {{"DEMO", " ab"}, 2, "not a name DOS can hold"},
        {{"DEMO", "a\"b"}, 2, "not a name DOS can hold"},
        {{"DEMO", "a<b.exe"}, 2, "not a name DOS can hold"},
        {{"a?"}, 2, "not a name DOS can hold"},
    };
    const bytes project = readfile("DEMO.QZ"), screen = readfile("SCREEN.BIN");
    // Taken while P3.PCX is absent, which is also the state at the end of each pass of the loop.
    // The two lists can therefore be compared directly.
    const auto filesthen = dirfiles();
    for (auto& c : cases) {
        // The cases with two arguments test the output name, so the missing picture is put back
        // for them. Otherwise \"can't open P3.PCX\" could hide the refusal that is expected. The
        // cases with one argument run without it, as the first one needs.
        if (c.args.size() == 2)
            writefile("P3.PCX", pcxfile(testpicture(3), testpalette(3)));
        ran r = run(batchcompile, c.args);
        std::filesystem::remove("P3.PCX");
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
    }
    EXPECT_EQ(readfile("DEMO.EXE"), bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(readfile("DEMO.QZ"), project);
    EXPECT_EQ(readfile("SCREEN.BIN"), screen);
    EXPECT_EQ(dirfiles(), filesthen);  // nothing written for a refused name
}

TEST_F(batch, short_and_long_project_files_load_as_in_the_editor)
{
    // A short file keeps the start-up values behind its end; a long one is
    // read for its first 1125 bytes.
    misc.scrlend = 5;
    misc.csrline = 7;
    // The cut falls after the first two bytes of misc, so scrlend at offset 2 and csrline at
    // offset 899 are both missing from the file. The 5 and 7 set above must not appear in
    // HALF.EXE.
    saveproject("HALF.QZ", 225 + 2);  // the names and scrlstart only
    saveproject("LONG.QZ");
    bytes longer = readfile("LONG.QZ");
    append(longer, bytes(300, 0x55));
    writefile("LONG.QZ", longer);
    struct {
        const char* project;
        uint16_t scrlend;
        uint8_t csrline;
    } cases[] = {{"HALF", 319, 24}, {"LONG", 5, 7}};
    for (auto& c : cases) {
        // Fills the settings with a value found in neither case. HALF can then give 319 and 24
        // only if loading sets the start-up values itself, and LONG can give 5 and 7 only from its
        // file.
        std::memset(&misc, 0xEE, sizeof misc);
        ran r = run(batchcompile, {c.project});
        ASSERT_EQ(r.status, 0) << r.err;
        bytes out = readfile(std::string(c.project) + ".EXE");
        EXPECT_EQ(le16(out, offsets.misc + 2), c.scrlend) << c.project;
        EXPECT_EQ(out[offsets.misc + 899], c.csrline) << c.project;
        // The settings and the table keep their full lengths of 900 and 256 bytes, whatever the
        // length of the project file was.
        EXPECT_EQ(out.size(), offsets.misc + 900u + 256u) << c.project;
    }
}

// The listing is compared with its column spacing, so a change to the layout of the output fails
// here as well as a wrong number.
TEST_F(batch, inspect_a_finished_file)
{
    addpicture(2);
    addpicture(7);
    compileok();
    ran r = run(batchinspect, {"out"});  // the extension added, the letter case found
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "offset table valid")) << r.out;
    EXPECT_TRUE(has(r.out, "player stub               0       1234")) << r.out;
    EXPECT_TRUE(has(r.out, "bin[2] (C)             1234      64768")) << r.out;
    // An unused picture slot has offset 0 in the table, and inspect shows a dash for its size.
    EXPECT_TRUE(has(r.out, "bin[3] (D)                0          -")) << r.out;
    // Blocks follow each other without gaps: 1234 + 64768 = 66002 for picture 7, and 66002 + 64768
    // = 130770 for the ANSI screen. The empty slots between 2 and 7 take no space.
    EXPECT_TRUE(has(r.out, "bin[7] (H)            66002      64768")) << r.out;
    EXPECT_TRUE(has(r.out, "ansi                 130770       4000")) << r.out;
    EXPECT_TRUE(has(r.out, "cells 4x3")) << r.out;
}

// Each case damages a fresh copy of one good file in one place, so the message can be tied to that
// damage. A file with a bad table must print nothing to standard output, not even a partial
// listing.
TEST_F(batch, inspect_says_when_a_table_is_not_valid)
{
    compileok();
    const bytes good = readfile("OUT.EXE");
    // The offset table is the last 256 bytes of the file: 64 entries of 4 bytes. The cases address
    // entries by byte, so tab + 160 is the entry for the text and tab + 252 the one for the
    // settings.
    const size_t tab = good.size() - 256;
    // Writes an entry with its low byte first, as the table stores it.
    auto poke32 = [](bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (uint8_t)(v >> (8 * i));
    };
    struct {
        const char* what;
        std::function<void(bytes&)> damage;
        const char* says;
    } cases[] = {
        {"only a stub", [](bytes& b) { b.resize(1000); }, "too short"},
        {"last byte cut", [](bytes& b) { b.pop_back(); }, "not the file size"},
        {"misc moved", [&](bytes& b) { poke32(b, tab + 252, offsets.misc + 1); }, "not the file size"},
        {"a sprite entry", [&](bytes& b) { poke32(b, tab + 80, 5); }, "sprite and cycle"},
        {"a cycle entry", [&](bytes& b) { poke32(b, tab + 200, 5); }, "sprite and cycle"},
        {"text 0", [&](bytes& b) { poke32(b, tab + 160, 0); }, "is 0"},
        {"text before ansi", [&](bytes& b) { poke32(b, tab + 160, offsets.ansi - 1); }, "order"},
        {"text count", [&](bytes& b) { b[offsets.text] += 1; }, "text block"},
        {"cell size", [&](bytes& b) { b[offsets.font] += 1; }, "font block"},
        {"a picture behind the ANSI screen", [&](bytes& b) { poke32(b, tab + 4, 1234); }, "ansi"},
    };
    for (auto& c : cases) {
        // The damage functions change their argument in place, so every case needs its own copy.
        // Resizing or poking good itself would carry over into the next case.
        bytes b = good;
        c.damage(b);
        writefile("BAD.EXE", b);
        ran r = run(batchinspect, {"BAD.EXE"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(has(r.err, "BAD.EXE has no valid offset table")) << c.what << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
    ran missing = run(batchinspect, {"NONE.EXE"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(has(missing.err, "can't open NONE.EXE"));
}

// The loop compares both output streams in full, so an extra or missing line fails too. The first
// two cases convert the same art, once under the art's own base name and once under a given name,
// and their files must be equal.
TEST_F(batch, ansi_writes_a_screen_block)
{
    std::string tall;
    // Five rows more than a screen has. The rows past the 25th are dropped with a message and the
    // command still succeeds.
    for (int r = 0; r < 30; ++r)
        tall += "\x1b[1;34mrow\r\n";
    writefile("ART.ANS", tall);
    writefile("LONGNAMED.ANS", std::string("x"));
    struct {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"ART.ANS"}, 0, "qz: wrote ART.BIN\n", "qz: ART.ANS draws on 30 rows: the screen keeps the first 25\n"},
        {{"ART.ANS", "end"}, 0, "qz: wrote END.BIN\n", "qz: ART.ANS draws on 30 rows: the screen keeps the first 25\n"},
        {{"LONGNAMED.ANS"}, 2, "",
         "qz: LONGNAMED.ANS: give the screen a name of at most 8 characters: qz ansi LONGNAMED.ANS NAME\n"},
        {{"ART.ANS", "TOOLONGNAME"}, 2, "",
         "qz: TOOLONGNAME: a base name has at most 8 characters, as the editor's fields take them\n"},
        {{"ART.ANS", "ART.ANS"}, 1, "", "qz: ART.ANS is the art itself: give another output name\n"},
        {{"NONE.ANS", "X"}, 1, "", "qz: can't open NONE.ANS\n"},
    };
    for (auto& c : cases) {
        ran r = run(batchansi, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    bytes screen = readfile("END.BIN");
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(screen[0], 'r');
    EXPECT_EQ(screen[1], 0x09);  // bright blue
    // A cell is a character byte and an attribute byte, so a row of 80 cells takes 160 bytes. This
    // is the first cell of row 24, the last one kept.
    EXPECT_EQ(screen[24 * 160], 'r');
    EXPECT_EQ(readfile("ART.BIN"), screen);
    EXPECT_EQ(readfile("ART.ANS").size(), tall.size());
}

// A UTF-8 character of two or three bytes must take one cell, or everything after it on the row
// would shift. The colour set at the start also has to last over the line break.
TEST_F(batch, ansi_takes_utf8_art_a_character_a_cell)
{
    // ┌─┐ in blue, then "é…" (one cell each), with a SAUCE record behind it.
    std::string art = "\x1b[34m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n\xc3\xa9\xe2\x80\xa6x";
    // The record is 7 + 121 = 128 bytes long and stands behind the 0x1A end mark.
    std::string sauce = "SAUCE00" + std::string(121, ' ');
    writefile("BOX.ANS", art + "\x1a" + sauce);
    ran r = run(batchansi, {"BOX.ANS"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "qz: BOX.ANS is UTF-8: taken character by character into code page 437\n"
                     "  U+2026 has no equivalent: ?, 1 time\nqz: wrote BOX.BIN\n");
    bytes screen = readfile("BOX.BIN");
    ASSERT_EQ(screen.size(), 4000u);
    // Cells that the art does not reach keep a blank with attribute 0x07, while drawn ones have
    // the blue 0x01.
    const uint8_t row0[] = {0xDA, 0x01, 0xC4, 0x01, 0xBF, 0x01, ' ', 0x07};
    // The ellipsis becomes a single ? to keep to its one cell, unlike in the text command, which
    // writes three dots. The blank after the x shows that the record behind the end mark was not
    // drawn.
    const uint8_t row1[] = {0x82, 0x01, '?', 0x01, 'x', 0x01, ' ', 0x07};
    EXPECT_EQ(bytes(screen.begin(), screen.begin() + 8), bytes(row0, row0 + 8));
    EXPECT_EQ(bytes(screen.begin() + 160, screen.begin() + 168), bytes(row1, row1 + 8));
}

// The line break between the two lines becomes one blank and the one at the end adds nothing. That
// gives 12 bytes for the first line with its blank, 4 for \"late\" and 3 for the dots: the 19 in
// the message.
TEST_F(batch, text_converts_to_the_intros_text)
{
    writefile("NOTES.MD", std::string("Caf\xc3\xa9 \xe2\x80\x93 open\r\nlate\xe2\x80\xa6\n"));
    writefile("HUGE.TXT", std::string(70000, 'x'));
    // Serves as the output name of several refused cases and as both input and output of the last
    // one. Its content is checked after the loop.
    writefile("KEEP.TXT", std::string("kept"));
    struct {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"NOTES.MD", "scroll"}, 0,
         "qz: wrote SCROLL.TXT: 19 bytes from UTF-8; what the code page lacks:\n"
         "  \xe2\x80\x93 U+2013 to -, 1 time\n  \xe2\x80\xa6 U+2026 to ..., 1 time\n",
         ""},
        {{"NOTES.MD"}, 2, "", "Usage: qz text IN OUT[.TXT]\n"},
        {{"NOTES.MD", "sub/KEEP"}, 2, "", "qz: sub/KEEP: give a file name of the current directory\n"},
        {{"NOTES.MD", "LONGERNAME"}, 2, "",
         "qz: LONGERNAME: a base name has at most 8 characters, as the editor's fields take them\n"},
        {{"NONE.MD", "KEEP"}, 1, "", "qz: can't open NONE.MD\n"},
        {{"HUGE.TXT", "KEEP"}, 1, "",
         "qz: HUGE.TXT: 70000 bytes in code page 437, more than the 65535 an intro's text holds\n"},
        {{"KEEP.TXT", "keep"}, 1, "", "qz: KEEP.TXT is the text itself: give another output name\n"},
    };
    for (auto& c : cases) {
        ran r = run(batchtext, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    std::string scroll = "Caf\x82 - open late...";
    EXPECT_EQ(readfile("SCROLL.TXT"), bytes(scroll.begin(), scroll.end()));
    EXPECT_EQ(readfile("KEEP.TXT"), bytes({'k', 'e', 'p', 't'}));  // no failure touched it
}

// Cells are numbered from the blank, character 32, row by row. A row of 320 pixels holds 20 cells
// of 16, so 95 characters need 5 rows.
TEST_F(batch, font_grid_writes_the_coordinate_file)
{
    // The demo's font lies on a grid of 16 x 32 cells; its coordinate file was
    // written cell by cell by another program.
    std::filesystem::copy_file(QZ_SOURCE_DIR "/examples/demo/FONT.PCX", "GRID.PCX");
    ran r = run(batchfont, {"--grid", "grid", "16", "32"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "qz: wrote GRID.CRD: cells of 16 x 32 from 0,0 in 20 columns and 5 rows\n");
    bytes demo;
    {
        FILE* f = std::fopen(QZ_SOURCE_DIR "/examples/demo/FONT.CRD", "rb");
        ASSERT_TRUE(f);
        int c;
        while ((c = std::fgetc(f)) != EOF)
            demo.push_back((uint8_t)c);
        std::fclose(f);
    }
    EXPECT_EQ(readfile("GRID.CRD"), demo);

    // From an origin, in 10 columns: "*" (entry 10) starts the second row.
    r = run(batchfont, {"--grid", "GRID.PCX", "9", "10", "--origin", "5,3", "--columns", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    bytes table = readfile("GRID.CRD");
    ASSERT_EQ(table.size(), 288u);
    // An entry takes 3 bytes from offset 2 on, behind the cell width and height: x as a word with
    // the low byte first, then y as one byte. The shift binds tighter than the |.
    auto entry = [&](int k) { return std::vector<int>{table[2 + 3 * k] | table[3 + 3 * k] << 8, table[4 + 3 * k]}; };
    EXPECT_EQ(table[0], 9);
    EXPECT_EQ(table[1], 10);
    EXPECT_EQ(entry(0), (std::vector<int>{5, 3}));
    EXPECT_EQ(entry(9), (std::vector<int>{86, 3}));
    EXPECT_EQ(entry(10), (std::vector<int>{5, 13}));
    // Entry 94 is the last character, in column 4 of row 9: x = 5 + 4 * 9 = 41 and y = 3 + 9 * 10
    // = 93.
    EXPECT_EQ(entry(94), (std::vector<int>{41, 93}));

    // 5 * 40 = 200 is exactly the picture's height. The first refused case has cells one pixel
    // taller, which makes 205 rows and a last row of 204.
    EXPECT_EQ(run(batchfont, {"--grid", "GRID", "16", "40"}).status, 0);  // 5 rows of 40 end on the last row
    // The table of the 16 x 40 run, which the refused runs below must leave in place.
    const bytes before = readfile("GRID.CRD");
    struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } refused[] = {
        {{"--grid", "GRID", "16", "41"}, 1,
         "qz: GRID.PCX: the 95 characters take 5 rows of 41 pixels in 20 columns: from y 0 they leave the picture "
         "at row 204\n"},
        {{"--grid", "GRID", "16", "32", "--origin", "0,48"}, 1,
         "qz: GRID.PCX: the 95 characters take 5 rows of 32 pixels in 20 columns: from y 48 they leave the picture "
         "at row 207\n"},
        {{"--grid", "GRID", "16", "16", "--columns", "21"}, 1,
         "qz: GRID.PCX: 21 columns of 16 pixels from x 0 leave the picture: at most 20 fit\n"},
        {{"--grid", "GRID", "0", "16"}, 2, "qz: 0: the cell width is a number from 1 to 255\n"},
        {{"--grid", "GRID", "8", "x"}, 2, "qz: x: the cell height is a number from 1 to 255\n"},
        {{"--grid", "GRID", "8", "8", "--origin", "320,0"}, 2, "qz: 320: the origin is a number from 0 to 319\n"},
        {{"--grid", "GRID", "8", "8", "--origin", "3"}, 2, "qz: 3: the origin is X,Y\n"},
        {{"--grid", "GRID", "8"}, 2,
         "Usage: qz font FILE SIZE NAME [--gradient TOP,BOTTOM] [--outline] [--shadow]\n"
         "       qz font --grid PICTURE[.PCX] W H [--origin X,Y] [--columns N]\n"},
        {{"--grid", "NOPIC", "8", "8"}, 1, "qz: can't open NOPIC.PCX\n"},
        {{"--grid", "dir/GRID", "8", "8"}, 2, "qz: dir/GRID: give a file name of the current directory\n"},
    };
    for (auto& c : refused) {
        ran f = run(batchfont, c.args);
        EXPECT_EQ(f.status, c.status) << c.err;
        EXPECT_EQ(f.err, c.err);
    }
    EXPECT_EQ(readfile("GRID.CRD"), before);
    EXPECT_FALSE(std::filesystem::exists("NOPIC.CRD"));
}

// The cell sizes depend on the installed font, so the test is skipped where that font is missing.
TEST_F(batch, font_draws_a_font_file)
{
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu))
        GTEST_SKIP() << dejavu << " (fonts-dejavu-core) is missing";
    ran r = run(batchfont, {dejavu, "16", "sans"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "qz: wrote SANS.PCX and SANS.CRD from the TrueType font \"DejaVu Sans\": cells of 17 x 19\n");
    EXPECT_EQ(readfile("SANS.CRD").size(), 288u);
    // The larger size with its effects no longer fits one picture, so a second one appears with Y
    // added to the name. The gradient also shows that the # before a colour may be left out.
    r = run(batchfont, {dejavu, "24", "BIG", "--outline", "--shadow", "--gradient", "#ffffff,0040ff"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "qz: wrote BIG.PCX (font picture X), BIGY.PCX (font picture Y) and BIG.CRD")) << r.out;

    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The first four are the usual mark of a TrueType file, so the file gets past a look at its
    // type and fails as damaged.
    writefile("BROKEN.TTF", std::string("\x00\x01\x00\x00 cut", 8));
    struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } refused[] = {
        {{dejavu, "0", "X"}, 2, "qz: 0: the size is a number from 1 to 255\n"},
        {{dejavu, "16"}, 2, "Usage: qz font FILE SIZE NAME [--gradient TOP,BOTTOM] [--outline] [--shadow]\n"
                            "       qz font --grid PICTURE[.PCX] W H [--origin X,Y] [--columns N]\n"},
        {{dejavu, "16", "NINECHARS"}, 2,
         "qz: NINECHARS: a base name has at most 8 characters, as the editor's fields take them\n"},
        {{dejavu, "24", "EIGHTCHR"}, 2,
         "qz: EIGHTCHR: the cells take two pictures, EIGHTCHR.PCX and another: give a name of at most 7 "
         "characters, for the second to end in Y\n"},
        {{dejavu, "16", "X", "--gradient", "red,blue"}, 2,
         "qz: red,blue: the gradient is TOP,BOTTOM, each a colour as #rrggbb\n"},
        {{"BROKEN.TTF", "16", "X"}, 1, ""},
        {{"NONE.TTF", "16", "X"}, 1, "qz: can't open NONE.TTF\n"},
    };
    for (auto& c : refused) {
        ran f = run(batchfont, c.args);
        EXPECT_EQ(f.status, c.status) << c.args[0] << " " << f.err;
        // An empty text in the table marks the case that is compared by the start of its message
        // only.
        if (*c.err)
            EXPECT_EQ(f.err, c.err);
        else
            EXPECT_TRUE(has(f.err, "qz: BROKEN.TTF: a damaged font")) << f.err;
        EXPECT_EQ(f.out, "");
    }
    for (const char* n : {"X.PCX", "X.CRD", "EIGHTCHR.PCX", "EIGHTCHR.CRD"})
        EXPECT_FALSE(std::filesystem::exists(n)) << n;
}

// The stub is copied to the front of the output, so a bad one would make an intro that DOS can't
// start. The earlier DEMO.EXE and the directory list show that the refusal comes before any file
// is made.
TEST_F(batch, a_stub_that_is_not_a_dos_program_is_refused_before_anything_is_written)
{
    saveproject("DEMO.QZ");
    writefile("DEMO.EXE", std::string("earlier"));
    // Takes the bytes by value and returns the changed copy, so real stays intact and calls can be
    // nested to set two fields.
    auto header = [](bytes b, size_t at, uint16_t v) {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
        return b;
    };
    const bytes real = dosprogram(4120, 3);
    bytes cut = real;
    cut.resize(1000);
    struct {
        const char* what;
        bytes stub;
        const char* says;
    } cases[] = {
        {"empty", {}, "it is empty"},
        {"a text", bytes({'M', 'Z', ' ', 'i', 's', ' ', 'n', 'o', 't', '\n'}), "too short for an MZ header"},
        {"a text without MZ", pattern(3000, 9), "does not begin with an MZ header"},
        {"truncated", cut, "claims 4120 bytes, the file holds 1000"},
        {"header past the image", header(real, 8, 300), "does not fit its load image"},
        {"relocations outside the header", header(header(real, 6, 4), 24, 30), "relocation table"},
    };
    // Lists the directory with QZ.EXE in it. The cases then replace that file's content and not
    // its name, so the list has to stay the same.
    const std::vector<std::string> before = [&] {
        writefile("QZ.EXE", bytes());
        return dirfiles();
    }();
    for (auto& c : cases) {
        writefile("QZ.EXE", c.stub);
        ran r = run(batchcompile, {"DEMO"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(has(r.err, "QZ.EXE is not a player stub: ")) << c.what << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << c.what << ": " << r.err;
        EXPECT_EQ(readfile("DEMO.EXE"), bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'})) << c.what;
        EXPECT_EQ(dirfiles(), before) << c.what;
    }
}

// Here the offset table is valid and the stub in front of it is not, so the message differs from
// the one for a bad table. The 1234 bytes are the space before the first block.
TEST_F(batch, inspect_calls_an_intro_with_a_damaged_stub_damaged)
{
    compileok();
    const bytes good = readfile("OUT.EXE");
    struct {
        const char* what;
        size_t at;
        uint8_t value;
        const char* says;
    } cases[] = {
        {"no MZ", 0, 'X', "does not begin with an MZ header"},
        {"an image larger than the stub", 4, 9, "claims"},
    };
    // Offset 4 of an MZ header counts pages of 512 bytes. Nine pages mean an image of more than
    // 4096 bytes, which 1234 can't hold.
    for (auto& c : cases) {
        bytes b = good;
        b[c.at] = c.value;
        writefile("BAD.EXE", b);
        ran r = run(batchinspect, {"BAD.EXE"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(has(r.err, "BAD.EXE is damaged: the player stub (1234 bytes")) << c.what << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST_F(batch, blocks_that_would_start_past_4_gib_stop_the_compile_before_it_writes)
{
    // A sparse ANSI screen: the text block, or (with 100 bytes less) the
    // settings after the text and the cells, would begin beyond what the
    // table's 32-bit entries address. Found from the sizes before anything
    // is written: the font pictures are never reached, and a file size
    // limit of 1 MiB is never met.
    saveproject("DEMO.QZ");
    writefile("DEMO.EXE", std::string("earlier"));
    // Static because the hook is a plain function pointer: its lambda can't capture a local
    // variable.
    static bool allocated;
    compilealloc = [](size_t n) -> void* {
        allocated = true;
        return std::malloc(n);
    };
    // The default action of SIGXFSZ ends the process. Ignored, a write past the limit would fail
    // with an error that the test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays unlimited so that the process may raise
    // the soft limit again afterwards.
    rlimit small = {1 << 20, RLIM_INFINITY}, all = {RLIM_INFINITY, RLIM_INFINITY};
    for (uint64_t less : {0, 100}) {
        SCOPED_TRACE(less);
        allocated = false;
        // With 0 less, the text would start at exactly 2^32, one more than an entry can hold. With
        // 100 less it starts below that, but its 7 bytes and the 1142 of the font put the settings
        // at 2^32 + 1049. The resize has to come before the limit, which would stop it too.
        std::filesystem::resize_file("SCREEN.BIN", (1ull << 32) - stub.size() - less);
        const std::vector<std::string> before = dirfiles();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ran r = run(batchcompile, {"DEMO"});
        setrlimit(RLIMIT_FSIZE, &all);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.err, "DEMO.EXE would pass 4 GiB")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(allocated);
        EXPECT_EQ(readfile("DEMO.EXE"), bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
        EXPECT_EQ(dirfiles(), before);
    }
    std::signal(SIGXFSZ, SIG_DFL);
    // The hook and the signal action belong to the whole process and would otherwise act on the
    // tests that run after this one.
    compilealloc = std::malloc;
}

// Printed raw, such a name would be carried out by the terminal. The escapes are checked for a
// name from a project file and for one from the command line, where 0x9b, the one-byte form of ESC
// [, needs escaping as well.
TEST_F(batch, names_from_files_are_printed_with_their_control_characters_escaped)
{
    // A name field of the project holding a terminal command (a window title).
    std::memcpy(qz.text, "\x1b]2;X\x07", 7);
    saveproject("DEMO.QZ");
    ran r = run(batchcompile, {"DEMO"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qz: can't open \\x1b]2;X\\x07.TXT\n");
    ran i = run(batchinspect, {"\x1b[2J\x9b.EXE"});
    EXPECT_EQ(i.err, "qz: can't open \\x1b[2J\\x9b.EXE\n");
}
