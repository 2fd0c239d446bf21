// The coordinate editor's graphics commands on the emulated frame buffer:
// cell picking, size selection, the box, the picture palette.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fonteditor/crdedit.h"
#include "fonteditor/crdtable.h"
#include "fonteditor/pick.h"
#include "fonteditor/showcrds.h"
#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "host/pc/vga.h"
#include "shell/menu.h"
#include "tests/fixture.h"

namespace {

// The test picture: every value 0 to 255 occurs, so some pixels need runs.
uint8_t pic(int x, int y) { return (uint8_t)(x * 7 + y * 3); }
uint8_t palbyte(int i) { return (uint8_t)(i * 37 + 11); }

std::vector<uint8_t> pcxfilebytes()
{
    std::vector<uint8_t> f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t v = pic(x, y);
            if (v >= 192)
                f.push_back(0xC1);
            f.push_back(v);
        }
    f.push_back(12);
    for (int i = 0; i < 768; ++i)
        f.push_back(palbyte(i));
    return f;
}

uint8_t* vga() { return MK_FP(0xA000, 0); }

struct picking : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        writefile("FONT.PCX", pcxfilebytes());
    }
    void typed(const std::string& name) { fe.keys(name).key(key_enter); }
    void enter() { typed("FONT"); }
    void saveas(const std::string& name) { fe.key(key_altletter('s')); typed(name); }
    // A user's pause: a few polls with no input, so that the program has seen
    // what came before (the driver counts a move and a release between two
    // polls as one) before the next event or check.
    memfront& idle() { return fe.wait(10).wait(10).wait(10); }
    // Run the editor over the script (ending it with Esc) and give the saved table.
    crdfile run()
    {
        saveas("OUT");
        fe.key(key_esc);
        crdedit();
        EXPECT_TRUE(fe.script.empty());
        crdfile t;
        std::memset(&t, 0xEE, sizeof t);
        EXPECT_TRUE(crd_load("OUT.CRD", t));
        return t;
    }
    // Pixels of the picture that differ from the frame buffer.
    static std::vector<std::pair<int, int>> changed()
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (vga()[y * 320 + x] != pic(x, y))
                    out.push_back({x, y});
        return out;
    }
    // The outline of a box, as xorbox leaves it: each pixel inverted an odd
    // number of times.
    static std::vector<std::pair<int, int>> outline(int x, int y, int x1, int y1)
    {
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 320; ++c) {
                int n = 0;
                if (c >= x && c <= x1)
                    n += (r == y) + (r == y1);
                if (r > y && r < y1)
                    n += (c == x) + (c == x1);
                if (n % 2)
                    out.push_back({c, r});
            }
        return out;
    }
};

void entergraphics()
{
    int gd = 0, gm = 0;
    installuserdriver("SVGA256", DetectVGA256);
    initgraph(&gd, &gm, "");
    ASSERT_EQ(graphresult(), grOk);
    setcolor(15);
    setfillstyle(SOLID_FILL, 0);
}

}  // namespace

TEST_F(picking, xorbox_inverts_the_outline_and_a_second_draw_restores_every_pixel)
{
    entergraphics();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vga()[y * 320 + x] = pic(x, y);
    struct {
        int x, y, x1, y1;
    } boxes[] = {{10, 20, 14, 24}, {0, 0, 319, 199}, {5, 5, 5, 5}, {30, 40, 39, 40}, {50, 60, 50, 70},
                 {315, 195, 330, 210}, {100, 100, 101, 101}};
    for (auto& b : boxes) {
        xorbox(b.x, b.y, b.x1, b.y1);
        auto want = outline(b.x, b.y, b.x1, b.y1);
        EXPECT_EQ(changed(), want) << b.x << "," << b.y << "-" << b.x1 << "," << b.y1;
        for (auto [x, y] : want)
            EXPECT_EQ(vga()[y * 320 + x], 255 - pic(x, y));
        xorbox(b.x, b.y, b.x1, b.y1);
        EXPECT_TRUE(changed().empty());
    }
    EXPECT_TRUE(outline(5, 5, 5, 5).empty());  // a 1 by 1 box shows nothing
    closegraph();
}

