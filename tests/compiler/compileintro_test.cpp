// The compile command as the editor runs it: the prompt on the file list,
// the typed name, the messages of a stop.
#include <sys/resource.h>

#include <csignal>

#include "host/pc/dos.h"
#include "project/editor.h"
#include "tests/compiler/compilefixture.h"

using compilecmd = compiletest;

// The checks inside then() run while compileintro waits for keys, since that is the only time the
// prompt can be seen. The keys are queued before the call, as it does not return until the name is
// entered.
TEST_F(compilecmd, prompt_on_the_file_list_then_compiles)
{
    writefile("OLD.EXE", std::string("old"));
    bool seen = false;
    fe.then([&] {
        seen = true;
        EXPECT_EQ(celltext(2, 1, 25), "Make EXE : [        ].EXE");
        for (int x = 2; x < 27; ++x)
            EXPECT_EQ(cellattr(x, 1), 0x78) << x;
        // The prompt starts at column 2 and its first 12 characters end with the bracket, so the
        // first blank is column 14 counted from 0.
        EXPECT_EQ(wherex(), 15);  // first blank inside the brackets, counted from 1
        EXPECT_EQ(wherey(), 2);
        EXPECT_EQ(cellch(0, 0), 0xC9);  // the list window's corner
        EXPECT_EQ(cellch(13, 2), 0xD1);
        EXPECT_EQ(celltext(1, 3, 7), "OLD.EXE");  // the *.exe files, QZ.EXE among them
        EXPECT_EQ(celltext(1, 4, 6), "QZ.EXE");
        EXPECT_EQ(cellattr(79, 10), 0x78);  // desktop shade right of the window
    });
    fe.keys("demo").then([&] { EXPECT_EQ(celltext(14, 1, 4), "DEMO"); }).key(key_enter);  // typed in capitals
    compileintro();
    // Guards the checks above: if the callback never ran, they would be skipped and the test would
    // pass without them.
    EXPECT_TRUE(seen);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    bytes out = readfile("DEMO.EXE");
    ASSERT_EQ(out.size(), stub.size() + 4000 + 7 + 2 + 95 * 12 + 900 + 256);
    EXPECT_EQ(slice(out, 0, stub.size()), stub);
    EXPECT_EQ(readfile("OLD.EXE"), bytes({'o', 'l', 'd'}));
}

// Esc drops the typed OUT and leaves a bare .EXE, which fails like any other bad name. The
// messages are coarse: bad names, missing inputs and unfit stubs share one text.
TEST_F(compilecmd, stops_show_their_message_at_the_corner)
{
    struct {
        const char* what;
        std::function<void()> setup;
        const char* keys;
        bool esc;
        const char* message;
    } cases[] = {
        {"no player stub", [] { std::filesystem::remove("QZ.EXE"); }, "OUT", false, "Can't open file!"},
        {"Esc gives the name .EXE", [] {}, "OUT", true, "Can't open file!"},
        {"missing picture", [] { setname(qz.backpict[3], "NOPE"); }, "OUT", false, "Can't open file!"},
        {"text too long", [] { writefile("SCROLL.TXT", std::string(70000, 'a')); }, "OUT", false,
         "Text too long!"},
        {"the player stub's own name", [] {}, "qz", false, "Can't open file!"},
        {"an empty player stub", [] { writefile("QZ.EXE", ""); }, "OUT", false, "Can't open file!"},
        {"a text as the player stub", [] { writefile("QZ.EXE", "MZ is not a program\r\n"); }, "OUT", false,
         "Can't open file!"},
        {"a second dot", [] {}, "A.B", false, "Can't open file!"},
        {"a wildcard", [] {}, "A*", false, "Can't open file!"},
        {"a leading blank", [] {}, " AB", false, "Can't open file!"},
        {"a bar", [] {}, "A|B", false, "Can't open file!"},
        {"blocks past 4 GiB", [] { std::filesystem::resize_file("SCREEN.BIN", 1ull << 32); }, "OUT", false,
         "Can't write file!"},
    };
    for (auto& c : cases) {
        // Restores the input files and names that the previous case removed or changed. The screen
        // is cleared as well, or an old message could satisfy the check.
        freshproject();
        std::filesystem::remove("OUT.EXE");
        clrscr();
        c.setup();
        // Taken after the setup, which may itself replace the stub or change the directory.
        const bytes stubthen = readfile("QZ.EXE");
        const auto filesthen = dirfiles();
        fe.keys(c.keys).key(c.esc ? key_esc : key_enter);
        compileintro();
        EXPECT_EQ(celltext(0, 0, (int)std::strlen(c.message)), c.message) << c.what;
        for (int x = 0; x < (int)std::strlen(c.message); ++x)
            EXPECT_EQ(cellattr(x, 0), 0x0F) << c.what;
        // The prompt stays; no file was written.
        EXPECT_EQ(celltext(2, 1, 12), "Make EXE : [") << c.what;
        EXPECT_FALSE(std::filesystem::exists("OUT.EXE")) << c.what;
        EXPECT_EQ(readfile("QZ.EXE"), stubthen) << c.what;
        EXPECT_FALSE(hastemp()) << c.what;
        EXPECT_EQ(dirfiles(), filesthen) << c.what;
    }
}

