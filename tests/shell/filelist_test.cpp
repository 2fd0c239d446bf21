/*
 * Fills the current directory with files, calls showfiles() and reads the window back cell by
 * cell. Names stand in six columns of 21 rows, with their first letters at columns 1, 14, 27, 40,
 * 53 and 66 and rows 3 to 23, which makes room for 126. Names beyond that are left out.
 */
#include <filesystem>

#include "host/pc/dos.h"
#include "shell/filelist.h"
#include "tests/fixture.h"

using filelist = pcfixture;

namespace {
// Three digits with leading zeros make the order by name the same as the order by number.
void makefiles(int n, const char* ext)
{
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.%s", i, ext);
        pcfixture::writefile(name, "x");
    }
}
// Counts the cells where a name can begin, so it works only for names from makefiles(), which
// start with F.
int shownnames()
{
    int n = 0;
    for (int col = 0; col < 6; ++col)
        for (int y = 3; y <= 23; ++y)
            n += cellch(1 + col * 13, y) == 'F';
    return n;
}
}  // namespace

TEST_F(filelist, empty_list_has_the_window_and_its_dividers)
{
    clearwindow(0, 0, 79, 24);
    showfiles("*.qz");
    EXPECT_EQ(cellch(0, 0), 0xC9);
    EXPECT_EQ(cellch(78, 0), 0xBB);
    EXPECT_EQ(cellch(0, 2), 0xCC);
    EXPECT_EQ(cellch(78, 2), 0xB9);
    for (int x : {13, 26, 39, 52, 65}) {
        EXPECT_EQ(cellch(x, 2), 0xD1);
        EXPECT_EQ(cellch(x, 3), 0xB3);
        EXPECT_EQ(cellch(x, 23), 0xB3);
        EXPECT_EQ(cellch(x, 24), 0xCF);
    }
    EXPECT_EQ(cellch(12, 2), 0xCD);
    EXPECT_EQ(celltext(1, 1, 77), std::string(77, ' '));
    EXPECT_EQ(celltext(1, 3, 12), std::string(12, ' '));
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(cellch(79, y), 0xB0);  // column 79 keeps the shade
}

TEST_F(filelist, names_fill_columns_of_21)
{
    // 21 files just fill the first column, the 22nd opens the second, and of 130 the last four
    // find no room, so F125 ends the list.
    struct {
        int files;
        int shown;
        bool second_column;
    } cases[] = {{21, 21, false}, {22, 22, true}, {130, 126, true}};
    for (auto c : cases) {
        for (auto& e : std::filesystem::directory_iterator("."))
            std::filesystem::remove(e.path());
        makefiles(c.files, "QZ");
        clearwindow(0, 0, 79, 24);
        showfiles("*.qz");
        EXPECT_EQ(shownnames(), c.shown) << c.files;
        EXPECT_EQ(celltext(1, 3, 12), "F000.QZ     ");
        EXPECT_EQ(celltext(1, 23, 7), "F020.QZ");
        EXPECT_EQ(cellch(14, 3), c.second_column ? 'F' : ' ') << c.files;
        if (c.files == 130) {
            EXPECT_EQ(celltext(66, 23, 7), "F125.QZ");
            EXPECT_EQ(cellch(13, 12), 0xB3);  // no name reaches a divider
        }
        EXPECT_EQ(celltext(1, 1, 77), std::string(77, ' '));
        EXPECT_EQ(cellch(1, 24), 0xCD);
    }
}

TEST_F(filelist, only_ordinary_files_that_match_ignoring_case)
{
    writefile("lower.qz", "x");
    writefile("UPPER.QZ", "x");
    writefile("other.exe", "x");
    writefile(".hidden.qz", "x");
    std::filesystem::create_directory("subdir.qz");
    showfiles("*.qz");
    // lower.qz comes before UPPER.QZ, so the order ignores case too; by character code U would
    // come first.
    EXPECT_EQ(celltext(1, 3, 12), "lower.qz    ");
    EXPECT_EQ(celltext(1, 4, 12), "UPPER.QZ    ");
    EXPECT_EQ(celltext(1, 5, 12), std::string(12, ' '));
}
