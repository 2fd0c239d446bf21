// The window frontend on SDL's dummy video driver: frames read back from the
// window surface, events pushed into SDL's queue.
#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/vgaregs.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/pc/text.h"
#include "host/window/sdlapi.h"
#include "host/pc/vga.h"
#include "host/window/window.h"
#include "host/window/window_render.h"
#include "host/window/window_sdl.h"
#include "tests/fixture.h"

namespace {

// Fixture for the tests that open a real frontend against SDL. w is owned here and deleted in
// TearDown. graphicswindow and pcwindow below are aliases of it, so they differ only in the suite
// name the tests are listed under.
struct windowtest : pcfixture {
    frontend* w = nullptr;

    void SetUp() override
    {
        pcfixture::SetUp();
        // SDL picks its video driver when video starts, so this has to be set before open(). The
        // last argument replaces a value already in the environment.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        // Tests that call host_attach(w) leave pc.fe pointing at the window. It is cleared before
        // the delete so the base TearDown doesn't find a dangling frontend; another frontend in
        // pc.fe stays.
        if (pc.fe == w)
            pc.fe = nullptr;
        delete w;
        pcfixture::TearDown();
    }

    void open(bool graphicsonly)
    {
        const char* why = "";
        w = graphicsonly ? window_graphics_open(&why) : window_open(&why);
        ASSERT_NE(w, nullptr) << why;
        // Modifier state and the event queue are global to SDL. Both are emptied so that the first
        // poll of a test sees its own events, not those from opening the window or from an earlier
        // test.
        SDL_SetModState(KMOD_NONE);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Fetched anew on each call because SDL invalidates a window's surface when the window is
    // resized, which several tests do.
    SDL_Surface* surface() { return SDL_GetWindowSurface(window_sdl(w)); }

    // Reads one window pixel as 00RRGGBBh. SDL_GetRGB undoes the surface's own channel order, so
    // expected colours can be written the same way for any 32-bit format.
    uint32_t at(int x, int y)
    {
        SDL_Surface* s = surface();
        EXPECT_EQ(s->format->BytesPerPixel, 4);
        uint32_t v;
        // pitch is in bytes and can exceed w * 4, so rows are stepped by it. memcpy avoids reading
        // a uint32_t through a byte pointer.
        std::memcpy(&v, (uint8_t*)s->pixels + y * s->pitch + x * 4, 4);
        uint8_t r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return (uint32_t)r << 16 | g << 8 | b;
    }

    // The whole window surface as 00RRGGBBh.
    std::vector<uint32_t> frame()
    {
        SDL_Surface* s = surface();
        std::vector<uint32_t> f((size_t)s->w * s->h);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                f[(size_t)y * s->w + x] = at(x, y);
        return f;
    }

    // The output pixel at the centre of picture pixel sx, sy.
    uint32_t shown(int srcw, int srch, int sx, int sy)
    {
        // The centre of source pixel n out of N is at (2n + 1) / 2N of the picture. In a 640x480
        // picture at 0, 0, pixel 123, 45 of 320x200 is read at 247, 109: row 45 covers window rows
        // 108 to 110.4.
        winrect r = window_picture(w);
        return at(r.x + (2 * sx + 1) * r.w / (2 * srcw), r.y + (2 * sy + 1) * r.h / (2 * srch));
    }

    // Colour i takes three consecutive DAC entries, red first, each widened by dac8 from 6 bits to
    // 8. The result has the same layout as at().
    static uint32_t dacrgb(int i)
    {
        return (uint32_t)dac8(vgadac[i * 3]) << 16 | dac8(vgadac[i * 3 + 1]) << 8 | dac8(vgadac[i * 3 + 2]);
    }

    void push(const SDL_Event& e)
    {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    // Queues a press with no release. The characters a key types arrive from SDL as a separate
    // event, which text() queues after it.
    void keydown(SDL_Scancode sc, SDL_Keycode sym = 0, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    void text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // e starts zeroed and the last byte is never written, so the text stays terminated even
        // when utf8 is cut short.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        push(e);
    }
    void motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // The event names the frontend's own window, and x and y are window coordinates, not
        // picture coordinates.
        e.motion.windowID = SDL_GetWindowID(window_sdl(w));
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    void button(int x, int y, uint8_t which, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_sdl(w));
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // Empties the queue as it copies it, so each expectation covers just the keys that arrived
    // since the last call.
    std::vector<uint16_t> takekeys()
    {
        std::vector<uint16_t> k(pc.keys.begin(), pc.keys.end());
        pc.keys.clear();
        return k;
    }

    // Gives a picture in which neighbouring rows look different, so that a row drawn in the wrong
    // place is noticed. The i >> 8 term does this: a row adds 320 * 7 = 2240 = 35 * 64 to i * 7,
    // and the colours below repeat every 64 indices, so without it all rows would look alike.
    void graphicspicture()
    {
        int10_setmode(mode_vga256);
        for (int i = 0; i < 64000; ++i)
            pc.vga[i] = (uint8_t)(i * 7 ^ i >> 8);
        // Components are 6-bit, 0 to 63. Colour 1 is 5, 11, 62, and so is colour 65, because each
        // term depends on c modulo 64.
        for (int c = 0; c < 256; ++c)
            SETRGB((uint16_t)c, (uint16_t)(c * 5 % 64), (uint16_t)(c * 11 % 64), (uint16_t)(63 - c % 64));
    }
};

using graphicswindow = windowtest;
using pcwindow = windowtest;

// The close of a window opened for graphics from a terminal ends what it
// shows, as Esc does (F5's play, a picture), not the program with the
// editor's work.
TEST_F(windowtest, closing_a_graphics_window_is_an_esc)
{
    open(true);
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    w->poll(0);
    EXPECT_EQ(takekeys(), std::vector<uint16_t>{key_esc});
}

}  // namespace

TEST_F(graphicswindow, the_frame_buffer_shows_through_the_dac_at_a_whole_multiple_of_4_to_3)
{
    graphicspicture();
    open(true);
    w->present();
    SDL_Surface* s = surface();
    winrect r = window_picture(w);
    // A whole multiple of 320x240 that fills the window it opened.
    ASSERT_EQ(r.w % 320, 0);
    EXPECT_EQ(r.h, r.w / 320 * 240);
    // The surface is exactly as large as the picture, so a newly opened window has no border.
    EXPECT_EQ(s->w, r.w);
    EXPECT_EQ(s->h, r.h);
    const int k = r.w / 320;
    // Each picture row, k window pixels a picture pixel, through the DAC
    // (6 bits to 8).
    std::vector<std::vector<uint32_t>> rowsof(200, std::vector<uint32_t>(r.w));
    // Builds the expected colours at window width: with k = 2, window columns 0 and 1 both come
    // from picture column 0.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < r.w; ++x)
            rowsof[y][x] = dacrgb(pc.vga[y * 320 + x / k]);
    // Every window row is one of them, in order, each picture row 1.2k
    // window rows (nearest neighbour).
    std::vector<uint32_t> f = frame();
    std::vector<int> rows(200);
    int sy = 0;
    for (int oy = 0; oy < r.h; ++oy) {
        const uint32_t* row = f.data() + (size_t)(r.y + oy) * s->w + r.x;
        // sy only moves forward. A repeated row keeps it where it is, the next picture row
        // advances it, and a row out of order or blended from two rows runs it to 200 and fails
        // below.
        while (sy < 200 && !std::equal(row, row + r.w, rowsof[sy].begin()))
            ++sy;
        ASSERT_LT(sy, 200) << "window row " << oy << " shows no picture row in order";
        ++rows[sy];
    }
    // 240k window rows over 200 picture rows make 1.2k each. For k = 2 that is 2.4, so a picture
    // row gets 2 or 3 window rows, and none may be skipped.
    for (int y = 0; y < 200; ++y)
        EXPECT_TRUE(rows[y] == k * 6 / 5 || rows[y] == k * 6 / 5 + 1) << y << ": " << rows[y];
    // Full intensity must reach FFh. A plain shift by two would give only FCh for 63 and A8h for
    // 42.
    EXPECT_EQ(dac8(63), 0xFF);
    EXPECT_EQ(dac8(42), 0xAA);
    EXPECT_EQ(dac8(1), 0x04);
}

TEST_F(graphicswindow, a_resized_window_letterboxes_the_picture)
{
    graphicspicture();
    open(true);
    struct testcase {
        int w, h;
        winrect want;
    };
    // At 1000x800 both sides hold three multiples of 320x240, giving 960x720 with margins of 40 /
    // 2 and 80 / 2. At 700x1000 the width allows only two. At 300x200 the height decides: 200 * 4
    // / 3 = 266, and (300 - 266) / 2 = 17.
    const testcase cases[] = {
        {1000, 800, {20, 40, 960, 720}},  // the largest whole multiple, centred
        {700, 1000, {30, 260, 640, 480}},
        {300, 200, {17, 0, 266, 200}},    // too small for one multiple: the largest 4:3
    };
    for (const testcase& c : cases) {
        SDL_SetWindowSize(window_sdl(w), c.w, c.h);
        // The resize goes through the event queue, so it is polled before the frame is drawn and
        // the picture's place is read.
        w->poll(0);
        w->present();
        winrect r = window_picture(w);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
        // In each case both of these window corners lie outside the picture, so they must be black
        // bars.
        EXPECT_EQ(at(0, 0), 0u);
        EXPECT_EQ(at(c.w - 1, c.h - 1), 0u);
        // The first and last picture pixels must reach the corners of the rectangle that
        // window_picture reports.
        EXPECT_EQ(at(r.x, r.y), dacrgb(pc.vga[0]));
        EXPECT_EQ(at(r.x + r.w - 1, r.y + r.h - 1), dacrgb(pc.vga[63999]));
        if (r.w >= 320) {
            EXPECT_EQ(shown(320, 200, 123, 45), dacrgb(pc.vga[45 * 320 + 123]));
        } else {
            // Smaller than the picture: each window pixel shows the picture
            // pixel under its centre.
            int ox = 100, oy = 50;
            // The inverse of shown(), from window pixel to picture pixel. With r.w = 266 and r.h =
            // 200, 100, 50 gives 201 * 320 / 532 = 120 and 101 * 200 / 400 = 50. shown() won't do
            // here, since several picture pixels can share one window pixel.
            int sx = (2 * ox + 1) * 320 / (2 * r.w), sy = (2 * oy + 1) * 200 / (2 * r.h);
            EXPECT_EQ(at(r.x + ox, r.y + oy), dacrgb(pc.vga[sy * 320 + sx]));
        }
    }
}

TEST_F(graphicswindow, a_frame_is_drawn_only_when_something_changed)
{
    graphicspicture();
    open(true);
    w->present();
    // The first frame is drawn in any case, so counting starts after it.
    int frames = window_frames(w);
    w->present();
    w->present();
    EXPECT_EQ(window_frames(w), frames);

    // A palette change shows on the next frame.
    SETRGB(pc.vga[0], 63, 0, 0);
    // Setting the DAC alone doesn't touch the window: until the next present it still shows the
    // old colour 0, which is full blue.
    EXPECT_NE(shown(320, 200, 0, 0), 0xFF0000u);
    w->present();
    EXPECT_EQ(window_frames(w), frames + 1);
    EXPECT_EQ(shown(320, 200, 0, 0), 0xFF0000u);

    pc.vga[100] ^= 0xFF;
    w->present();
    EXPECT_EQ(window_frames(w), frames + 2);
    EXPECT_EQ(shown(320, 200, 100, 0), dacrgb(pc.vga[100]));

    // The pointer moving is a change too.
    uint16_t a = 0, b = 0, c = 0, d = 0;
    // INT 33h takes its function number in the first register: 0 resets the driver, 1 shows the
    // pointer. Showing it costs the one frame counted below.
    mouseregs reset{a, b, c, d, nullptr};
    int33(reset);
    mouseregs show{1, 0, 0, 0, nullptr};
    int33(show);
    w->present();
    EXPECT_EQ(window_frames(w), frames + 3);
    mouse_feed_move(100, 100);
    w->present();
    EXPECT_EQ(window_frames(w), frames + 4);
    // With the pointer at rest, nothing is redrawn.
    w->present();
    EXPECT_EQ(window_frames(w), frames + 4);
}

// A frame after one like it draws only the rows whose pixels or colours
// changed; the window then shows what a whole frame would, at a whole
// multiple of 320x240 (2.4 window rows a picture row) and below one.
TEST_F(graphicswindow, changed_rows_alone_give_the_whole_frame)
{
    graphicspicture();
    open(true);
    // 640x480 shows each picture pixel two columns wide. 300x225 is below 320x240, so there
    // columns are dropped while 200 rows still spread over 225.
    for (int size : {640, 300}) {
        SDL_SetWindowSize(window_sdl(w), size, size * 3 / 4);
        w->poll(0);
        w->present();
        for (int x = 0; x < 320; ++x)
            pc.vga[77 * 320 + x] = (uint8_t)(x + 9);  // one row of new pixels
        pc.vga[199 * 320 + 5] ^= 0x55;             // one pixel of the last row
        // The index is read before its colour changes. Any row that holds this index has to be
        // redrawn, although its pixels in pc.vga stay the same.
        uint8_t moved = pc.vga[150 * 320 + 10];     // one colour, wherever it shows
        SETRGB(moved, 1, 2, 3);
        int frames = window_frames(w);
        w->present();
        ASSERT_EQ(window_frames(w), frames + 1);
        std::vector<uint32_t> partial = frame();
        // Without this the second present would find nothing changed and draw nothing, and the
        // comparison would set the partial frame against itself.
        w->graphics_end();  // the next frame whole
        w->present();
        EXPECT_EQ(frame(), partial) << size << ": the changed rows differ from a whole frame";
    }
}

TEST_F(graphicswindow, the_pointer_is_drawn_over_a_copy_of_the_picture)
{
    // The detect function returns 0 and gd is DETECT, so initgraph takes mode 0 of this driver.
    // Graphics has to be started through the library for getpixel to work below.
    installuserdriver("SVGA256", [] { return 0; });
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    graphicspicture();
    open(true);
    mouseregs reset{0, 0, 0, 0, nullptr};
    int33(reset);
    mouseregs show{1, 0, 0, 0, nullptr};
    int33(show);
    // The driver counts 640 units across 320 pixels, so x is doubled while y is in pixels.
    mouse_feed_move(2 * 100, 50);
    // Takes the whole 64K, not just the 64000 visible bytes, so that a write into the hidden tail
    // would show up as well.
    std::vector<uint8_t> before(pc.vga, pc.vga + 65536);
    unsigned under = getpixel(101, 52);
    w->present();

    // What the window shows is the picture with the driver's pointer on it.
    std::vector<uint8_t> want(before.begin(), before.begin() + 64000);
    // The expected picture comes from the driver's own overlay routine, applied to a copy. The
    // test therefore checks where and when the pointer is composed, not the details of its shape.
    mouse_overlay_vga(want.data());
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(shown(320, 200, x, y), dacrgb(want[y * 320 + x])) << x << "," << y;
            differ += want[y * 320 + x] != before[y * 320 + x];
        }
    EXPECT_GT(differ, 20);  // the arrow is there, its tip at 100, 50
    EXPECT_NE(want[50 * 320 + 100], before[50 * 320 + 100]);
    // and the program's pixels are not touched.
    EXPECT_EQ(std::vector<uint8_t>(pc.vga, pc.vga + 65536), before);
    // A program reading pixels next to the pointer's tip gets the picture, not the arrow.
    EXPECT_EQ(getpixel(101, 52), under);
    closegraph();
}

TEST_F(graphicswindow, mouse_events_are_mapped_back_to_driver_units)
{
    int10_setmode(mode_vga256);
    open(true);
    mouseregs reset{0, 0, 0, 0, nullptr};
    int33(reset);
    w->present();
    winrect r = window_picture(w);
    // Divides by 640 and 400, twice the mode's 320x200, to hit pixel centres. In a 640x480 picture
    // at 0, 0, pixel 100, 50 lies at 201, 121.
    auto point = [&](int px, int py, int& x, int& y) {  // the centre of a pixel in the window
        x = r.x + (2 * px + 1) * r.w / 640;
        y = r.y + (2 * py + 1) * r.h / 400;
    };
    int x, y;
    point(100, 50, x, y);
    motion(x, y);
    w->poll(0);
    // Pixel column 100 is 200 in driver units, and the row is unchanged.
    EXPECT_EQ(mouse.x, 200);
    EXPECT_EQ(mouse.y, 50);

    point(319, 199, x, y);
    // Three button events are queued before a single poll. The driver's counters must keep the
    // full left click even though the button is up again by the time anyone looks.
    button(x, y, SDL_BUTTON_LEFT, true);
    button(x, y, SDL_BUTTON_LEFT, false);
    point(3, 4, x, y);
    button(x, y, SDL_BUTTON_RIGHT, true);
    w->poll(0);
    EXPECT_EQ(mouse.presses[0], 1);
    EXPECT_EQ(mouse.releases[0], 1);
    // The press position is kept per button: the left one stays at column 319 * 2 = 638 after the
    // right button goes down elsewhere.
    EXPECT_EQ(mouse.pressx[0], 638);
    EXPECT_EQ(mouse.pressy[0], 199);
    EXPECT_EQ(mouse.presses[1], 1);
    EXPECT_EQ(mouse.pressx[1], 6);
    EXPECT_EQ(mouse.pressy[1], 4);
    // Bit 1 is the right button, still held; bit 0 has been cleared by the left release.
    EXPECT_EQ(mouse.buttons, 2);

    // Outside the picture the position stays at the nearest edge.
    SDL_SetWindowSize(window_sdl(w), 1000, 800);
    w->poll(0);
    w->present();
    // In a 1000x800 window the picture covers 20 to 979 by 40 to 759, so this point is both left
    // of it and below it.
    motion(5, 790);
    w->poll(0);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.y, 199);
}

