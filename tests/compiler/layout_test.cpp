// The intro executable as the compile writes it, byte for byte.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/compiler/compilefixture.h"

using layout = compiletest;

namespace {

// The text block and font block a project's files give, built by hand.
bytes textblock(const std::string& kept)
{
    // The count goes low byte first in 16 bits, then the characters: "HELLO" gives 5, 0 and five
    // letters, 7 bytes. More than 65535 characters would not fit the count.
    bytes b(2 + kept.size());
    b[0] = (uint8_t)(kept.size() & 0xFF);
    b[1] = (uint8_t)(kept.size() >> 8);
    std::copy(kept.begin(), kept.end(), b.begin() + 2);
    return b;
}

// This copies misc as it stands at the call. A compile stores the font palette there, so call it
// after the compile whose output is compared.
bytes miscimage() { return bytes((const uint8_t*)&misc, (const uint8_t*)&misc + sizeof misc); }

}  // namespace

TEST_F(layout, without_pictures_every_block_byte_for_byte)
{
    bytes out = compileok();
    // Expected: stub, ANSI screen, text, font (4 x 3 cells, only "A" set at
    // 10, 20 of font picture X), settings with the font palette, table.
    bytes want = stub;
    append(want, ansi);
    bytes text = textblock("HELLO");
    append(want, text);
    want.push_back(4), want.push_back(3);
    // The 95 cells stand for characters 32 to 126 and are stored row by row, 12 bytes each. 'A' is
    // cell 33; the others were not set and stay zero.
    for (int k = 0; k < 95; ++k)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                want.push_back(k == 'A' - 32 ? fontx[(20 + row) * 320 + 10 + col] : 0);
    bytes m = miscimage();
    // The palette starts at byte 131 of the settings, and its values are quartered, so 255 becomes
    // 63.
    for (int i = 0; i < 768; ++i)
        EXPECT_EQ(m[131 + i], fontxpal[i] / 4) << i;
    EXPECT_EQ(m[5], 77);
    append(want, m);
    // The blocks follow each other without gaps, so each offset is the one before plus that
    // block's length: 7 is the count and five letters, and 2 + 95 * 12 = 1142 is the cell size and
    // the cells. The picture entries stay 0.
    offrec t{};
    t.ansi = (uint32_t)stub.size();
    t.text = t.ansi + 4000;
    t.font = t.text + 7;
    t.misc = t.font + 2 + 95 * 12;
    uint8_t table[256];
    offrec_pack(t, table);
    append(want, bytes(table, table + 256));
    EXPECT_EQ(out, want);
    // The global record must agree with the table in the file, because the other tests find their
    // blocks through it.
    EXPECT_EQ(offsets.misc, t.misc);
}

TEST_F(layout, picture_slots)
{
    struct {
        std::vector<int> slots;
    } cases[] = {{{5}}, {{2, 7}}, {{0, 19}}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}};
    for (auto& c : cases) {
        // All cases share one project, so the names left by the case before are cleared first; a
        // zero first byte makes a slot empty.
        for (auto& s : qz.backpict)
            s[0] = 0;
        for (int s : c.slots)
            addpicture(s);
        introlayout l;
        bytes out = compileok(&l);
        uint32_t at = (uint32_t)stub.size();
        // Here n counts the named slots passed so far, because an empty slot takes no room in the
        // file. With slots 2 and 7, slot 7 has n = 1 and starts 64768 bytes (64000 pixels and 768
        // palette bytes) after slot 2.
        for (int i = 0, n = 0; i < 20; ++i) {
            bool named = std::find(c.slots.begin(), c.slots.end(), i) != c.slots.end();
            if (!named) {
                EXPECT_EQ(offsets.bin[i], 0u) << i;
                continue;
            }
            EXPECT_EQ(offsets.bin[i], at + n * 64768u) << i;
            EXPECT_EQ(slice(out, offsets.bin[i], 64000), testpicture(i)) << i;
            EXPECT_EQ(slice(out, offsets.bin[i] + 64000, 768), testpalette(i)) << i;
            ++n;
        }
        EXPECT_EQ(offsets.ansi, at + c.slots.size() * 64768);
        EXPECT_EQ(slice(out, 0, stub.size()), stub);
        EXPECT_EQ(l.pictures, (int)c.slots.size());
    }
    EXPECT_EQ(offsets.bin[7], offsets.bin[2] + 64768 * 5);  // all twenty: contiguous
}

