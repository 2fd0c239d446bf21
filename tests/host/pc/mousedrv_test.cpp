#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "tests/fixture.h"

using mousedrv = pcfixture;

namespace {
mouseregs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    mouseregs r{ax, bx, cx, dx, nullptr};
    int33(r);
    return r;
}
}  // namespace

TEST_F(mousedrv, reset_reports_the_driver_and_hides_the_pointer)
{
    mouseregs r = call(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_FALSE(mouse_shown());
    call(1);
    EXPECT_TRUE(mouse_shown());
    call(1);  // the counter stops at shown
    call(2);
    EXPECT_FALSE(mouse_shown());
    call(2);
    call(1);
    EXPECT_FALSE(mouse_shown());  // two hides need two shows
    call(1);
    EXPECT_TRUE(mouse_shown());
}

TEST_F(mousedrv, without_a_driver_the_interrupt_returns_its_input)
{
    memfront_start(fe, false, false);
    EXPECT_EQ(call(0).ax, 0);
    EXPECT_EQ(call(5, 0).bx, 0);
}

TEST_F(mousedrv, press_counter_and_position_of_the_last_press_cleared_by_the_query)
{
    int10_setmode(mode_vga256);
    call(0);
    fe.pixel(10, 20).press().release().pixel(30, 40).press().release().pixel(50, 60);
    for (int i = 0; i < 6; ++i)
        host_wait(0);
    mouseregs r = call(5, 0);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 60);  // half pixels in the 320x200 mode
    EXPECT_EQ(r.dx, 40);
    EXPECT_EQ(call(5, 0).bx, 0);
    r = call(6, 0);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(call(6, 0).bx, 0);
    EXPECT_EQ(call(5, 1).bx, 0);  // the right button saw nothing
    r = call(3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 60);
    EXPECT_EQ(r.bx, 0);
}

TEST_F(mousedrv, ranges_confine_the_pointer_and_text_mode_moves_by_cells)
{
    call(0);
    fe.moveto(13, 21);
    host_wait(0);
    mouseregs r = call(3);
    EXPECT_EQ(r.cx, 8);  // text mode: cell steps
    EXPECT_EQ(r.dx, 16);
    int10_setmode(mode_vga256);
    call(0);
    call(7, 0, 200, 100);  // swapped bounds are taken either way
    call(8, 0, 50, 150);
    fe.pixel(0, 0).press();
    host_wait(0);
    host_wait(0);
    r = call(3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 50);
    EXPECT_EQ(r.bx, 1);
    r = call(5, 0);
    EXPECT_EQ(r.cx, 100);  // the press happened at the confined position
    call(4, 0, 639, 199);
    r = call(3);
    EXPECT_EQ(r.cx, 200);
    EXPECT_EQ(r.dx, 150);
}

TEST_F(mousedrv, graphics_pointer_is_drawn_from_its_masks_over_a_copy)
{
    int10_setmode(mode_vga256);
    call(0);
    uint8_t masks[64] = {};
    // Row 0: screen mask keeps all but the first pixel, cursor mask sets it.
    for (int i = 0; i < 16; ++i) {
        masks[i * 2] = 0xFF;
        masks[i * 2 + 1] = 0xFF;
    }
    masks[1] = 0x7F;
    masks[33] = 0x80;
    mouseregs r{9, 1, 0, 0, masks};
    int33(r);
    call(4, 0, 20, 10);  // pixel 10, row 10; hot spot column 1
    call(1);
    std::vector<uint8_t> frame(pc.vga, pc.vga + 64000);
    frame[10 * 320 + 9] = 0x33;
    frame[10 * 320 + 10] = 0x44;
    mouse_overlay_vga(frame.data());
    EXPECT_EQ(frame[10 * 320 + 9], 0x0F);   // cleared by the screen mask, set by the cursor mask
    EXPECT_EQ(frame[10 * 320 + 10], 0x44);  // screen mask keeps it
    EXPECT_EQ(pc.vga[10 * 320 + 9], 0);     // the program's memory is untouched
}

TEST_F(mousedrv, text_pointer_inverts_the_cell_under_it)
{
    call(0);
    call(1);
    call(4, 0, 8 * 5, 8 * 3);
    std::vector<uint8_t> cells(activetext(), activetext() + 4000);
    cells[3 * 160 + 5 * 2] = 'A';
    cells[3 * 160 + 5 * 2 + 1] = 0x78;
    mouse_overlay_text(cells.data());
    EXPECT_EQ(cells[3 * 160 + 10], 'A');
    EXPECT_EQ(cells[3 * 160 + 11], 0x07);  // (78h AND 77h) XOR 77h
}