// A key word holds the scan code in the high byte and the character in the low byte: 1E61h is key
// 1Eh typing 61h, 'a'. Where a key has no character the low byte is 0, or E0h for the separate
// cursor keys.
TEST_F(graphicswindow, keys_become_bios_key_words)
{
    open(true);
    struct testcase {
        const char* what;
        SDL_Scancode sc;
        SDL_Keycode sym;
        uint16_t mod;
        const char* text;  // the text input that follows, or null
        std::vector<uint16_t> want;
    };
    // The scan code follows the key's position and the character follows the text, so a German z
    // on the Y key is 15h with 7Ah. Characters are code page 437: e acute is 82h. Text without a
    // key gets the scan code of a key that types it, or 0 where there is none, as for the shade
    // block.
    const testcase cases[] = {
        {"a", SDL_SCANCODE_A, 'a', 0, "a", {0x1E61}},
        {"Shift-A", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A", {0x1E41}},
        {"Alt-S", SDL_SCANCODE_S, 's', KMOD_LALT, nullptr, {0x1F00}},
        {"Alt-X", SDL_SCANCODE_X, 'x', KMOD_RALT, nullptr, {0x2D00}},
        {"Alt-1", SDL_SCANCODE_1, '1', KMOD_LALT, nullptr, {0x7800}},
        {"Ctrl-A", SDL_SCANCODE_A, 'a', KMOD_LCTRL, nullptr, {0x1E01}},
        {"Ctrl-[", SDL_SCANCODE_LEFTBRACKET, '[', KMOD_LCTRL, nullptr, {0x1A1B}},
        {"Ctrl with the ISO key beside Enter, scan code 2Bh as \\", SDL_SCANCODE_NONUSHASH, '#', KMOD_LCTRL,
         nullptr, {0x2B1C}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, {0x3B00}},
        {"F9", SDL_SCANCODE_F9, SDLK_F9, 0, nullptr, {0x4300}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, nullptr, {0x4400}},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, nullptr, {0x8500}},
        {"Shift-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, nullptr, {0x5400}},
        {"Alt-F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, nullptr, {0x8C00}},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, {0x48E0}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, nullptr, {0x51E0}},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, {0x49E0}},
        {"Ctrl-Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, nullptr, {0x73E0}},
        {"Alt-Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LALT, nullptr, {0xA000}},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, {0x1C0D}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, {0x011B}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, {0x0E08}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, {0x0F09}},
        {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, {0x0F00}},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, {0x4800}},
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", {0x4838}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, {0xE00D}},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, "/", {0xE02F}},
        {"e acute on the 2 key", SDL_SCANCODE_2, SDLK_2, 0, "\xC3\xA9", {0x0382}},
        {"a German z on the Y key", SDL_SCANCODE_Y, 'z', 0, "z", {0x157A}},
        {"a shade block by composition", SDL_SCANCODE_UNKNOWN, 0, 0, "\xE2\x96\x91", {0x00B0}},
        {"text without a key", SDL_SCANCODE_UNKNOWN, 0, 0, "ab", {0x1E61, 0x3062}},
        {"AltGr counts as Alt", SDL_SCANCODE_E, 'e', KMOD_RALT, nullptr, {0x1200}},
        {"Left Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}},
    };
    for (const testcase& c : cases) {
        // The SDL_SCANCODE_UNKNOWN rows stand for text that comes without a key press, so no key
        // event is queued for them.
        if (c.sc != SDL_SCANCODE_UNKNOWN)
            keydown(c.sc, c.sym, c.mod);
        // Queued before the poll, so press and text are handled together and must give one word
        // between them, not two.
        if (c.text)
            text(c.text);
        w->poll(0);
        EXPECT_EQ(takekeys(), c.want) << c.what;
    }

    // Text that arrives while Ctrl or Alt is held is not typed.
    SDL_SetModState(KMOD_LCTRL);
    keydown(SDL_SCANCODE_C, 'c', KMOD_LCTRL);
    text("c");
    w->poll(0);
    EXPECT_EQ(takekeys(), std::vector<uint16_t>{0x2E03});
    SDL_SetModState(KMOD_LALT);
    text("q");
    w->poll(0);
    EXPECT_EQ(takekeys(), std::vector<uint16_t>{});
    SDL_SetModState(KMOD_NONE);
    // Code page 437 has no such character, so nothing may be queued, not even a substitute.
    text("\xE2\x82\xAC");  // the euro sign
    w->poll(0);
    EXPECT_EQ(takekeys(), std::vector<uint16_t>{});
}

TEST_F(graphicswindow, a_key_in_the_window_ends_a_wait)
{
    open(true);
    keydown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    uint64_t t0 = SDL_GetTicks64();
    // The key is already queued, so the wait of two seconds must return early. The limit of one
    // second leaves room for a slow machine.
    w->poll(2000);
    EXPECT_LT(SDL_GetTicks64() - t0, 1000u);
    EXPECT_EQ(takekeys(), std::vector<uint16_t>{key_esc});
}

TEST_F(pcwindow, the_text_screen_in_the_vga_font)
{
    open(false);
    host_attach(w);
    // Each entry is character, attribute and column offset. The attributes F0h and 80h have bit 7
    // set, to test that it selects a bright background.
    const uint8_t cells[][3] = {{'A', 0x1E, 0}, {0xDB, 0x0C, 1}, {0xB1, 0x4F, 2}, {'g', 0xF0, 3},
                                {0xDC, 0x07, 4}, {' ', 0x80, 5}};
    for (auto& c : cells)
        scrnprint(std::string(1, (char)c[0]).c_str(), 10 + c[2], 3, c[1]);
    // gotoxy counts from 1 and scrnprint from 0, so the cursor lands in column 29, row 7 of the
    // checks below.
    gotoxy(30, 8);
    w->present();
    for (auto& c : cells) {
        int col = 10 + c[2], row = 3;
        uint32_t fg = text_rgb[c[1] & 15], bg = text_rgb[c[1] >> 4];  // bit 7: bright, no blink
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                // A glyph is 16 bytes, one a row, with bit 7 as the leftmost pixel.
                bool on = textfont8x16[c[0] * 16 + y] & (0x80 >> x);
                ASSERT_EQ(shown(640, 400, col * 8 + x, row * 16 + y), on ? fg : bg)
                    << "cell " << col << " glyph row " << y;
            }
    }
    // The cursor: the two bottom rows of the cell where gotoxy put it.
    EXPECT_EQ(shown(640, 400, 29 * 8 + 3, 7 * 16 + 15), text_rgb[7]);
    EXPECT_EQ(shown(640, 400, 29 * 8 + 3, 7 * 16 + 14), text_rgb[7]);
    // One row above the cursor, and one cell to its right, the background must still show.
    EXPECT_EQ(shown(640, 400, 29 * 8 + 3, 7 * 16 + 13), text_rgb[0]);
    EXPECT_EQ(shown(640, 400, 30 * 8 + 3, 7 * 16 + 15), text_rgb[0]);
    gotoxy(1, 1);
    w->present();
    // Moving the cursor away must also repaint the cell it left.
    EXPECT_EQ(shown(640, 400, 29 * 8 + 3, 7 * 16 + 15), text_rgb[0]);
}

TEST_F(pcwindow, the_font_has_every_code_page_437_glyph)
{
    // Blank only where code page 437 is blank; the block elements are there.
    for (int c = 0; c < 256; ++c) {
        // Counts the glyph's lit pixels over its 16 rows.
        int bits = 0;
        for (int y = 0; y < 16; ++y)
            bits += std::popcount(textfont8x16[c * 16 + y]);
        if (c == 0 || c == 0x20 || c == 0xFF)
            EXPECT_EQ(bits, 0) << c;
        else
            EXPECT_GT(bits, 0) << c;
    }
    EXPECT_EQ(textfont8x16[0xDB * 16 + 0], 0xFF);   // full block
    EXPECT_EQ(textfont8x16[0xDB * 16 + 15], 0xFF);
    EXPECT_EQ(textfont8x16[0xDF * 16 + 0], 0xFF);   // upper half
    EXPECT_EQ(textfont8x16[0xDF * 16 + 15], 0x00);
    EXPECT_EQ(textfont8x16[0xDC * 16 + 0], 0x00);   // lower half
    EXPECT_EQ(textfont8x16[0xDC * 16 + 15], 0xFF);
    // These blocks split the cell by columns, so a middle row shows the split: the high four bits
    // are the left four pixels.
    EXPECT_EQ(textfont8x16[0xDD * 16 + 8], 0xF0);   // left half
    EXPECT_EQ(textfont8x16[0xDE * 16 + 8], 0x0F);   // right half
}

TEST_F(pcwindow, mono_text_in_grey_levels)
{
    // Restarts the machine as monochrome before the window is opened and attached. Mono text lives
    // at segment B000h, so scrn is pointed there as well.
    memfront_start(fe, true);
    scrn = MK_FP(0xB000, 0);
    open(false);
    host_attach(w);
    ASSERT_EQ(biosvideomode(), mode_mono_text);
    struct testcase {
        uint8_t attr;
        uint32_t fg, bg;
    };
    // Mono has no hues: 1Fh, blue behind white in colour, is bright on plain black, while 70h and
    // 78h both give black on grey.
    const testcase cases[] = {
        {0x07, 0xAAAAAA, 0x000000}, {0x0F, 0xFFFFFF, 0x000000}, {0x70, 0x000000, 0xAAAAAA},
        {0x78, 0x000000, 0xAAAAAA}, {0x00, 0x000000, 0x000000}, {0x1F, 0xFFFFFF, 0x000000},
    };
    // Each case prints a full block, which is all foreground, and a space, which is all
    // background. Case i takes columns 2i and 2i + 1, so the checks read pixels 16i + 4 and 16i +
    // 12.
    for (size_t i = 0; i < std::size(cases); ++i)
        scrnprint("\xDB ", (int)i * 2, 0, cases[i].attr);
    // Attribute 01h underlines. On a space the only lit pixels are the line itself, so row 15 is
    // lit and row 8 is dark.
    scrnprint(" ", 40, 0, 0x01);
    w->present();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(shown(640, 400, (int)i * 16 + 4, 8), cases[i].fg) << std::hex << (int)cases[i].attr;
        EXPECT_EQ(shown(640, 400, (int)i * 16 + 12, 8), cases[i].bg) << std::hex << (int)cases[i].attr;
    }
    EXPECT_EQ(shown(640, 400, 40 * 8 + 3, 15), 0xAAAAAAu);  // underlined
    EXPECT_EQ(shown(640, 400, 40 * 8 + 3, 8), 0x000000u);
}

TEST_F(pcwindow, the_text_pointer_and_the_mouse_in_cells)
{
    open(false);
    host_attach(w);
    mouseregs reset{0, 0, 0, 0, nullptr};
    int33(reset);
    mouseregs show{1, 0, 0, 0, nullptr};
    int33(show);
    w->present();
    winrect r = window_picture(w);
    // The middle of cell 10, 5.
    motion(r.x + (10 * 8 + 4) * r.w / 640, r.y + (5 * 16 + 8) * r.h / 400);
    w->poll(0);
    // In text mode the driver counts 8 units a cell both ways, so cell 10, 5 is at 80, 40 although
    // the glyph is 16 pixels high.
    EXPECT_EQ(mouse.x, 80);
    EXPECT_EQ(mouse.y, 40);
    // 80 by 25 cells of two bytes, taken after the move and before the frame that draws the
    // pointer.
    std::vector<uint8_t> before(pc.color, pc.color + 4000);
    w->present();
    // The driver's text pointer inverts the cell's colours: grey on black
    // becomes black on grey; the text buffer keeps its own.
    EXPECT_EQ(shown(640, 400, 10 * 8 + 1, 5 * 16 + 1), text_rgb[7]);
    // The cell to the right keeps its black background, so the inversion covers one cell.
    EXPECT_EQ(shown(640, 400, 11 * 8 + 1, 5 * 16 + 1), text_rgb[0]);
    EXPECT_EQ(std::vector<uint8_t>(pc.color, pc.color + 4000), before);
}

TEST_F(pcwindow, graphics_mode_in_the_same_window)
{
    open(false);
    host_attach(w);
    installuserdriver("SVGA256", [] { return 0; });
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(getgraphmode(), 0);
    graphicspicture();
    // The window was opened for text, and this present alone must switch it to the 320x200
    // picture.
    w->present();
    winrect r = window_picture(w);
    EXPECT_EQ(r.w % 320, 0);
    EXPECT_EQ(r.h, r.w * 3 / 4);
    EXPECT_EQ(shown(320, 200, 7, 9), dacrgb(pc.vga[9 * 320 + 7]));
    // Mouse positions count half pixels now.
    motion(r.x + (2 * 7 + 1) * r.w / 640, r.y + (2 * 9 + 1) * r.h / 400);
    w->poll(0);
    EXPECT_EQ(mouse.x, 14);
    EXPECT_EQ(mouse.y, 9);
    closegraph();
    scrnprint("X", 0, 0, 0x0F);
    w->present();
    // Back in text mode the picture is a multiple of 640 wide again. The glyph has no pixel in its
    // corner, so black shows there where the graphics picture had blue.
    EXPECT_EQ(window_picture(w).w % 640, 0);
    EXPECT_EQ(shown(640, 400, 0, 0), text_rgb[0]);
}

TEST(windowopen, without_a_display_it_says_why)
{
    // Copied into strings, because the pointers SDL_getenv returns need not survive the SDL_setenv
    // calls below. The copies are put back at the end.
    std::string display = SDL_getenv("DISPLAY") ? SDL_getenv("DISPLAY") : "";
    std::string wayland = SDL_getenv("WAYLAND_DISPLAY") ? SDL_getenv("WAYLAND_DISPLAY") : "";
    SDL_setenv("DISPLAY", "", 1);
    SDL_setenv("WAYLAND_DISPLAY", "", 1);
    // Forces a driver that needs a display, since the dummy driver would open without one.
    SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* why = "";
    // With both display variables empty the open must fail, and the message must name the variable
    // to set.
    EXPECT_EQ(window_open(&why), nullptr);
    EXPECT_NE(std::string(why).find("DISPLAY"), std::string::npos) << why;
    EXPECT_EQ(window_graphics_open(&why), nullptr);

    // A display that isn't there: SDL can't start.
    SDL_setenv("DISPLAY", ":97", 1);
    why = "";
    EXPECT_EQ(window_open(&why), nullptr);
    EXPECT_NE(std::string(why).find("can't open a window"), std::string::npos) << why;

    SDL_setenv("DISPLAY", display.c_str(), 1);
    SDL_setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    // The environment is shared by the whole process, so the dummy driver is selected again for
    // the tests that run after this one.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(sdlapi, the_library_is_loaded_and_checked_at_the_first_window)
{
    // A library the loader can't find, one that isn't a library, one without SDL.
    std::string bad = testing::TempDir() + "qz_notalib.so";
    FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr) << bad;
    std::fputs("not a shared object", f);
    std::fclose(f);
    struct testcase {
        std::string file, want;
    };
    // Three ways to fail: no such file, a file the loader rejects, and a real library that lacks
    // the first SDL function looked up. The second message ends in the loader's own words, which
    // is why only the beginning is compared below.
    const testcase cases[] = {
        {"libSDL2-2.0.so.0-missing", "SDL2 library not found (install libsdl2-2.0-0)"},
        {bad, "SDL2 library can't be loaded (reinstall libsdl2-2.0-0): "},
        {"libm.so.6", "SDL2 library too old: it has no SDL_InitSubSystem (update libsdl2-2.0-0)"},
    };
    for (const testcase& c : cases) {
        sdlapi api;
        std::string why;
        EXPECT_FALSE(sdl_resolve(c.file.c_str(), api, why)) << c.file;
        EXPECT_EQ(why.substr(0, c.want.size()), c.want) << c.file;
        // A failed lookup must leave the table empty, so that no half-filled one can be taken for
        // a loaded library.
        EXPECT_EQ(api.InitSubSystem, nullptr) << c.file;
    }
    std::remove(bad.c_str());

    // After a window opened, the frontend's table is this program's SDL: the
    // events the tests push and the surfaces they read are the frontend's.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    const char* why = "";
    frontend* w = window_graphics_open(&why);
    ASSERT_NE(w, nullptr) << why;
    // Equal addresses prove that there is one SDL in the process. A second copy would have its own
    // event queue and windows, and pushed events would never reach the frontend.
    EXPECT_EQ((void*)sdl.CreateWindow, (void*)&SDL_CreateWindow);
    EXPECT_EQ((void*)sdl.PeepEvents, (void*)&SDL_PeepEvents);
    EXPECT_EQ((void*)sdl.UpperBlit, (void*)&SDL_UpperBlit);
    delete w;
}