// The allocation hook serves as a point in the middle of the compile: the name is still free when
// it is checked and taken when the file is to be moved. Later calls of the hook do no harm, as
// create_directory accepts a directory that exists.
TEST_F(compilecmd, output_that_cant_be_written)
{
    // The name is taken by a directory while the compile runs: the finished
    // file can't be moved there.
    compilealloc = [](size_t n) -> void* {
        std::filesystem::create_directory("OUT.EXE");
        return std::malloc(n);
    };
    fe.keys("OUT").key(key_enter);
    compileintro();
    compilealloc = std::malloc;
    EXPECT_EQ(celltext(0, 0, 17), "Can't write file!");
    EXPECT_EQ(cellattr(0, 0), 0x0F);
    EXPECT_EQ(celltext(2, 1, 12), "Make EXE : [");
    EXPECT_TRUE(std::filesystem::is_directory("OUT.EXE"));
    // Six inputs and the directory. A leftover temporary file would make it 8.
    EXPECT_EQ(dirfiles().size(), 7u);  // the inputs and the directory: no new file left
}

TEST_F(compilecmd, a_disk_that_fills_says_cant_write)
{
    writefile("OUT.EXE", std::string("earlier"));
    const auto before = dirfiles();
    // Lets the write past the limit return an error instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The output would be 1234 + 4000 + 7 + 1142 + 900 + 256 = 7539 bytes, so the limit of 4096 is
    // met partway through, inside the ANSI screen.
    rlimit small = {4096, RLIM_INFINITY}, all = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    fe.keys("OUT").key(key_enter);
    compileintro();
    setrlimit(RLIMIT_FSIZE, &all);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(celltext(0, 0, 17), "Can't write file!");
    EXPECT_EQ(readfile("OUT.EXE"), bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(dirfiles(), before);
}

// The exit happens in a child process, so the hook set there does not reach this one and needs no
// reset. The checks after it look at the parent's directory.
TEST_F(compilecmd, not_enough_memory_ends_the_program)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            compilealloc = [](size_t) -> void* { return nullptr; };
            fe.keys("OUT").key(key_enter);
            compileintro();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_FALSE(std::filesystem::exists("OUT.EXE"));
    EXPECT_EQ(dirfiles().size(), 6u);  // the inputs only
}

// The compile fills the project's font palette, so F9 has to come before F2 for the saved file to
// hold it.
TEST_F(compilecmd, font_palette_stays_in_the_project_and_is_saved)
{
    // 0xAB is 171, above the 63 that a palette byte divided by 4 can reach, so a byte left
    // unfilled shows up.
    std::memset(misc.fontpal, 0xAB, sizeof misc.fontpal);
    fe.key(key_f9).keys("ONE").key(key_enter);
    fe.key(key_f2).keys("SAVED").key(key_enter);
    fe.key(key_esc);
    makeintro();
    bytes saved = readfile("SAVED.QZ");
    ASSERT_EQ(saved.size(), 1125u);
    // In the file the palette lies behind the 225 bytes of names, at offset 131 of the settings.
    // The picture's 8-bit values become 6-bit ones: 8 is stored as 2.
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(saved[225 + 131 + i], fontxpal[i] / 4) << i;
    bytes out = readfile("ONE.EXE");
    EXPECT_EQ(slice(out, offsets.misc + 131, 768), slice(saved, 225 + 131, 768));
}

// Both keys must give the same bytes as a direct call of compileto, and the editor has to draw its
// menu again after each compile.
TEST_F(compilecmd, f9_and_alt_c_in_the_editor)
{
    addpicture(4);
    ASSERT_EQ(compileto("REF.EXE").fail, compile_ok);
    auto repainted = [] { EXPECT_NE(rowtext(22).find("[F9][Alt-C]ompile"), std::string::npos); };
    fe.key(key_f9).keys("ONE").key(key_enter).then(repainted);
    fe.key(key_altletter('c')).keys("TWO").key(key_enter).then(repainted);
    fe.key(key_esc);
    makeintro();
    EXPECT_EQ(readfile("ONE.EXE"), readfile("REF.EXE"));
    EXPECT_EQ(readfile("TWO.EXE"), readfile("REF.EXE"));
}