TEST_F(layout, size_formula_of_two_pictures)
{
    addpicture(2);
    addpicture(7);
    // The file has 1004 bytes, but its two CR LF pairs are dropped, which leaves the 1000
    // characters used in the size below.
    writefile("SCROLL.TXT", std::string(500, 'x') + "\r\n" + std::string(500, 'y') + "\r\n");
    crd.charx = crd.chary = 16;
    writecrd();
    bytes out = compileok();
    // The terms are in file order: stub, two pictures, ANSI screen, text with its count, font with
    // its cell size, settings and table. The 16 x 16 font alone takes 2 + 95 * 256 = 24322 bytes.
    size_t want = stub.size() + 2 * 64768 + 4000 + (2 + 1000) + (2 + 95 * 16 * 16) + 900 + 256;
    EXPECT_EQ(out.size(), want);
    EXPECT_EQ(offsets.misc, want - 256 - 900);
    EXPECT_EQ(offsets.bin[7], offsets.bin[2] + 64768);
    EXPECT_EQ(le16(out, offsets.text), 1000);
}

TEST_F(layout, ansi_and_text_files)
{
    // The kept text is spelled out by hand. Strings holding a zero byte need the constructor with
    // an explicit length, since a plain literal would end at the zero.
    struct {
        const char* what;
        std::string ansi, text, kept;
    } cases[] = {
        {"empty ANSI screen", "", "AB", "AB"},
        {"line ends dropped, Ctrl-Z ends", "x", std::string("HI\r\nJ\x1aK", 7), "HIJ"},
        {"empty text", "xyz", "", ""},
        {"only line ends", "", "\r\n\n\r\r\n", ""},
        {"Ctrl-Z first", "", "\x1a" "ABC", ""},
        {"other control bytes kept", "", std::string("\t\0\x1b", 3), std::string("\t\0\x1b", 3)},
    };
    for (auto& c : cases) {
        writefile("SCREEN.BIN", c.ansi);
        writefile("SCROLL.TXT", c.text);
        bytes out = compileok();
        // The ANSI file goes in at its own length, neither padded nor cut to 4000 bytes: "x" puts
        // the text 1 byte after the screen.
        EXPECT_EQ(offsets.text - offsets.ansi, c.ansi.size()) << c.what;
        // The slice runs up to the font, so a stray byte after the text fails the comparison too.
        EXPECT_EQ(slice(out, offsets.text, offsets.font - offsets.text), textblock(c.kept)) << c.what;
        EXPECT_EQ(offsets.font, offsets.text + 2 + c.kept.size()) << c.what;
    }
}

TEST_F(layout, text_count_limit)
{
    // The limit is what the 16-bit count can hold, and it applies to the kept characters, not to
    // the file size. The second file has 65542 bytes, but without the CR LF, the Ctrl-Z and "more"
    // it keeps 30000 + 35535 = 65535.
    struct {
        std::string text;
        compilefail fail;
    } cases[] = {
        {std::string(65535, 'a'), compile_ok},
        {std::string(30000, 'a') + "\r\n" + std::string(35535, 'b') + "\x1a" + "more", compile_ok},
        {std::string(65536, 'a'), compile_texttoolong},
    };
    for (auto& c : cases) {
        // The output of an earlier case must go, or the directory listing of the failing case
        // would contain it.
        std::filesystem::remove("OUT.EXE");
        writefile("SCROLL.TXT", c.text);
        compileresult r = compileto("OUT.EXE");
        EXPECT_EQ(r.fail, c.fail);
        if (c.fail == compile_ok) {
            bytes out = readfile("OUT.EXE");
            EXPECT_EQ(le16(out, offsets.text), 65535);
        } else {
            EXPECT_EQ(r.file, "SCROLL.TXT");
            EXPECT_EQ(dirfiles(), std::vector<std::string>({"FONT.CRD", "FONTX.PCX", "FONTY.PCX", "QZ.EXE",
                                                             "SCREEN.BIN", "SCROLL.TXT"}));
        }
    }
}

