#include <signal.h>

#include <filesystem>
#include <set>

#include "host/pc/dos.h"
#include "tests/fixture.h"

using dosfs = pcfixture;

namespace {
std::vector<std::string> search(const char* mask)
{
    std::vector<std::string> out;
    ffblk ff;
    for (int r = findfirst(mask, &ff, 0); r == 0; r = findnext(&ff))
        out.push_back(ff.ff_name);
    return out;
}
}  // namespace

TEST_F(dosfs, search_matches_mask_ignoring_case_and_skips_what_dos_would_not_list)
{
    for (const char* n : {"demo.qz", "B.QZ", "c.Qz", "readme.txt", "toolongname.qz", "a.b.qz", ".hidden.qz",
                          "x.qzz", "noext"})
        writefile(n, "x");
    std::filesystem::create_directory("dir.qz");
    EXPECT_EQ(search("*.qz"), (std::vector<std::string>{"B.QZ", "c.Qz", "demo.qz"}));
    EXPECT_EQ(search("*.QZ"), search("*.qz"));
    EXPECT_EQ(search("?.qz"), (std::vector<std::string>{"B.QZ", "c.Qz"}));
    EXPECT_EQ(search("*.*").size(), 6u);  // noext, readme.txt and x.qzz too
    EXPECT_TRUE(search("*.exe").empty());
}

TEST_F(dosfs, names_resolve_to_the_file_in_any_case)
{
    writefile("demo.qz", "abc");
    EXPECT_EQ(dos_resolve("DEMO.QZ"), "demo.qz");
    EXPECT_EQ(dos_resolve("NEW.QZ"), "NEW.QZ");
    FILE* f = dos_fopen("Demo.Qz", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(dos::access("DEMO.QZ", 0), 0);
    EXPECT_NE(dos::access("OTHER.QZ", 0), 0);
}

TEST_F(dosfs, names_that_are_not_dos_names_cannot_be_opened)
{
    writefile(".QZ", "x");
    std::filesystem::create_directory("sub");
    writefile("sub/A.QZ", "x");
    for (const char* n : {"", ".QZ", "sub/A.QZ", "sub\\A.QZ", "C:A.QZ", "..", "/etc/passwd"}) {
        EXPECT_EQ(dos_fopen(n, "rb"), nullptr) << n;
        EXPECT_NE(dos::access(n, 0), 0) << n;
    }
    EXPECT_EQ(dos_fopen("sub", "rb"), nullptr);  // a directory is not a file
}

TEST_F(dosfs, a_new_file_replaces_the_old_only_when_committed)
{
    writefile("Demo.QZ", "old");
    dos_newfile nf;
    ASSERT_TRUE(dos_create(nf, "DEMO.QZ"));
    std::fputs("new", nf.f);
    auto before = readfile("Demo.QZ");
    EXPECT_EQ(std::string(before.begin(), before.end()), "old");
    ASSERT_TRUE(dos_commit(nf));
    auto after = readfile("Demo.QZ");
    EXPECT_EQ(std::string(after.begin(), after.end()), "new");
    EXPECT_FALSE(std::filesystem::exists("DEMO.QZ") && !std::filesystem::equivalent("DEMO.QZ", "Demo.QZ"));

    ASSERT_TRUE(dos_create(nf, "DEMO.QZ"));
    std::fputs("discarded", nf.f);
    dos_discard(nf);
    auto kept = readfile("Demo.QZ");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "new");
    EXPECT_EQ(search("*.*"), (std::vector<std::string>{"Demo.QZ"}));  // no temp left behind
}

