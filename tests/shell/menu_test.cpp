/*
 * Runs the whole shell through dosmain() and checks what it leaves in text-mode memory. A test
 * first queues key presses and callbacks on fe, then calls dosmain(), which works through that
 * queue; the callbacks look at the screen while the menu is up. Each queue ends in a key with
 * character 27, because that is what makes dosmain() return. The last test goes without the shell
 * and feeds key words straight to get_key().
 */
#include <cstring>

#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "tests/memfront/memfront.h"
#include "host/pc/mousedrv.h"
#include "project/qzrec.h"
#include "shell/keys.h"
#include "shell/menu.h"
#include "tests/fixture.h"

using menu = pcfixture;

namespace {
void expect_menu_window()
{
    EXPECT_EQ(cellch(20, 5), 0xC9);
    EXPECT_EQ(cellch(60, 20), 0xBC);
    EXPECT_EQ(celltext(22, 6, 15), "[A] Make Loader");
    EXPECT_EQ(celltext(22, 7, 14), "[1] CRD editor");
    EXPECT_EQ(cellattr(22, 6), 0x78);
    EXPECT_EQ(cellattr(35, 7), 0x78);
    EXPECT_EQ(celltext(37, 6, 23), std::string(23, ' '));
}
}  // namespace

TEST_F(menu, start_up_paints_the_desktop_and_the_menu_and_shows_the_pointer)
{
    // Junk in qz gives the reset something to erase; on memory that was already zero, the backpict
    // check below would prove nothing.
    std::memset(&qz, 0x55, sizeof qz);
    fe.then([] {
          expect_menu_window();
          EXPECT_EQ(cellch(0, 0), 0xB0);
          EXPECT_EQ(cellch(79, 24), 0xB0);
          EXPECT_EQ(cellch(19, 10), 0xB0);
          EXPECT_EQ(cellch(61, 10), 0xB0);
          EXPECT_EQ(cellattr(0, 0), 0x78);
          EXPECT_EQ(pon, 1);
          EXPECT_TRUE(mouse_shown());
          EXPECT_EQ(qz.backpict[0][0], 0);  // the project is reset
          EXPECT_EQ(misc.scrlend, 319);
      })
        .key(key_esc);
    dosmain();
    EXPECT_EQ(scrn, MK_FP(0xB800, 0));
    // Esc ends with a blank screen and the cursor at the top-left.
    EXPECT_EQ(rowtext(0), std::string(80, ' '));
    EXPECT_EQ(rowtext(24), std::string(80, ' '));
    EXPECT_EQ(cellattr(0, 0), 0x07);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(menu, keys_without_a_command_change_nothing)
{
    std::vector<uint8_t> before;
    // Taken inside the queue because the menu is painted only once dosmain() runs. 4000 bytes are
    // 80 x 25 cells of character and attribute.
    fe.then([&] { before.assign(activetext(), activetext() + 4000); })
        .keys("b2")
        .key(key_enter)
        .key(key_backspace)
        .key(key_up)
        .key(0x4800)  // the keypad's Up without NumLock
        .key(key_f1)
        .key(key_altletter('a'))
        .then([&] { EXPECT_TRUE(std::equal(before.begin(), before.end(), activetext())); })
        .key(key_esc);
    dosmain();
}

TEST_F(menu, any_key_whose_character_is_27_ends_it)
{
    fe.key(0x0000 | 27);  // character 27 with no scan code
    dosmain();
    EXPECT_EQ(rowtext(12), std::string(80, ' '));
}

TEST_F(menu, monochrome_start_uses_the_b000_buffer)
{
    memfront_start(fe, true);
    fe.then([] {
          // A row takes 160 bytes and a cell two, so this is offset 840, the frame's top-left
          // corner at column 20, row 5.
          EXPECT_EQ(pc.mono[5 * 160 + 20 * 2], 0xC9);
          EXPECT_EQ(pc.color[5 * 160 + 20 * 2], ' ');
      })
        .key(key_esc);
    dosmain();
    EXPECT_EQ(scrn, MK_FP(0xB000, 0));
}

TEST_F(menu, get_key_gives_bios_key_words)
{
    // The low byte is the character and the high byte the scan code: 0x4F31 splits into '1' and
    // 0x4F. The character reads back signed, so 0xE0 is expected as -32.
    struct {
        uint16_t word;
        int ch, scan;
    } cases[] = {{key_esc, 27, 1}, {key_up, (signed char)0xE0, 0x48}, {0x4800, 0, 0x48}, {0x4F31, '1', 0x4F}};
    for (auto c : cases) {
        host_pushkey(c.word);
        scan s;
        s.c = get_key();
        EXPECT_EQ(s.ch[0], c.ch);
        EXPECT_EQ(s.ch[1], c.scan);
    }
}