TEST_F(layout, glyph_cells)
{
    setname(qz.fontpicty, "FONTY");
    crd_fresh(crd);
    crd.charx = 4, crd.chary = 3;
    struct {
        char ch;
        uint16_t x;
        uint8_t y;
    } set[] = {
        {'A', 10, 20},      // font picture X
        {'B', 319, 0},      // X, past column 319: the next row's left edge
        {'C', 320, 5},      // font picture Y, column 0
        {'D', 639, 100},    // Y's last column, wrapping
        {'E', 100, 198},    // rows 200 on pass the picture's end
        {'F', 640, 0},      // no picture
        {'G', 0x8000, 0},   // no picture
        {'H', 0xFFFE, 0},   // no picture
    };
    for (auto& s : set)
        crd_set(crd.crds, s.ch - 32, s.x, s.y);
    crd_set(crd.crds, 'I' - 32, crdunset, 50);  // not set, whatever y holds
    writecrd();
    // A cell is found behind the two size bytes at 12 bytes per character: 'B' is cell 34 and
    // starts 2 + 408 bytes into the font block.
    auto cellof = [&](const bytes& out, char ch) { return slice(out, offsets.font + 2 + (ch - 32) * 12, 12); };
    auto expect = [&](const bytes& pict, uint16_t x, uint8_t y) {
        bytes c;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // Pixels are addressed linearly, which gives the wrap: from (319, 0), column 1 is
                // pixel 320, the start of row 1. From (100, 198), the third row starts at 64100,
                // past the 64000 pixels, and reads as 0. For font picture Y the caller passes x
                // less 320.
                size_t at = (size_t)(y + row) * 320 + x + col;
                c.push_back(at < 64000 ? pict[at] : 0);
            }
        return c;
    };
    bytes zero(12, 0);

    bytes out = compileok();
    EXPECT_EQ(cellof(out, 'A'), expect(fontx, 10, 20));
    EXPECT_EQ(cellof(out, 'B'), expect(fontx, 319, 0));
    EXPECT_EQ(cellof(out, 'B')[1], fontx[320]);
    EXPECT_EQ(cellof(out, 'C'), expect(fonty, 0, 5));
    EXPECT_EQ(cellof(out, 'D'), expect(fonty, 319, 100));
    bytes e = cellof(out, 'E');
    EXPECT_EQ(slice(e, 0, 8), slice(expect(fontx, 100, 198), 0, 8));
    EXPECT_EQ(slice(e, 8, 4), bytes(4, 0));
    // 'F', 'G' and 'H' lie at x = 640 or beyond, 'I' has the unset mark, and the blank and '~' are
    // the first and last cells, which were left unset.
    for (char ch : {'F', 'G', 'H', 'I', ' ', '~'})
        EXPECT_EQ(cellof(out, ch), zero) << ch;

    // Without font picture Y its cells are empty; X's are as before.
    qz.fontpicty[0] = 0;
    out = compileok();
    EXPECT_EQ(cellof(out, 'C'), zero);
    EXPECT_EQ(cellof(out, 'D'), zero);
    EXPECT_EQ(cellof(out, 'A'), expect(fontx, 10, 20));
}

TEST_F(layout, cell_sizes_and_short_coordinate_files)
{
    // A coordinate file holds width, height, then three bytes per entry: x low byte first, then y.
    // Whatever a short file leaves out keeps its value from a fresh table, so {1, 1, 10, 0} gives
    // entry 0 an x of 10.
    struct {
        const char* what;
        bytes file;
        int w, h;
    } cases[] = {
        {"empty file: a fresh table's 5 x 5", {}, 5, 5},
        {"two bytes: the size only", {8, 2}, 8, 2},
        {"width 0", {0, 9}, 0, 9},
        {"part of entry 0: its x, y of a fresh table", {1, 1, 10, 0}, 1, 1},
    };
    for (auto& c : cases) {
        writefile("FONT.CRD", c.file);
        bytes out = compileok();
        EXPECT_EQ(out[offsets.font], c.w) << c.what;
        EXPECT_EQ(out[offsets.font + 1], c.h) << c.what;
        // With width 0 the cells take no bytes, and the font block is just its two size bytes.
        EXPECT_EQ(offsets.misc - offsets.font, 2u + 95 * c.w * c.h) << c.what;
        if (c.file.size() == 4) {
            EXPECT_EQ(out[offsets.font + 2], fontx[10]) << c.what;  // entry 0 at (10, 0)
        }
        EXPECT_EQ(slice(out, offsets.font + 2 + c.w * c.h, 94 * c.w * c.h), bytes(94 * c.w * c.h, 0)) << c.what;
    }
}