TEST_F(picking, a_pick_shows_the_picture_with_a_box_under_the_pointer_and_stores_the_press)
{
    enter();
    fe.pixel(100, 48);  // the text mode moves the pointer in cells of 8
    fe.key(key_typed('A'));
    idle().then([&] {
        ASSERT_TRUE(graph_active());
        EXPECT_EQ(changed(), outline(100, 48, 104, 52));  // the 5 by 5 cell box
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(vgadac[i], palbyte(i) / 4) << i;
        EXPECT_EQ(pon, 0);  // the box is the cursor
    });
    fe.pixel(7, 9);
    idle().then([&] { EXPECT_EQ(changed(), outline(7, 9, 11, 13)); });
    fe.pixel(317, 198);
    idle().then([&] { EXPECT_EQ(changed(), outline(317, 198, 321, 202)); });  // past the edges
    fe.click();
    idle().then([&] {
        EXPECT_FALSE(graph_active());
        EXPECT_EQ(celltext(13, 4, 4), "A[X]");
    });
    // Another character, at a place the box never showed.
    fe.key(key_typed('~')).pixel(3, 4).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'A' - 32), 317);
    EXPECT_EQ(crd_y(t.crds, 'A' - 32), 198);
    EXPECT_EQ(crd_x(t.crds, '~' - 32), 3);
    EXPECT_EQ(crd_y(t.crds, '~' - 32), 4);
    EXPECT_EQ(fe.graphics_begins, 2);
    EXPECT_EQ(fe.graphics_ends, 2);
    EXPECT_EQ(Gd, installuserdriver("SVGA256", DetectVGA256));  // the driver the library chose
    EXPECT_EQ(Gm, 0);
}

TEST_F(picking, a_character_picked_after_alt_y_is_stored_with_x_plus_320)
{
    writefile("SECOND.PCX", pcxfilebytes());
    enter();
    fe.key(key_typed('a')).pixel(10, 20).click();  // before any Alt-X or Alt-Y
    fe.key(key_altletter('y'));
    typed("SECOND");
    fe.key(key_typed('b')).pixel(10, 21).click();
    idle().then([&] { EXPECT_EQ(celltext(23, 5, 4), "b[Y]"); });
    fe.key(key_altletter('x'));
    typed("FONT");
    fe.key(key_typed('c')).pixel(10, 22).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'a' - 32), 10);
    EXPECT_EQ(crd_x(t.crds, 'b' - 32), 330);
    EXPECT_EQ(crd_y(t.crds, 'b' - 32), 21);
    EXPECT_EQ(crd_x(t.crds, 'c' - 32), 10);
}

TEST_F(picking, a_press_made_before_the_command_ends_picking_at_once)
{
    enter();
    fe.pixel(40, 16).click();  // on the text screen: cell 40, 2
    fe.key(key_typed('B'));
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'B' - 32), 40);
    EXPECT_EQ(crd_y(t.crds, 'B' - 32), 16);
    EXPECT_EQ(fe.graphics_begins, 1);
}

TEST_F(picking, esc_ends_picking_without_storing_and_other_keys_wait_for_the_command_loop)
{
    enter();
    fe.key(key_typed('C'));
    idle().then([&] { EXPECT_TRUE(graph_active()); });
    fe.key(key_esc);
    idle().then([&] {
        EXPECT_FALSE(graph_active());
        EXPECT_EQ(celltext(13, 6, 4), "C[ ]");
    });
    // Alt-L typed while picking: the pick goes on and Alt-L runs after it.
    fe.key(key_typed('D'));
    fe.key(key_altletter('l'));
    idle().then([&] { EXPECT_TRUE(graph_active()); });
    fe.pixel(60, 70).click();
    idle().then([&] { EXPECT_EQ(celltext(2, 1, 6), "Load :"); });
    typed("NONE");  // fails: "Can't open file!", the table stays as it is
    // A key typed before the Esc: the Esc still ends the pick, and the key
    // then runs in the command loop (here, a pick of its own).
    int ends = 0;
    fe.key(key_typed('E'));
    idle().then([&] {
        EXPECT_TRUE(graph_active());
        ends = fe.graphics_ends;
    });
    fe.keys("q").key(key_esc);
    idle().then([&] {
        EXPECT_TRUE(graph_active());
        EXPECT_EQ(fe.graphics_ends, ends + 1);  // E ended, q picking now
        EXPECT_TRUE(pc.keys.empty());
    });
    fe.pixel(80, 90).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'C' - 32), crdunset);
    EXPECT_EQ(crd_x(t.crds, 'D' - 32), 60);
    EXPECT_EQ(crd_y(t.crds, 'D' - 32), 70);
    EXPECT_EQ(crd_x(t.crds, 'E' - 32), crdunset);
    EXPECT_EQ(crd_x(t.crds, 'q' - 32), 80);
    EXPECT_EQ(crd_y(t.crds, 'q' - 32), 90);
}