TEST_F(dosfs, a_commit_that_cannot_move_the_file_fails_and_leaves_no_temp)
{
    std::filesystem::create_directory("X.QZ");
    dos_newfile nf;
    EXPECT_FALSE(dos_create(nf, "X.QZ") && dos_commit(nf));
    dos_discard(nf);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(dosfs, a_file_wins_over_a_directory_of_the_same_name_in_another_case)
{
    // Whichever the directory lists first, the name means the file.
    for (const char* d : {"DEMO.QZ", "Demo.Qz", "dEMO.qZ"})
        std::filesystem::create_directory(d);
    writefile("demo.qz", "abc");
    EXPECT_EQ(dos_resolve("DEMO.qz"), "demo.qz");
    FILE* f = dos_fopen("DeMo.QZ", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    dos_newfile nf;
    ASSERT_TRUE(dos_create(nf, "DEMO.qz"));
    std::fputs("new", nf.f);
    ASSERT_TRUE(dos_commit(nf));
    auto after = readfile("demo.qz");
    EXPECT_EQ(std::string(after.begin(), after.end()), "new");
}

TEST_F(dosfs, pending_new_files_go_on_every_way_out)
{
    // Forked, so that the child works in this directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    writefile("DEMO.QZ", "old");
    auto create = [] {
        dos_newfile nf;
        if (!dos_create(nf, "DEMO.QZ"))
            std::_Exit(99);
        std::fputs("half", nf.f);
        std::fflush(nf.f);
    };
    EXPECT_EXIT({ create(); std::exit(3); }, ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT({ create(); raise(SIGTERM); }, ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT({ create(); raise(SIGPIPE); }, ::testing::KilledBySignal(SIGPIPE), "");
    EXPECT_EXIT({ create(); raise(SIGABRT); }, ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(search("*.*"), (std::vector<std::string>{"DEMO.QZ"}));
    auto kept = readfile("DEMO.QZ");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

namespace {
volatile sig_atomic_t alarms;

// A handler of the program's own, then a new file, two signals, the commit.
bool commit_between_alarms()
{
    struct sigaction sa {};
    sa.sa_handler = [](int) { alarms = alarms + 1; };
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    dos_newfile nf;
    if (!dos_create(nf, "NEW.QZ"))
        return false;
    std::fputs("new", nf.f);
    raise(SIGALRM);
    raise(SIGALRM);
    if (alarms != 2 || !dos_commit(nf))
        return false;
    auto b = pcfixture::readfile("NEW.QZ");
    return std::string(b.begin(), b.end()) == "new";
}
}  // namespace

TEST_F(dosfs, a_signal_that_the_program_takes_and_goes_on_keeps_the_new_file)
{
    // A handler of the program's own (a timer's, say) is not a way out. In a
    // fresh process, so that the handler is there before the first new file;
    // it checks in its own directory and removes it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = commit_between_alarms();
            std::filesystem::current_path(olddir);
            std::filesystem::remove_all(dir);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// One reading of the directory for a whole command resolves every name as a
// reading for each name does, and sees the files the program writes meanwhile.
TEST_F(dosfs, an_index_of_the_directory_resolves_as_each_reading_does)
{
    for (const char* n : {"back1.pcx", "Font.Pcx", "FONT.pcx", "demo.txt", "QZ.EXE"})
        writefile(n, "x");
    std::filesystem::create_directory("Demo.Txt");
    std::filesystem::create_directory("dir.bin");
    const char* names[] = {"BACK1.PCX", "FONT.PCX", "DEMO.TXT", "QZ.EXE", "qz.exe", "DIR.BIN", "NEW.EXE", ".X", "A/B"};
    std::vector<std::string> each;
    for (const char* n : names)
        each.push_back(dos_resolve(n));
    EXPECT_EQ(each[1], "FONT.pcx");  // the first of two files in byte order
    EXPECT_EQ(each[2], "demo.txt");  // the file, not the directory
    dos_dirindex index;
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(dos_resolve(names[i]), each[i]) << names[i];

    dos_newfile nf;
    ASSERT_TRUE(dos_create(nf, "out.exe"));
    ASSERT_TRUE(dos_commit(nf));
    EXPECT_EQ(dos_resolve("OUT.EXE"), "out.exe");
    FILE* f = dos_fopen("made.crd", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(dos_resolve("MADE.CRD"), "made.crd");
}
