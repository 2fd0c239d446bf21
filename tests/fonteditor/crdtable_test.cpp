/*
 * Checks the coordinate table as a 288-byte file and in memory: saving, loading, the letter-case
 * copies and the rule that picks a font picture from x. Expected files are built by hand or given
 * as literal bytes, so save and load are not only tested against each other. The fixture's
 * directory starts empty, which is why some tests can count its entries to find stray files.
 */
#include <cstring>
#include <filesystem>

#include "fonteditor/crdtable.h"
#include "host/pc/dos.h"
#include "tests/fixture.h"

using crdtable = pcfixture;

namespace {
std::vector<uint8_t> freshbytes()
{
    // Two size bytes, 95 entries of three bytes (x low, x high, y) and one spare byte: 2 + 95 * 3
    // + 1 = 288.
    std::vector<uint8_t> b{5, 5};
    for (int i = 0; i < crdentries; ++i)
        b.insert(b.end(), {0xFF, 0xFF, 0x00});
    b.push_back(0);  // the spare byte of a fresh table
    return b;
}
}  // namespace

TEST_F(crdtable, a_fresh_table_saved_gives_the_288_byte_file)
{
    crdfile t;
    // Fills the table with a pattern first, so that a byte crd_fresh leaves unset shows up in the
    // file.
    std::memset(&t, 0xAA, sizeof t);
    crd_fresh(t);
    ASSERT_EQ(crd_save("FRESH.CRD", t), saveresult::ok);
    EXPECT_EQ(readfile("FRESH.CRD"), freshbytes());
}

TEST_F(crdtable, saved_bytes_are_little_endian_in_file_order_and_load_back)
{
    crdfile t;
    crd_fresh(t);
    t.charx = 12;
    t.chary = 200;
    // The two bytes of x differ, so a swapped order would be seen.
    crd_set(t.crds, 0, 0x0102, 7);    // the blank
    // The last entry starts at byte 2 + 94 * 3 = 284, and 639 is 0x027F, stored as 7F 02.
    crd_set(t.crds, 94, 639, 199);    // the tilde
    t.crds[285] = 0x5A;               // the spare byte is stored as it is
    ASSERT_EQ(crd_save("T.CRD", t), saveresult::ok);
    auto b = readfile("T.CRD");
    ASSERT_EQ(b.size(), 288u);
    EXPECT_EQ(b[0], 12);
    EXPECT_EQ(b[1], 200);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2, b.begin() + 5), (std::vector<uint8_t>{0x02, 0x01, 7}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 284, b.end()), (std::vector<uint8_t>{0x7F, 0x02, 199, 0x5A}));

    crdfile u;
    crd_fresh(u);
    ASSERT_TRUE(crd_load("t.crd", u));  // DOS names in any case
    EXPECT_EQ(std::memcmp(&t, &u, sizeof t), 0);
}