TEST_F(picking, size_selection_by_a_drag)
{
    enter();
    fe.key(key_altletter('z'));
    idle().then([&] {
        EXPECT_TRUE(graph_active());
        EXPECT_TRUE(changed().empty());  // nothing drawn yet
        EXPECT_EQ(mouse.hotx, 8);        // the cross-hair
        EXPECT_EQ(mouse.hoty, 7);
        EXPECT_TRUE(mouse_shown());
    });
    fe.pixel(10, 20).press();
    idle().then([&] {
        EXPECT_EQ(mouse.minx, 20);   // right of and below the first corner,
        EXPECT_EQ(mouse.maxx, 528);  // at most 255 pixels on
        EXPECT_EQ(mouse.miny, 20);
        EXPECT_EQ(mouse.maxy, 199);
    });
    fe.pixel(25, 30);
    idle().then([&] { EXPECT_EQ(changed(), outline(10, 20, 25, 30)); });
    fe.pixel(5, 5);  // held at the first corner by the confinement: a 1 by 1 box
    idle().then([&] { EXPECT_TRUE(changed().empty()); });
    fe.pixel(30, 50);
    idle().then([&] { EXPECT_EQ(changed(), outline(10, 20, 30, 50)); });
    fe.release();
    idle().then([&] {
        EXPECT_FALSE(graph_active());
        EXPECT_EQ(rowtext(23).substr(0, 22), "Character Size 21 X 31");
        EXPECT_EQ(mouse.minx, 0);  // the whole screen again
        EXPECT_EQ(mouse.maxx, 638);
        EXPECT_EQ(mouse.miny, 0);
        EXPECT_EQ(mouse.maxy, 199);
        EXPECT_EQ(mouse.hotx, 2);  // the arrow
        EXPECT_EQ(mouse.hoty, 0);
        EXPECT_EQ(pon, 1);
    });
    // The new size is the cell box of the next pick.
    fe.pixel(100, 96).key(key_typed('E'));
    idle().then([&] { EXPECT_EQ(changed(), outline(100, 96, 120, 126)); });
    fe.click();
    crdfile t = run();
    EXPECT_EQ(t.charx, 21);
    EXPECT_EQ(t.chary, 31);
    EXPECT_EQ(crd_x(t.crds, 'E' - 32), 100);
}

TEST_F(picking, size_selection_never_wraps_and_keeps_the_size_on_esc)
{
    struct {
        const char* what;
        std::function<void()> script;
        int charx, chary;
    } cases[] = {
        {"whole screen", [&] { fe.pixel(0, 0).press(); idle(); fe.pixel(319, 199); idle().release(); }, 255, 200},
        {"near the edge", [&] { fe.pixel(300, 190).press(); idle(); fe.pixel(319, 199); idle().release(); }, 20, 10},
        {"a click", [&] { fe.pixel(50, 50).click(); }, 1, 1},
        {"esc first", [&] { fe.keys("q").key(key_esc); }, 5, 5},
        {"esc in the drag", [&] {
             fe.pixel(10, 10).press();
             idle();
             fe.pixel(40, 40);
             idle().keys("q").key(key_esc).release();
         }, 5, 5},
    };
    for (auto& c : cases) {
        memfront_start(fe);
        int begins = fe.graphics_begins;
        enter();
        fe.key(key_altletter('z'));
        idle();
        c.script();
        idle().then([&] {
            EXPECT_FALSE(graph_active()) << c.what;
            EXPECT_EQ(mouse.maxx, 639 - (std::string(c.what) != "esc first")) << c.what;
            EXPECT_TRUE(pc.keys.empty()) << c.what;  // the "q" was dropped
        });
        crdfile t = run();
        EXPECT_EQ(t.charx, c.charx) << c.what;
        EXPECT_EQ(t.chary, c.chary) << c.what;
        EXPECT_EQ(fe.graphics_begins - begins, 1) << c.what;
    }
}