TEST_F(layout, palette_bytes_of_255)
{
    bytes pal(768, 255);
    // One file serves as background and as font picture X, so the same palette shows both
    // treatments: stored unchanged with the background, quartered to 63 in the settings.
    writefile("WHITE.PCX", pcxfile(testpicture(1), pal));
    setname(qz.backpict[0], "WHITE");
    setname(qz.fontpictx, "WHITE");
    bytes out = compileok();
    EXPECT_EQ(slice(out, offsets.bin[0] + 64000, 768), pal);
    EXPECT_EQ(bytes(misc.fontpal, misc.fontpal + 768), bytes(768, 63));
    EXPECT_EQ(slice(out, offsets.misc + 131, 768), bytes(768, 63));
}

TEST_F(layout, short_pictures)
{
    bytes full = pcxfile(testpicture(6), testpalette(6));
    bytes cut = slice(full, 0, 128 + 3000);  // ends in the middle of its pixels
    bytes tiny = pattern(100, 3);            // shorter than the header and a palette
    writefile("CUT.PCX", cut);
    writefile("TINY.PCX", tiny);
    setname(qz.backpict[0], "CUT");
    setname(qz.backpict[1], "TINY");
    bytes out = compileok();

    bytes px = slice(out, offsets.bin[0], 64000);
    // The buffer starts as zeros, so the pixels the cut data can't supply are expected to be 0.
    bytes want(64000, 0);
    int given = pcx_decode(cut.data(), cut.size(), want.data());
    EXPECT_LT(given, 64000);
    EXPECT_EQ(px, want);
    EXPECT_EQ(slice(px, 63000, 1000), bytes(1000, 0));
    // The last 768 bytes are taken as the palette whatever they are; in the cut file they are
    // pixel codes.
    EXPECT_EQ(slice(out, offsets.bin[0] + 64000, 768), slice(cut, cut.size() - 768, 768));

    EXPECT_EQ(slice(out, offsets.bin[1], 64000), bytes(64000, 0));
    // A file of 100 bytes fills the end of the palette, with 768 - 100 = 668 zeros before it.
    bytes pal(668, 0);
    append(pal, tiny);
    EXPECT_EQ(slice(out, offsets.bin[1] + 64000, 768), pal);
}

TEST_F(layout, stops_leave_no_partial_file_and_the_earlier_file_intact)
{
    for (int s = 0; s < 4; ++s)
        addpicture(s);
    setname(qz.fontpicty, "FONTY");
    const std::string earlier = "an earlier intro";
    struct {
        const char* what;
        std::function<void()> damage;
        std::string file;
    } cases[] = {
        {"no player stub", [] { std::filesystem::remove("QZ.EXE"); }, "QZ.EXE"},
        {"slot 3's picture missing", [] { std::filesystem::remove("P3.PCX"); }, "P3.PCX"},
        {"ANSI screen missing", [] { std::filesystem::remove("SCREEN.BIN"); }, "SCREEN.BIN"},
        {"empty ANSI name", [] { qz.ansi[0] = 0; }, ".BIN"},
        {"text missing", [] { std::filesystem::remove("SCROLL.TXT"); }, "SCROLL.TXT"},
        {"coordinate file missing", [] { std::filesystem::remove("FONT.CRD"); }, "FONT.CRD"},
        {"font picture X missing", [] { std::filesystem::remove("FONTX.PCX"); }, "FONTX.PCX"},
        {"font picture Y missing", [] { std::filesystem::remove("FONTY.PCX"); }, "FONTY.PCX"},
    };
    for (auto& c : cases) {
        // Each case damages a copy of the project in its own directory, so the files removed there
        // are still present for the next case.
        std::string keepdir = std::filesystem::current_path();
        std::filesystem::path sub = std::filesystem::path(keepdir) / "case";
        std::filesystem::create_directory(sub);
        for (auto& e : std::filesystem::directory_iterator(keepdir))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), sub / e.path().filename());
        std::filesystem::current_path(sub);
        // The empty ANSI name changes qz and not a file, so the record has to be saved and put
        // back as well.
        qzrec saved = qz;
        writefile("OUT.EXE", earlier);
        c.damage();
        // The listing is taken after the damage; it then lacks the removed input and differs later
        // only through what the compile did.
        auto before = dirfiles();

        compileresult r = compileto("OUT.EXE");
        EXPECT_EQ(r.fail, compile_cantopen) << c.what;
        EXPECT_EQ(r.file, c.file) << c.what;
        EXPECT_EQ(readfile("OUT.EXE"), bytes(earlier.begin(), earlier.end())) << c.what;
        EXPECT_EQ(dirfiles(), before) << c.what;  // no new file left behind
        // A stopped compile must also leave both global pointers null.
        EXPECT_EQ(gscrn, nullptr);
        EXPECT_EQ(scrollsprite, nullptr);

        qz = saved;
        // The working directory moves back before the case directory is removed.
        std::filesystem::current_path(keepdir);
        std::filesystem::remove_all(sub);
    }
    // Without an earlier file a stop creates none.
    std::filesystem::remove("P3.PCX");
    EXPECT_EQ(compileto("NEW.EXE").fail, compile_cantopen);
    EXPECT_FALSE(std::filesystem::exists("NEW.EXE"));
}

