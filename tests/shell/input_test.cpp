#include <cstring>

#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/mousedrv.h"
#include "shell/input.h"
#include "tests/fixture.h"

using lineinput = pcfixture;

namespace {
// Edit buf at cell (x, y) from 0 with the scripted keys.
std::string edit(memfront& fe, const char* start, int len, int mode, const std::vector<uint16_t>& keys,
                 int x = 10, int y = 4)
{
    char buf[82];
    std::snprintf(buf, sizeof buf, "%s", start);
    for (uint16_t k : keys)
        fe.key(k);
    gotoxy(x + 1, y + 1);
    input(buf, len, mode, 0x78);
    return buf;
}
std::vector<uint16_t> typed(const std::string& s, uint16_t last = key_enter)
{
    std::vector<uint16_t> out;
    for (unsigned char c : s)
        out.push_back(key_typed(c));
    out.push_back(last);
    return out;
}
}  // namespace

TEST_F(lineinput, upcase_folds_only_a_to_z)
{
    struct {
        unsigned char in, out;
    } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {0x60, 0x60}, {0x7B, 0x7B}, {0x84, 0x84}, {'1', '1'}};
    for (auto c : cases)
        EXPECT_EQ(upcase(c.in), c.out) << int(c.in);
}

TEST_F(lineinput, modes_fold_take_digits_or_take_everything)
{
    struct {
        int mode;
        std::string keys, result;
    } cases[] = {
        {1, "demo1-", "DEMO1-"}, {3, "1a-+2", "12"}, {0, "aB-1", "aB-1"}, {3, "999", "999"},
        {1, "a\x7f", "A\x7f"},  {0, "\x7f", "\x7f"},  {3, "\x7f" "5", "5"},  // 127 is printable, not a digit
    };
    for (auto& c : cases)
        EXPECT_EQ(edit(fe, "", 8, c.mode, typed(c.keys)), c.result) << c.mode << " " << c.keys;
}

TEST_F(lineinput, keys_without_a_character_arrive_as_their_scan_code)
{
    // Left (E0h, 4Bh) gives "K" in mode 1 and nothing in mode 3; Alt-N (0, 31h) gives "1" in mode 3.
    EXPECT_EQ(edit(fe, "", 8, 1, {key_left, key_enter}), "K");
    EXPECT_EQ(edit(fe, "", 8, 3, {key_left, key_enter}), "");
    EXPECT_EQ(edit(fe, "", 3, 3, {key_altletter('n'), key_enter}), "1");
    // A letter with an accent (84h) is dropped in every mode.
    for (int mode : {0, 1, 3})
        EXPECT_EQ(edit(fe, "", 8, mode, {0x0084, 0x1E61, key_enter}), mode == 3 ? "" : mode == 1 ? "A" : "a");
}

TEST_F(lineinput, the_field_is_prefilled_shown_and_limited_to_len)
{
    fe.then([] {
        EXPECT_EQ(celltext(10, 4, 4), "12  ");
        EXPECT_EQ(wherex(), 13);  // behind the last character
        EXPECT_EQ(cellattr(10, 4), 0x78);
    });
    EXPECT_EQ(edit(fe, "12", 3, 3, typed("345")), "123");
    // A value longer than len is kept with Enter, shortened with Backspace, and takes nothing more.
    EXPECT_EQ(edit(fe, "255", 2, 3, typed("7")), "255");
    EXPECT_EQ(edit(fe, "255", 2, 3, {key_backspace, key_typed('7'), key_typed('8'), key_enter}), "25");
    EXPECT_EQ(edit(fe, "255", 2, 3, {key_backspace, key_backspace, key_typed('7'), key_enter}), "27");
}

TEST_F(lineinput, backspace_blanks_the_removed_cell_and_esc_empties_the_buffer)
{
    scrnprint("[        ]", 9, 4, 0x78);
    fe.keys("AB").key(key_backspace).then([] {
        EXPECT_EQ(celltext(9, 4, 10), "[A       ]");
        EXPECT_EQ(wherex(), 12);
    });
    EXPECT_EQ(edit(fe, "", 8, 1, {key_enter}), "A");
    EXPECT_EQ(edit(fe, "", 8, 1, {key_backspace, key_backspace, key_enter}), "");  // nothing on an empty field

    clrscr();
    EXPECT_EQ(edit(fe, "12", 2, 3, {key_esc}), "");
    EXPECT_EQ(celltext(10, 4, 2), "12");  // the screen keeps what was typed
}

TEST_F(lineinput, enter_shows_the_mouse_pointer)
{
    initmouse();
    hidep();
    EXPECT_FALSE(mouse_shown());
    edit(fe, "", 8, 1, {key_enter});
    EXPECT_TRUE(mouse_shown());
}