TEST_F(picking, a_press_made_before_size_selection_starts_the_drag_there)
{
    enter();
    fe.pixel(40, 16).click();
    fe.key(key_altletter('z'));
    idle();
    crdfile t = run();
    EXPECT_EQ(t.charx, 1);
    EXPECT_EQ(t.chary, 1);
}

TEST_F(picking, without_a_mouse_or_a_display_the_commands_say_so_and_change_nothing)
{
    struct {
        bool mouse, display;
        const char* message;
    } cases[] = {{false, true, "Mouse not found."}, {true, false, "Graphics mode is not available."}};
    for (auto& c : cases) {
        memfront_start(fe, false, c.mouse);
        fe.display = c.display;
        enter();
        for (uint16_t k : {key_typed('A'), key_altletter('z')}) {
            fe.key(k).pixel(10, 10).click();
            idle().then([&] {
                EXPECT_EQ(rowtext(0).substr(0, std::strlen(c.message) + 1), std::string(c.message) + " ");
                EXPECT_EQ(cellattr(0, 0), 0x0F);
                EXPECT_FALSE(graph_active());
            });
            fe.keys("x");  // the key the message waits for
            fe.then([&, k] {
                EXPECT_EQ(rowtext(0), std::string(80, ' '));
                EXPECT_EQ(celltext(13, 4, 4), "A[ ]");
                EXPECT_EQ(Gd, 0);  // detect again next time
                EXPECT_EQ(pon, k == key_altletter('z'));  // the size selection ends with the pointer shown
            });
        }
        crdfile t = run();
        crdfile fresh;
        crd_fresh(fresh);
        EXPECT_EQ(std::memcmp(&t, &fresh, sizeof t), 0);
        EXPECT_EQ(fe.graphics_ends, 0);
    }
    // The display back: the next command detects the driver and runs.
    memfront_start(fe);
    fe.display = false;
    enter();
    fe.key(key_typed('A')).keys("x");
    fe.then([&] { fe.display = true; });
    fe.key(key_typed('A')).pixel(8, 9).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'A' - 32), 8);
}

TEST_F(picking, a_font_picture_gone_since_the_prompt_shows_file_not_found_in_graphics_mode)
{
    enter();
    fe.then([&] { std::filesystem::remove("FONT.PCX"); });
    fe.key(key_typed('A'));
    idle().then([&] {
        ASSERT_TRUE(graph_active());
        int lit = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 15 * 8; ++x)
                lit += vga()[y * 320 + x] == 15;
        EXPECT_GT(lit, 100);  // the message in colour 15
        for (int y = 10; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(vga()[y * 320 + x], 0);
    });
    fe.keys("k");  // the key the message waits for
    fe.pixel(2, 150).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'A' - 32), 2);
    EXPECT_EQ(crd_x(t.crds, 'k' - 32), crdunset);  // taken by the message, not a command
}

TEST_F(picking, read_palette_divides_by_4_and_takes_the_last_768_bytes)
{
    entergraphics();
    std::vector<uint8_t> f(1000, 9);
    for (int i = 0; i < 768; ++i)
        f[232 + i] = (uint8_t)i;
    f[232 + 3] = 252;  // colour 1: 252, 128, 3
    f[232 + 4] = 128;
    f[232 + 5] = 3;
    f[232 + 767] = 255;
    writefile("P.PCX", f);
    read_palette("p.pcx");
    EXPECT_EQ(vgadac[3], 63);
    EXPECT_EQ(vgadac[4], 32);
    EXPECT_EQ(vgadac[5], 0);
    EXPECT_EQ(vgadac[767], 63);
    EXPECT_EQ(vgadac[100], 25);

    // A short file: its bytes are the palette's last, the rest is 0.
    writefile("S.PCX", std::vector<uint8_t>{40, 80, 120, 200, 4, 8});
    read_palette("S.PCX");
    for (int i = 0; i < 762; ++i)
        ASSERT_EQ(vgadac[i], 0) << i;
    EXPECT_EQ(std::vector<uint8_t>(vgadac + 762, vgadac + 768), (std::vector<uint8_t>{10, 20, 30, 50, 1, 2}));

    writefile("E.PCX", "");
    read_palette("E.PCX");
    EXPECT_EQ(vgadac[765], 0);

    // A missing file: the message, a key, the registers unchanged.
    uint8_t before[768];
    std::memcpy(before, vgadac, 768);
    fe.keys("z");
    read_palette("NONE.PCX");
    EXPECT_TRUE(fe.script.empty());
    EXPECT_EQ(std::memcmp(before, vgadac, 768), 0);
    closegraph();
}