TEST_F(crdtable, a_short_file_fills_only_what_it_has_a_long_one_gives_its_first_288_bytes)
{
    crdfile before;
    crd_fresh(before);
    // Entry 33 starts at byte 101, past the end of each short file below, so it must survive those
    // reads; the long file does reach it.
    crd_set(before.crds, 33, 40, 50);

    struct {
        std::vector<uint8_t> file;
        int expectn;
    } cases[] = {{{}, 0}, {{9}, 1}, {{9, 8}, 2}, {{9, 8, 0x34, 0x12}, 4}};
    // Each case starts from a copy of before, so bytes read in one case can't carry over to the
    // next.
    for (auto& c : cases) {
        writefile("S.CRD", c.file);
        crdfile t = before;
        FILE* f = dos_fopen("S.CRD", "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(crd_read(f, t), (size_t)c.expectn);
        std::fclose(f);
        EXPECT_EQ(t.charx, c.expectn > 0 ? 9 : 5);
        EXPECT_EQ(t.chary, c.expectn > 1 ? 8 : 5);
        // Entry 0 half read: its low x byte from the file, the rest as before.
        EXPECT_EQ(crd_x(t.crds, 0), c.expectn > 3 ? 0x1234 : c.expectn > 2 ? 0xFF34 : 0xFFFF);
        EXPECT_EQ(crd_x(t.crds, 33), 40);
        EXPECT_EQ(crd_y(t.crds, 33), 50);
    }

    std::vector<uint8_t> longer = freshbytes();
    longer[0] = 17;
    // Appends 112 bytes of 0xEE after the 288 that belong to the table.
    longer.resize(400, 0xEE);
    writefile("L.CRD", longer);
    crdfile t = before;
    ASSERT_TRUE(crd_load("L.CRD", t));
    EXPECT_EQ(t.charx, 17);
    EXPECT_EQ(crd_x(t.crds, 33), crdunset);
    EXPECT_EQ(t.crds[285], 0);  // byte 287, not the 0xEE after it
}

TEST_F(crdtable, files_that_cannot_be_opened_change_nothing)
{
    crdfile t;
    crd_fresh(t);
    // One set entry makes the table differ from a fresh one, so a failed load that reset it would
    // be caught.
    crd_set(t.crds, 1, 3, 4);
    crdfile keep = t;
    EXPECT_FALSE(crd_load("MISSING.CRD", t));
    EXPECT_FALSE(crd_load(".CRD", t));  // the empty name
    EXPECT_EQ(std::memcmp(&t, &keep, sizeof t), 0);

    std::filesystem::create_directory("DIR.CRD");
    EXPECT_EQ(crd_save("DIR.CRD", t), saveresult::cantopen);
    EXPECT_EQ(crd_save(".CRD", t), saveresult::cantopen);
    EXPECT_TRUE(std::filesystem::is_directory("DIR.CRD"));
    // Nothing was left behind: the directory holds only DIR.CRD.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(crdtable, saving_over_an_old_file_replaces_all_of_it)
{
    // Longer than 288 bytes, so a tail left from the old file would fail the comparison.
    writefile("old.crd", std::vector<uint8_t>(500, 0x11));
    crdfile t;
    crd_fresh(t);
    ASSERT_EQ(crd_save("OLD.CRD", t), saveresult::ok);
    EXPECT_EQ(readfile("old.crd"), freshbytes());  // the file of that name, whatever its case
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(crdtable, letter_case_copies_move_all_26_letters_and_nothing_else)
{
    crdfile t;
    crd_fresh(t);
    // Every entry gets its own x and y, which tell where a copied value came from: entry 65, "a",
    // must end with x 99 and y 33 from entry 33, "A".
    for (int i = 0; i < crdentries; ++i)
        crd_set(t.crds, i, (uint16_t)(i * 3), (uint8_t)i);
    crd_set(t.crds, 'B' - 32, crdunset, 9);  // a not-set capital with a stray y
    crdfile start = t;

    crd_uppertolower(t.crds);
    for (int i = 0; i < crdentries; ++i) {
        int c = i + 32;
        int from = (c >= 'a' && c <= 'z') ? i - 32 : i;
        EXPECT_EQ(crd_x(t.crds, i), crd_x(start.crds, from)) << (char)c;
        EXPECT_EQ(crd_y(t.crds, i), crd_y(start.crds, from)) << (char)c;
    }
    EXPECT_EQ(crd_which(crd_x(t.crds, 'b' - 32)), crd_notset);  // set "b" cleared by not-set "B"
    EXPECT_EQ(t.crds[285], start.crds[285]);

    // The first copy overwrote the small letters, so the other direction needs the starting table
    // again.
    t = start;
    crd_lowertoupper(t.crds);
    for (int i = 0; i < crdentries; ++i) {
        int c = i + 32;
        int from = (c >= 'A' && c <= 'Z') ? i + 32 : i;
        EXPECT_EQ(crd_x(t.crds, i), crd_x(start.crds, from)) << (char)c;
        EXPECT_EQ(crd_y(t.crds, i), crd_y(start.crds, from)) << (char)c;
    }
}

TEST_F(crdtable, reader_rule_decides_by_x_alone)
{
    // Both sides of 320 are tried, then the high values: 0x8000 and 0xFFFE count as picture X, as
    // they would if x were compared as a signed 16-bit number (-32768 and -2), while 0xFFFF alone
    // means not set.
    struct {
        uint16_t x;
        crdfont which;
    } cases[] = {{0xFFFF, crd_notset}, {0, crd_fontx}, {319, crd_fontx}, {320, crd_fonty},
                 {639, crd_fonty}, {0x7FFF, crd_fonty}, {0x8000, crd_fontx}, {0xFFFE, crd_fontx}};
    for (auto& c : cases)
        EXPECT_EQ(crd_which(c.x), c.which) << c.x;
}
