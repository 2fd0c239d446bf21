/*
 * Runs the mouse services against the emulated driver and checks both their results and the calls
 * that reach it. mouse.calls counts calls by driver function: 0 resets, 1 shows, 2 hides, 5 asks
 * for presses. Button events come from the frontend's script and reach the driver only when
 * something polls, so tests wait or pause before they expect them.
 */
#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "tests/fixture.h"

using mouseservices = pcfixture;

TEST_F(mouseservices, initmouse_shows_the_pointer_and_hide_show_are_idempotent)
{
    EXPECT_EQ(initmouse(), 1);
    EXPECT_EQ(pon, 1);
    EXPECT_TRUE(mouse_shown());
    EXPECT_EQ(biosvideomode(), mode_color_text);  // in text mode the video mode byte stays
    uint32_t shows = mouse.calls[1], hides = mouse.calls[2];
    hidep();
    hidep();
    // The driver counts nested hides, so a second hide passed on to it would need a second show.
    // Only the change of state may reach it.
    EXPECT_EQ(mouse.calls[2], hides + 1);
    showp();
    showp();
    EXPECT_EQ(mouse.calls[1], shows + 1);
    EXPECT_TRUE(mouse_shown());
    reset();
    EXPECT_EQ(pon, 0);
    EXPECT_EQ(mouse.calls[2], hides + 1);  // reset hides without function 2
}

TEST_F(mouseservices, initmouse_without_a_driver_returns_0)
{
    memfront_start(fe, false, false);
    EXPECT_EQ(initmouse(), 0);
    EXPECT_EQ(reset(), 0);
}

TEST_F(mouseservices, initmouse_in_graphics_mode_resets_for_mode_6)
{
    int gd = DETECT, gm = 0;
    installuserdriver("SVGA256", [] { return 0; });
    initgraph(&gd, &gm, "");
    ASSERT_EQ(getgraphmode(), 0);
    uint32_t resets = mouse.calls[0];
    EXPECT_EQ(initmouse(), 1);
    // Unlike in text mode, the video mode byte is changed here, and the driver is reset twice.
    EXPECT_EQ(biosvideomode(), mode_cga_hires);
    EXPECT_EQ(mouse.calls[0], resets + 2);
}

TEST_F(mouseservices, testbutton_asks_left_first_and_stops_at_an_answer)
{
    initmouse();
    fe.press(0).release(0).press(1);
    // One wait for each scripted event, so that all three are in the driver's counters before they
    // are asked for.
    for (int i = 0; i < 3; ++i)
        host_wait(0);
    uint32_t before = mouse.calls[5];
    // Button 2 means either button: left is asked first, and its press is the answer.
    EXPECT_EQ(testbutton(5, 2), 1);
    EXPECT_EQ(mouse.calls[5], before + 1);  // the right button was not asked
    EXPECT_EQ(testbutton(5, 0), 0);         // asking cleared the left counter
    // The right press is still counted, since the first question never got to it.
    EXPECT_EQ(testbutton(5, 1), 1);
    EXPECT_EQ(testbutton(6, 0), 1);
    EXPECT_EQ(testbutton(6, 2), 0);
}

TEST_F(mouseservices, inbox_counts_the_edges_as_inside)
{
    struct {
        int x, y, in;
    } cases[] = {{10, 20, 1}, {30, 40, 1}, {10, 40, 1}, {9, 20, 0}, {31, 20, 0}, {20, 19, 0}, {20, 41, 0}};
    for (auto c : cases)
        EXPECT_EQ(inbox(10, 20, 30, 40, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(mouseservices, move_and_getcoords_convert_to_pixels_in_the_320_mode)
{
    int10_setmode(mode_vga256);
    reset();
    move(100, 50);
    uint16_t a = 3, b = 0, c = 0, d = 0;
    // Function 3 asked directly gives the driver's own x, which runs to twice the pixel column in
    // this mode: 100 becomes 200, while y is unchanged.
    mouseintr(a, b, c, d);
    EXPECT_EQ(c, 200);
    int x, y;
    getcoords(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(mouseservices, pause_flushes_then_waits_for_a_key_or_a_press)
{
    initmouse();
    // A key typed before the pause must be thrown away and not end it.
    host_pushkey(0x1E61);
    fe.wait(1).wait(1).press(1);  // the two counter flushes each poll once; then the press ends the wait
    mousesvc::pause();
    EXPECT_TRUE(pc.keys.empty());
    // This key arrives during the wait, so it ends the pause and stays queued for the caller.
    fe.then([] { host_pushkey(0x1F73); });
    mousesvc::pause();
    ASSERT_EQ(pc.keys.size(), 1u);  // the key is left waiting
    EXPECT_EQ(pc.keys.front(), 0x1F73);
}

TEST_F(mouseservices, shapes_hand_their_masks_and_hot_spot_to_the_driver)
{
    initmouse();
    mxhair();
    EXPECT_EQ(mouse.hotx, 8);
    EXPECT_EQ(mouse.hoty, 7);
    EXPECT_EQ(mouse.screenmask[7], 0xFF7F);
    EXPECT_EQ(mouse.screenmask[6], 0xFFFF);
    EXPECT_EQ(mouse.cursormask[7], 0x0C98);
    // Row 7 of the screen mask, FF7Fh, is at bytes 14 and 15 of the shape.
    EXPECT_EQ(mouseptr[14], 0x7F);  // low byte first
    EXPECT_EQ(mouseptr[15], 0xFF);
    marrow();
    EXPECT_EQ(mouse.hotx, 2);
    EXPECT_EQ(mouse.hoty, 0);
    EXPECT_EQ(mouse.screenmask[0], 0xDFFF);
    EXPECT_EQ(mouse.cursormask[10], 0x1FF0);
    // One row of each mask stands for the whole shape. The row 7 values of these four differ, so a
    // call that left the preceding shape in place fails.
    struct {
        void (*fn)();
        int hx, hy;
        uint16_t s3, c7;
    } shapes[] = {{marrows, 7, 7, 0xFFFF, 0xFC7E}, {mclock, 7, 8, 0xC007, 0x7EFC},
                  {mtarget, 7, 7, 0xFFFF, 0xF39E}, {mhourglass, 7, 7, 0xC007, 0xFC7F & 0}};
    for (auto& s : shapes) {
        s.fn();
        EXPECT_EQ(mouse.hotx, s.hx);
        EXPECT_EQ(mouse.hoty, s.hy);
        EXPECT_EQ(mouse.screenmask[3], s.s3);
        EXPECT_EQ(mouse.cursormask[7], s.c7);
    }
}