TEST_F(picking, clearinput_blanks_the_top_strip)
{
    entergraphics();
    std::memset(vga(), 7, 64000);
    moveto(50, 60);
    clearinput();
    int h = textheight("H") * 5 / 4;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(vga()[y * 320 + x], y <= h ? 0 : 7) << x << "," << y;
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    closegraph();
}

// A font picture written by a real PCX encoder (Pillow): the picture and its
// palette on the screen as that encoder's own reader sees them.
TEST_F(picking, a_font_picture_from_a_real_encoder)
{
    const char* script =
        "from PIL import Image\n"
        "im = Image.new('P', (320, 200))\n"
        "im.putpalette([(i * 7 + 3) % 256 for i in range(768)])\n"
        "im.putdata([(x * 3 + (y // 2) * 13) % 256 for y in range(200) for x in range(320)])\n"
        "im.save('REAL.PCX')\n"
        "back = Image.open('REAL.PCX')\n"
        "open('REAL.RAW', 'wb').write(bytes(back.getdata()))\n"
        "open('REAL.PAL', 'wb').write(bytes(back.getpalette()[:768]))\n";
    writefile("mk.py", std::string(script));
    std::string cmd = std::string(QZ_PYTHON3) + " mk.py 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "Python with Pillow (python3-pil) is not installed";
    auto raw = readfile("REAL.RAW"), pal = readfile("REAL.PAL");
    ASSERT_EQ(raw.size(), 64000u);
    ASSERT_EQ(pal.size(), 768u);

    typed("real");
    fe.pixel(0, 0).key(key_typed('Q'));
    idle().then([&] {
        ASSERT_TRUE(graph_active());
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(vgadac[i], pal[i] / 4) << i;
        // The picture, but for the 5 by 5 box at the pointer.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool edge = (x <= 4 && (y == 0 || y == 4)) || (y <= 4 && (x == 0 || x == 4));
                ASSERT_EQ(vga()[y * 320 + x], edge ? 255 - raw[y * 320 + x] : raw[y * 320 + x]) << x << "," << y;
            }
    });
    fe.pixel(200, 100).click();
    crdfile t = run();
    EXPECT_EQ(crd_x(t.crds, 'Q' - 32), 200);
    EXPECT_EQ(crd_y(t.crds, 'Q' - 32), 100);
}

// From the main menu: key 1, the font picture, a pick, a save, and back.
TEST_F(picking, key_1_of_the_main_menu_runs_the_editor_end_to_end)
{
    fe.keys("1");
    idle().then([&] { EXPECT_EQ(rowtext(0).substr(0, 27), "Font PCX X : [        ].PCX"); });
    enter();
    fe.key(key_typed('%'));
    idle();
    fe.pixel(12, 34).click();
    saveas("MENU");
    fe.key(key_esc);
    idle().then([&] { EXPECT_EQ(celltext(22, 7, 14), "[1] CRD editor"); });  // the menu again
    fe.key(key_esc);
    dosmain();
    EXPECT_TRUE(fe.script.empty());
    crdfile t;
    ASSERT_TRUE(crd_load("MENU.CRD", t));
    EXPECT_EQ(crd_x(t.crds, '%' - 32), 12);
    EXPECT_EQ(crd_y(t.crds, '%' - 32), 34);
    EXPECT_EQ(t.charx, 5);
}