TEST_F(layout, font_palette_of_a_stopped_compile)
{
    // The palette is taken as font picture X is read and kept whatever
    // follows; a stop before that picture leaves the project's palette.
    setname(qz.fontpicty, "FONTY");
    bytes quarter(768);
    for (int i = 0; i < 768; ++i)
        quarter[i] = (uint8_t)(fontxpal[i] / 4);
    struct {
        const char* what;
        const char* remove;
        compilefail fail;
        // A missing coordinate file leaves the old palette, which pins the order of reading:
        // FONT.CRD comes before font picture X, and font picture Y after it.
        bool newpalette;
    } cases[] = {
        {"complete", nullptr, compile_ok, true},
        {"font picture Y missing", "FONTY.PCX", compile_cantopen, true},
        {"coordinate file missing", "FONT.CRD", compile_cantopen, false},
        {"font picture X missing", "FONTX.PCX", compile_cantopen, false},
    };
    for (auto& c : cases) {
        freshproject();
        setname(qz.fontpicty, "FONTY");
        if (c.remove)
            std::filesystem::remove(c.remove);
        // Quartered values reach at most 63, so 0xAB can't be mistaken for one, and comparing all
        // 768 bytes also catches a palette that is only partly replaced.
        std::memset(misc.fontpal, 0xAB, sizeof misc.fontpal);
        EXPECT_EQ(compileto("OUT.EXE").fail, c.fail) << c.what;
        EXPECT_EQ(bytes(misc.fontpal, misc.fontpal + 768), c.newpalette ? quarter : bytes(768, 0xAB)) << c.what;
    }
}

TEST_F(layout, output_that_is_an_input_is_refused)
{
    addpicture(0);
    setname(qz.fontpicty, "FONTY");
    // The lower-case names must be refused too, even where the file system would treat them as
    // different files from the inputs.
    for (const char* name : {"QZ.EXE", "qz.exe", "SCREEN.BIN", "scroll.txt", "FONT.CRD", "P0.PCX", "FONTX.PCX",
                             "FONTY.PCX"}) {
        auto before = dirfiles();
        std::vector<bytes> kept;
        for (auto& f : before)
            kept.push_back(readfile(f));
        // The contents are read before the call, because a listing alone would not show an input
        // that was truncated or overwritten.
        compileresult r = compileto(name);
        EXPECT_EQ(r.fail, compile_isinput) << name;
        EXPECT_NE(compilemessage(r).find(name), std::string::npos) << compilemessage(r);
        EXPECT_EQ(dirfiles(), before) << name;
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(readfile(before[i]), kept[i]) << name << ": " << before[i];
    }
    // Not an input of this project: written as asked.
    qz.fontpicty[0] = 0;
    // The file is still on disk, but with the slot name cleared the project no longer reads it, so
    // it may be overwritten.
    EXPECT_EQ(compileto("FONTY.PCX").fail, compile_ok);
}

TEST_F(layout, read_only_inputs_compile)
{
    addpicture(0);
    setname(qz.fontpicty, "FONTY");
    // An ordinary user can't open these for writing, so a compile that asked for more than read
    // access would fail here.
    for (const char* f : {"QZ.EXE", "SCREEN.BIN", "SCROLL.TXT", "FONT.CRD", "FONTX.PCX", "FONTY.PCX", "P0.PCX"})
        ::chmod(f, 0444);
    compileok();
}

TEST_F(layout, two_compiles_give_identical_files)
{
    addpicture(1);
    addpicture(2);
    bytes first = compileok();
    // This compile starts with the offsets and the font palette the first one left in the globals,
    // and neither may influence the output.
    bytes second = compileok();
    EXPECT_EQ(first, second);
    // The table starts afresh: a slot emptied since has no entry.
    qz.backpict[1][0] = 0;
    compileok();
    EXPECT_EQ(offsets.bin[1], 0u);
    // Slot 2 moves up to directly behind the stub, the place slot 1 had before.
    EXPECT_EQ(offsets.bin[2], stub.size());
}

