/*
 * Checks saving, inserting and deleting records inside one sprite file by comparing the entire
 * file with records joined by hand. Save and delete count records from 1, while insert takes the
 * number of records to leave in front, so 0 is valid there. Further tests cover the size display,
 * the far memory count and the exit when memory runs out. The last test applies random operations
 * to the file and to a vector of records, and compares the two after each step.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graphics/gtext.h"
#include "host/pc/graph.h"
#include "sprites/sprite.h"
#include "tests/sprites/spritefixture.h"

using bytes = std::vector<uint8_t>;

namespace {

// Gives bare names from the current directory, so comparing with an exact set reveals leftover
// files as well as a changed case in a name.
std::set<std::string> dirfiles()
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

// Starts each test with a three-record SPR.DAT. A record takes w * h + 6 bytes, so a, b and c are
// 30, 15 and 16 bytes long; the differing sizes and pixel values make a shifted or swapped record
// show up.
struct spritefiletest : spritetest {
    bytes a = record(6, 4, 10, 1, 2, 0x0102);
    bytes b = record(3, 3, 50, 3, 4, 0x0304);
    bytes c = record(2, 5, 90, 5, 6, 0x0506);
    bytes empty = record(1, 1, 0, 0, 0, 0);
    void SetUp() override
    {
        spritetest::SetUp();
        writefile("SPR.DAT", cat({a, b, c}));
    }
};

TEST_F(spritefiletest, insert_puts_empty_record_behind_n)
{
    ASSERT_EQ(empty, (bytes{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(spriteinsert(0), 1);
    EXPECT_EQ(readfile("SPR.DAT"), cat({empty, a, b, c}));
    EXPECT_EQ(spriteinsert(2), 1);
    EXPECT_EQ(readfile("SPR.DAT"), cat({empty, a, empty, b, c}));
    // The file holds five records by now, so 5 is the highest number insert accepts.
    EXPECT_EQ(spriteinsert(5), 1);  // behind the last
    EXPECT_EQ(readfile("SPR.DAT"), cat({empty, a, empty, b, c, empty}));

    writefile("SPR.DAT", "");
    EXPECT_EQ(spriteinsert(0), 1);
    EXPECT_EQ(readfile("SPR.DAT"), empty);
}

TEST_F(spritefiletest, same_pixel_count_keeps_the_file_size)
{
    // Both shapes have 24 pixels, so the record stays 30 bytes long and the later ones need not
    // move.
    setsprite(4, 6, 200, 7, 8, 0x0909);  // 4 x 6 over 6 x 4
    saved = 0;
    ASSERT_EQ(spritesave(1), 1);
    EXPECT_EQ(saved, 1);
    bytes now = readfile("SPR.DAT");
    EXPECT_EQ(now.size(), a.size() + b.size() + c.size());
    EXPECT_EQ(now, cat({record(4, 6, 200, 7, 8, 0x0909), b, c}));
}

TEST_F(spritefiletest, growth_by_exactly_the_difference_keeps_later_records)
{
    // More than three 15000-byte chunks follow the record that grows.
    bytes big1 = record(200, 120, 1, 9, 9, 0x7777);  // 24006 bytes
    bytes big2 = record(160, 150, 2, 8, 8, 0x8888);  // 24006 bytes
    writefile("SPR.DAT", cat({a, b, big1, big2, c}));
    // 1200 pixels replace 9, so the 48028 bytes behind this record must all move back by 1191.
    setsprite(40, 30, 77, 1, 1, 0x4242);
    ASSERT_EQ(spritesave(2), 1);
    bytes now = readfile("SPR.DAT");
    EXPECT_EQ(now.size(), a.size() + b.size() + big1.size() + big2.size() + c.size() + (40 * 30 - 3 * 3));
    EXPECT_EQ(now, cat({a, record(40, 30, 77, 1, 1, 0x4242), big1, big2, c}));
}

TEST_F(spritefiletest, shrink_and_delete)
{
    // The record shrinks from 30 bytes to 8, so the file must also lose 22 bytes at its end.
    setsprite(1, 2, 33, 4, 4, 4);
    ASSERT_EQ(spritesave(1), 1);
    EXPECT_EQ(readfile("SPR.DAT"), cat({record(1, 2, 33, 4, 4, 4), b, c}));

    ASSERT_EQ(spritedelete(2), 1);
    EXPECT_EQ(readfile("SPR.DAT"), cat({record(1, 2, 33, 4, 4, 4), c}));
    // The same number again: c moved up to place 2 when b was deleted.
    ASSERT_EQ(spritedelete(2), 1);
    ASSERT_EQ(spritedelete(1), 1);
    EXPECT_EQ(readfile("SPR.DAT"), bytes{});
}

TEST_F(spritefiletest, records_outside_the_file_change_nothing)
{
    setsprite(2, 2, 1, 0, 0, 0);
    bytes before = readfile("SPR.DAT");
    // With three records, save and delete accept 1 to 3 and insert accepts 0 to 3; the numbers
    // here lie just outside.
    EXPECT_EQ(spritesave(0), 0);
    EXPECT_EQ(spritesave(4), 0);
    EXPECT_EQ(spritedelete(0), 0);
    EXPECT_EQ(spritedelete(4), 0);
    EXPECT_EQ(spriteinsert(-1), 0);
    EXPECT_EQ(spriteinsert(4), 0);
    EXPECT_EQ(readfile("SPR.DAT"), before);

    // A file shorter than its last record claims.
    bytes cut = cat({a, b});
    // Record 2 keeps 12 of its 15 bytes: its size bytes are readable, but its end is missing.
    cut.resize(cut.size() - 3);
    writefile("SPR.DAT", cut);
    EXPECT_EQ(spritesave(2), 0);
    EXPECT_EQ(spritedelete(2), 0);
    EXPECT_EQ(spriteinsert(2), 0);
    EXPECT_EQ(readfile("SPR.DAT"), cut);
    // Records before the cut one still work; the cut bytes stay behind them.
    EXPECT_EQ(spriteinsert(1), 1);
    EXPECT_EQ(readfile("SPR.DAT"), cat({a, empty, bytes(cut.begin() + (long)a.size(), cut.end())}));

    writefile("SPR.DAT", bytes{7});  // one size byte only
    EXPECT_EQ(spritesave(1), 0);
    EXPECT_EQ(spritedelete(1), 0);
    EXPECT_EQ(readfile("SPR.DAT"), bytes{7});

    std::filesystem::remove("SPR.DAT");
    EXPECT_EQ(spritesave(1), 0);
    EXPECT_EQ(spritedelete(1), 0);
    // Inserting at 0 works on an empty file but not on a missing one, and the failed call must not
    // create it.
    EXPECT_EQ(spriteinsert(0), 0);
    EXPECT_FALSE(std::filesystem::exists("SPR.DAT"));
}

TEST_F(spritefiletest, users_temp_dat_is_never_touched_and_nothing_is_left_behind)
{
    const std::string own = "the user's own file";
    writefile("TEMP.DAT", own);
    // The steps cover a shrinking save, an insert, a delete and a growing save. The delete removes
    // the 1 x 1 record just saved, which the insert had pushed to place 2, so the last save
    // replaces b.
    setsprite(1, 1, 5, 0, 0, 0);
    ASSERT_EQ(spritesave(1), 1);
    ASSERT_EQ(spriteinsert(0), 1);
    ASSERT_EQ(spritedelete(2), 1);
    setsprite(9, 9, 5, 0, 0, 0);
    ASSERT_EQ(spritesave(2), 1);
    EXPECT_EQ(readfile("TEMP.DAT"), bytes(own.begin(), own.end()));
    EXPECT_EQ(dirfiles(), (std::set<std::string>{"SPR.DAT", "TEMP.DAT"}));
    EXPECT_EQ(readfile("SPR.DAT"), cat({empty, record(9, 9, 5, 0, 0, 0), c}));
}

TEST_F(spritefiletest, sprite_file_name_matches_any_case)
{
    // The name in datfile stays in upper case; the final directory check shows that rewriting the
    // file keeps the name it has on disk.
    std::filesystem::rename("SPR.DAT", "spr.dat");
    ASSERT_EQ(spriteinsert(0), 1);
    EXPECT_EQ(readfile("spr.dat"), cat({empty, a, b, c}));
    EXPECT_EQ(dirfiles(), (std::set<std::string>{"spr.dat"}));
}

TEST_F(spritefiletest, checkfile_shows_estimate_beside_real_size)
{
    writefile("SPR.0", empty);
    writefile("SPR.1", empty);  // len() is 2: records a and b
    bytes f = cat({a, b, c});
    checkfile();
    std::vector<uint8_t> shown(pc.vga, pc.vga + 64000);
    cleardevice();
    // The estimate is 30 + 15 = 45 and the real size 61, so exchanged numbers would be noticed.
    gprintfxy(0, 0, "Est size: %ld  Actual size: %ld", (long)(a.size() + b.size()), (long)f.size());
    EXPECT_EQ(shown, std::vector<uint8_t>(pc.vga, pc.vga + 64000));
    // Two blank screens would also compare equal, so this makes sure that something was drawn.
    EXPECT_NE(std::count(shown.begin(), shown.end(), 0), 64000);

    // No sprite file: nothing shown.
    std::filesystem::remove("SPR.DAT");
    cleardevice();
    checkfile();
    EXPECT_EQ(std::count(pc.vga, pc.vga + 64000, 0), 64000);
}

TEST_F(spritetest, far_memory_accounting)
{
    uint32_t left = MYFARCORELEFT();
    uint8_t* p = MYFARMALLOC(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MYFARCORELEFT(), left - 1000);
    // 1000 bytes are in use, so a request for the full former amount must fail.
    EXPECT_EQ(MYFARMALLOC(left), nullptr);
    EXPECT_EQ(MYFARFREE(p), 0);
    EXPECT_EQ(MYFARCORELEFT(), left);
    EXPECT_EQ(MYFARFREE(nullptr), 0);
}

using spritedeath = spritetest;

TEST_F(spritedeath, not_enough_memory_ends_the_program_with_failure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A 20 x 20 bitmap needs 412 bytes, more than the 100 allowed below.
    writefile("SPR.0", record(20, 20, 0, 0, 0, 0));
    EXPECT_EXIT(
        {
            farheapsize = 100;
            std::atexit([] {
                // Runs while the child process exits, so it sees the video mode the program leaves
                // behind. Only the exit code and stderr reach the parent, which is why the results
                // are printed instead of expected.
                if (getgraphmode() == -1 && biosvideomode() == pc.textmode)
                    std::fprintf(stderr, "text mode\n");
            });
            fe.then([&] {
                  // The screen is copied first, because the expected message is then drawn over it
                  // for a pixel by pixel comparison.
                  std::vector<uint8_t> shown(pc.vga, pc.vga + 64000);
                  cleardevice();
                  gprintfxy(0, 0, "Not enough memory");
                  if (shown == std::vector<uint8_t>(pc.vga, pc.vga + 64000))
                      std::fprintf(stderr, "message shown\n");
              })
                .key(key_enter);
            spriteread(1);
            std::fprintf(stderr, "spriteread returned\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message shown.*text mode");
}

// Random saves, inserts and deletes against a model of the records.
TEST_F(spritetest, random_operations_match_a_model)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        // Fixed seeds make a failure repeatable from the seed and step in its message.
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::vector<bytes> model;
        writefile("SPR.DAT", "");
        for (int step = 0; step < 1200; ++step) {
            int count = (int)model.size();
            size_t total = 0;
            for (auto& r : model)
                total += r.size();
            // 0 saves, 1 inserts, and both 2 and 3 delete. Above 120000 bytes deletes therefore
            // come up in two of four cases instead of one of three, which holds back the file's
            // growth.
            int op = rnd(0, total > 120000 ? 3 : 2);
            int got = 0, want = 0;
            if (op == 0) {
                // Mostly small sprites, now and then one of more than a chunk.
                int w = rnd(0, 9) ? rnd(1, 12) : rnd(100, 200);
                int h = rnd(0, 9) ? rnd(1, 12) : rnd(80, 150);
                // The range goes one past each end of the valid numbers, so refused calls are
                // tested too; they must leave file and model as they were.
                int n = rnd(0, count + 1);
                int seed8 = rnd(0, 255), xoff = rnd(0, 255), yoff = rnd(0, 255), rank = rnd(0, 65535);
                bytes r = record(w, h, seed8, xoff, yoff, rank);
                setsprite(w, h, seed8, xoff, yoff, rank);
                got = spritesave(n);
                want = n >= 1 && n <= count;
                if (want)
                    model[n - 1] = r;
            } else if (op == 1) {
                int n = rnd(-1, count + 1);
                got = spriteinsert(n);
                want = n >= 0 && n <= count;
                if (want)
                    model.insert(model.begin() + n, bytes{0, 0, 0, 0, 0, 0, 0});
            } else {
                int n = rnd(0, count + 1);
                got = spritedelete(n);
                want = n >= 1 && n <= count;
                if (want)
                    model.erase(model.begin() + (n - 1));
            }
            ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " op " << op;
            bytes all;
            for (auto& r : model)
                all.insert(all.end(), r.begin(), r.end());
            // Stops at the first difference, since the steps after it would only repeat the same
            // error.
            ASSERT_EQ(readfile("SPR.DAT"), all) << "seed " << seed << " step " << step << " op " << op;
        }
    }
    EXPECT_EQ(dirfiles(), (std::set<std::string>{"SPR.DAT"}));
}
