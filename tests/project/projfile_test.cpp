/*
 * Saves and loads projects through saveintro() and loadintro() with scripted file names, and
 * through the editor's own keys. The project lives in the globals qz and misc; projectbytes()
 * gives it as the 1125 bytes a saved file holds, so memory and disk can be compared directly. Keys
 * must be queued on fe before the call that reads them. The failure cases also check that the
 * prompt stays on the screen and that the directory holds no new names.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "project/editor.h"
#include "project/projfile.h"
#include "tests/project/editortest.h"

namespace fs = std::filesystem;

using projfile = editortest;

namespace {

// A set makes the comparison independent of the order in which the directory is read.
// Subdirectories, links and names with a leading dot are included, so a leftover temporary file
// would show.
std::set<std::string> dirnames()
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator("."))
        out.insert(e.path().filename().string());
    return out;
}

// Every byte of the project set to a pattern, so that any byte lost shows.
void fillproject(int seed)
{
    // The count runs on from qz into misc, as the bytes do in the file. The step of 7 is odd, so
    // 256 bytes in a row all differ and a shifted byte is noticed too; with seed 3 the first bytes
    // are 3, 10 and 17.
    auto* q = reinterpret_cast<uint8_t*>(&qz);
    auto* m = reinterpret_cast<uint8_t*>(&misc);
    for (size_t i = 0; i < sizeof qz; ++i)
        q[i] = (uint8_t)(i * 7 + seed);
    for (size_t i = 0; i < sizeof misc; ++i)
        m[i] = (uint8_t)((i + sizeof qz) * 7 + seed);
}

// The step of 13 differs from the 7 in fillproject(), which tells bytes read from a file from
// those left in memory: at index 1, seed 11 gives 24 here and seed 5 gives 12 there.
std::vector<uint8_t> pattern(size_t n, int seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (uint8_t)(i * 13 + seed);
    return b;
}

void expect_message(const std::string& text)
{
    EXPECT_EQ(celltext(0, 0, (int)text.size()), text);
    for (int x = 0; x < (int)text.size(); ++x)
        EXPECT_EQ(cellattr(x, 0), 0x0F) << x;
}

}  // namespace

TEST_F(projfile, a_fresh_project_saves_as_its_1125_default_bytes)
{
    fe.keys("demo\r");
    saveintro();
    // All bytes are zero but the ones listed. The last, at 1124, is misc.csrline with 18h, which
    // is 24.
    std::vector<uint8_t> want(1125, 0);
    const std::pair<int, uint8_t> set[] = {{227, 0x3F}, {228, 0x01}, {229, 0x01}, {326, 0x01}, {327, 0x55},
                                           {336, 0x01}, {337, 0x44}, {346, 0x55}, {352, 0x44}, {1124, 0x18}};
    for (auto [at, v] : set)
        want[at] = v;
    EXPECT_EQ(readfile("DEMO.QZ"), want);
    EXPECT_EQ(dirnames(), std::set<std::string>{"DEMO.QZ"});
    // A save that succeeds paints the editor again over the prompt and the file list.
    expect_screen(defaulteditor());
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(projfile, save_then_load_gives_the_same_project_byte_for_byte)
{
    fillproject(3);
    misc.scrlstart = 0x1234;  // little-endian in the file
    std::vector<uint8_t> saved = projectbytes();
    fe.keys("round\r");
    saveintro();
    std::vector<uint8_t> file = readfile("ROUND.QZ");
    ASSERT_EQ(file.size(), 1125u);
    EXPECT_EQ(file, saved);
    EXPECT_EQ(file[225], 0x34);
    EXPECT_EQ(file[226], 0x12);
    // The pattern has to be gone from memory first, or a load that did nothing would pass.
    freshproject();
    fe.keys("round\r");
    loadintro();
    EXPECT_EQ(projectbytes(), saved);
}

TEST_F(projfile, short_and_long_files_replace_only_the_bytes_they_have)
{
    // The sizes lie on both sides of the full 1125 bytes, and 225 ends just before misc.scrlstart.
    for (size_t size : {0, 1, 10, 225, 300, 1124, 1125, 1126, 4000}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        fillproject(5);
        std::vector<uint8_t> want = projectbytes();
        std::vector<uint8_t> file = pattern(size, 11);
        // A file of 300 bytes replaces bytes 0 to 299 and leaves 300 to 1124 as they were; of 4000
        // bytes only the first 1125 count.
        std::copy_n(file.begin(), std::min<size_t>(size, 1125), want.begin());
        writefile("PART.QZ", file);
        fe.keys("part\r");
        loadintro();
        EXPECT_EQ(projectbytes(), want);
        EXPECT_EQ(cellch(0, 0), 0xB0);  // repainted as after any load
        EXPECT_EQ(celltext(7, 2, 4), "[A] ");
    }
}

TEST_F(projfile, a_loaded_name_without_its_zero_shows_and_saves_as_loaded)
{
    std::vector<uint8_t> file = projectbytes();
    // The two names are neighbours of nine bytes each. Without a zero between them, the first
    // would run into the second if it were not cut at eight characters for display.
    std::memcpy(file.data() + 198, "ABCDEFGHI", 9);  // fontcrd, then text
    std::memcpy(file.data() + 207, "JKLMNOPQR", 9);
    writefile("NAMES.QZ", file);
    fe.keys("names\r");
    loadintro();
    EXPECT_EQ(shownline(4), editorline("[C] Font Coordinates               [ABCDEFGH].CRD"));
    EXPECT_EQ(shownline(5), editorline("[D] Text                           [JKLMNOPQ].TXT"));
    fe.keys("names\r");
    saveintro();
    EXPECT_EQ(readfile("NAMES.QZ"), file);
}

TEST_F(projfile, both_prompts_stand_over_the_list_of_project_files)
{
    writefile("ONE.QZ", "x");
    writefile("two.qz", "x");
    writefile("OTHER.EXE", "x");
    struct promptcase {
        void (*command)();
        const char* prompt;
    };
    for (const promptcase& c : {promptcase{saveintro, "Save : [        ].QZ"}, {loadintro, "Load : [        ].QZ"}}) {
        const char* prompt = c.prompt;
        SCOPED_TRACE(prompt);
        // This runs while the prompt waits for its first key. The prompt starts at column 2 and
        // its field 8 cells later at column 10, which wherex() counts as 11.
        fe.then([prompt] {
            EXPECT_EQ(celltext(0, 1, 24), std::string("\xBA ") + prompt + "  ");
            for (int x = 2; x < 22; ++x)
                EXPECT_EQ(cellattr(x, 1), 0x78);
            EXPECT_EQ(celltext(1, 3, 12), "ONE.QZ      ");
            EXPECT_EQ(celltext(1, 4, 12), "two.qz      ");
            EXPECT_EQ(celltext(1, 5, 12), "            ");
            EXPECT_EQ(cellch(0, 2), 0xCC);
            EXPECT_EQ(cellch(79, 12), 0xB0);  // the shade right of the window
            EXPECT_EQ(wherex(), 11);
            EXPECT_EQ(wherey(), 2);
        });
        // The first pass saves over ONE.QZ, and the second loads what that save wrote.
        fe.keys("one\r");
        c.command();
        EXPECT_EQ(shownline(2), editorline("[A] Change Background Pictures"));
    }
}

TEST_F(projfile, loading_a_missing_name_changes_nothing_and_says_so)
{
    fillproject(9);
    std::vector<uint8_t> before = projectbytes();
    // At full length this file would overwrite the whole pattern if an empty name opened it.
    writefile(".QZ", std::string(1125, 'x'));  // the host can't name a file with an empty base
    // Esc empties the name, so it ends like Enter on an empty field.
    for (const char* keys : {"nothere\r", "\x1b", "\r"}) {
        SCOPED_TRACE(keys);
        fe.keys(keys);
        loadintro();
        expect_message("Can't open file!");
        // The message takes 16 cells, columns 0 to 15, so column 16 is the first one it leaves
        // alone.
        EXPECT_EQ(cellch(16, 0), 0xCD);  // the frame goes on behind the message
        EXPECT_EQ(celltext(2, 1, 8), "Load : [");
        EXPECT_EQ(projectbytes(), before);
    }
}

TEST_F(projfile, a_read_only_project_file_loads)
{
    fillproject(1);
    std::vector<uint8_t> file = projectbytes();
    writefile("LOCKED.QZ", file);
    fs::permissions("LOCKED.QZ", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    freshproject();
    fe.keys("locked\r");
    loadintro();
    EXPECT_EQ(projectbytes(), file);
}

TEST_F(projfile, a_name_in_another_letter_case_is_saved_over)
{
    writefile("demo.qz", std::string(1125, 'o'));
    // 7 is neither the default 24 nor the 'o' that fills the old file, so byte 1124 can only come
    // from this save.
    misc.csrline = 7;
    fe.keys("Demo\r");
    saveintro();
    EXPECT_EQ(dirnames(), std::set<std::string>{"demo.qz"});
    std::vector<uint8_t> file = readfile("demo.qz");
    ASSERT_EQ(file.size(), 1125u);
    EXPECT_EQ(file[1124], 7);
    EXPECT_EQ(file, projectbytes());
}

TEST_F(projfile, a_failed_save_says_why_and_keeps_the_old_file)
{
    // "Can't open file!" when the file can't be created (names DOS can't
    // hold among them), "Can't write file!" when writing it fails.
    const std::string old(1125, 'o');
    // before prepares the directory or the process for a case; after checks what has to remain and
    // undoes settings that would reach into the next case.
    struct failcase {
        const char* what;
        const char* keys;
        const char* message;
        std::function<void()> before, after;
    };
    auto none = [] {};
    const failcase cases[] = {
        {"a directory of that name", "demo\r", "Can't open file!", [] { fs::create_directory("DEMO.QZ"); },
         [] { EXPECT_TRUE(fs::is_directory("DEMO.QZ")); }},
        {"an empty name", "\x1b", "Can't open file!", none, none},
        {"a second dot", "a.b\r", "Can't open file!", none, none},
        {"a wildcard *", "a*\r", "Can't open file!", none, none},
        {"a wildcard ?", "a?\r", "Can't open file!", none, none},
        {"a leading blank", " ab\r", "Can't open file!", none, none},
        {"a quote", "a\"b\r", "Can't open file!", none, none},
        {"a bar", "a|b\r", "Can't open file!", none, none},
        {"a less-than", "a<b\r", "Can't open file!", none, none},
        {"a plus", "a+b\r", "Can't open file!", none, none},
        {"a disk that fills part-way", "old\r", "Can't write file!",
         [&] {
             // The old file must be written before the limit is set, since its 1125 bytes exceed
             // the 512 allowed. SIGXFSZ is ignored because by default it would end the process;
             // ignored, it lets the write fail with an error instead.
             writefile("OLD.QZ", old);
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = {512, RLIM_INFINITY};
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         [&] {
             // Only the soft limit was lowered, so it can be raised again without privileges.
             rlimit all = {RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &all);
             std::signal(SIGXFSZ, SIG_DFL);
             EXPECT_EQ(readfile("OLD.QZ"), std::vector<uint8_t>(old.begin(), old.end()));
         }},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        c.before();
        // Taken after before(), so that what the case itself put there is not counted as new.
        std::set<std::string> files = dirnames();
        fe.keys(c.keys);
        saveintro();
        c.after();
        expect_message(c.message);
        EXPECT_EQ(celltext(2, 1, 8), "Save : [");  // not repainted
        EXPECT_EQ(dirnames(), files);             // nothing new left behind
    }
}

TEST_F(projfile, saving_over_a_link_replaces_the_file_it_leads_to)
{
    fs::create_directory("keep");
    writefile("keep/real.qz", "old");
    fs::create_symlink("keep/real.qz", "LINKED.QZ");
    misc.csrline = 9;
    fe.keys("linked\r");
    saveintro();
    EXPECT_TRUE(fs::is_symlink("LINKED.QZ"));
    EXPECT_EQ(fs::read_symlink("LINKED.QZ"), "keep/real.qz");
    EXPECT_EQ(readfile("keep/real.qz"), projectbytes());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(dirnames(), (std::set<std::string>{"LINKED.QZ", "keep"}));  // no temp left, here or there
    EXPECT_EQ(std::distance(fs::directory_iterator("keep"), {}), 1);
}

TEST_F(projfile, a_save_into_a_read_only_directory_fails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: directory permissions don't stop writes";
    writefile("KEEP.QZ", "old");
    // Without write permission on the directory no new name can be created in it, although KEEP.QZ
    // itself stays writable.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fe.keys("keep\r");
    saveintro();
    expect_message("Can't open file!");
    // Given back because files can't be removed from a directory that is not writable.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(readfile("KEEP.QZ"), std::vector<uint8_t>({'o', 'l', 'd'}));
}

TEST_F(projfile, the_editor_saves_and_loads_on_both_keys)
{
    for (uint16_t k : {(uint16_t)key_f2, key_altletter('s')}) {
        std::error_code ec;
        // The second key must write its own file rather than find the one from the first.
        fs::remove("KEY.QZ", ec);
        misc.csrline = (uint8_t)(k & 0xFF ? 1 : 2);
        fe.key(k).keys("key\r").then([] { EXPECT_EQ(readfile("KEY.QZ"), projectbytes()); }).key(key_esc);
        makeintro();
    }
    for (uint16_t k : {(uint16_t)key_f3, key_altletter('l')}) {
        fillproject(2);
        std::vector<uint8_t> file = projectbytes();
        writefile("KEY.QZ", file);
        freshproject();
        // mark runs while the editor waits, before the key; that the mark is gone afterwards shows
        // that the load repainted the screen.
        fe.then(mark).key(k).keys("key\r").then([&] {
            EXPECT_EQ(projectbytes(), file);
            EXPECT_FALSE(marked());
        });
        fe.key(key_esc);
        makeintro();
    }
}

TEST_F(projfile, after_a_failed_load_the_commands_edit_over_the_file_list)
{
    fe.key(key_f3).keys("none\r").then([] { expect_message("Can't open file!"); });
    // The two Backspaces remove the default 24. The field is drawn at its usual place, column 43
    // of row 18, though the file list still covers the editor.
    fe.keys("q\b\b5\r").then([] {
        EXPECT_EQ(misc.csrline, 5);
        EXPECT_EQ(celltext(43, 18, 2), "5 ");
        EXPECT_EQ(celltext(2, 1, 8), "Load : [");
        expect_message("Can't open file!");
    });
    // After this command the whole screen is the editor's again, without list or message, and the
    // 5 is still there.
    fe.keys("k\r").then([] { expect_screen([] {
                                 textscreen s = defaulteditor();
                                 s.put(7, 18, "[Q] Cursor ending line             [5 ]", 0x78);
                                 return s;
                             }()); });
    fe.key(key_esc);
    makeintro();
}