TEST_F(layout, project_names_without_a_zero_byte)
{
    // A loaded name field may fill all nine bytes: eight of them are the name.
    std::memcpy(qz.ansi, "SCREENXYZ", 9);
    writefile("SCREENXY.BIN", std::string("abc"));
    compileok();
    // The length of 3 shows that "abc" was read and not the fixture's screen.
    EXPECT_EQ(offsets.text - offsets.ansi, 3u);
}

TEST_F(layout, picture_buffer_that_cant_be_allocated)
{
    compilealloc = [](size_t) -> void* { return nullptr; };
    compileresult r = compileto("OUT.EXE");
    // The real allocator is put back before the checks, so that later compiles get memory whatever
    // the outcome here.
    compilealloc = std::malloc;
    EXPECT_EQ(r.fail, compile_nomemory);
    EXPECT_FALSE(std::filesystem::exists("OUT.EXE"));
    EXPECT_EQ(compilemessage(r), "Not enough memory.");
}

// The player finds the settings and the table entries where the records put
// them: its equates are the records' offsets.
TEST(settings_layout, player_equates_match_the_records)
{
    std::ifstream f(QZ_SOURCE_DIR "/player/settings.inc");
    ASSERT_TRUE(f) << "player/settings.inc";
    std::map<std::string, size_t> equ;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string name, word;
        size_t value;
        // Only lines that read as a name, "equ" and a number are kept; blank lines and comments
        // fall through.
        if (in >> name >> word >> value && word == "equ")
            equ[name] = value;
    }
    const std::pair<const char*, size_t> want[] = {
        {"M_SCRLSTART", offsetof(miscrec, scrlstart)},
        {"M_SCRLEND", offsetof(miscrec, scrlend)},
        {"M_SCRLGRAIN", offsetof(miscrec, scrlgrain)},
        {"M_SCRLDELAY", offsetof(miscrec, scrldelay)},
        {"M_BOUNCETOP", offsetof(miscrec, bouncetop)},
        {"M_BOUNCEBOTTOM", offsetof(miscrec, bouncebottom)},
        {"M_BOUNCEGRAIN", offsetof(miscrec, bouncegrain)},
        {"M_BOUNCEDELAY", offsetof(miscrec, bouncedelay)},
        {"M_MOD", offsetof(miscrec, mod)},
        {"M_PALSTART", offsetof(miscrec, palstart)},
        {"M_PALEND", offsetof(miscrec, palend)},
        {"M_PALDELAY", offsetof(miscrec, paldelay)},
        {"M_PALDIR", offsetof(miscrec, paldir)},
        {"M_FADEIN", offsetof(miscrec, fadein)},
        {"M_FADEININFO", offsetof(miscrec, fadeininfo)},
        {"M_FADEOUT", offsetof(miscrec, fadeout)},
        {"M_FADEOUTINFO", offsetof(miscrec, fadeoutinfo)},
        {"M_TFADEIN", offsetof(miscrec, textfadein)},
        {"M_TFADEININFO", offsetof(miscrec, textfadeininfo)},
        {"M_TFADEOUT", offsetof(miscrec, textfadeout)},
        {"M_TFADEOUTINFO", offsetof(miscrec, textfadeoutinfo)},
        {"M_FONTPAL", offsetof(miscrec, fontpal)},
        {"M_CSRLINE", offsetof(miscrec, csrline)},
        {"MISC_SIZE", sizeof(miscrec)},
        {"T_BIN", offsetof(offrec, bin)},
        {"T_TEXT", offsetof(offrec, text)},
        {"T_FONT", offsetof(offrec, font)},
        {"T_ANSI", offsetof(offrec, ansi)},
        {"T_MISC", offsetof(offrec, misc)},
        {"TABLE_SIZE", sizeof(offrec)},
    };
    for (const auto& [name, offset] : want) {
        // The presence check must come first: equ[name] would insert a 0 for a missing name, and
        // that would match a field at offset 0.
        ASSERT_TRUE(equ.count(name)) << name << " missing from player/settings.inc";
        EXPECT_EQ(equ[name], offset) << name;
    }
}
