// The same text screen through both frontends: the terminal's output read
// back by libvterm and the window's picture show every attribute in the same
// colours, with the same underline, in the colour modes and in mode 7.
#include <gtest/gtest.h>

#include <string>

#include "host/pc/text.h"
#include "host/terminal/termscreen.h"
#include "host/window/window_render.h"
#include "tests/host/terminal/vtscreen.h"

namespace {

// Every attribute twice: on a full block (its foreground) and on a blank
// (its background, and the underline in the bottom row).
void screen(uint8_t* cells)
{
    for (int i = 0; i < 2000; ++i) {
        int a = i / 2 % 256;
        cells[i * 2] = i % 2 ? ' ' : 0xDB;
        cells[i * 2 + 1] = (uint8_t)a;
    }
}

TEST(textcolours, the_terminal_and_the_window_show_every_attribute_alike)
{
    uint8_t cells[4000];
    screen(cells);
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "mode 7" : "colour");
        termscreen t;
        t.colors = term_24bit;
        std::string out;
        termscreen_frame(t, cells, mono, 0, 24, out);
        vtscreen vt;
        vt.feed(out);
        winscreen w;
        render_text(w, cells, mono, -1, -1);
        auto pixel = [&](int cell, int y) { return w.px[(cell / 80 * 16 + y) * 640 + cell % 80 * 8 + 3]; };
        for (int a = 0; a < 256; ++a) {
            int block = a * 2, blank = a * 2 + 1;
            vtcell fg = vt.cell(block % 80, block / 80), bg = vt.cell(blank % 80, blank / 80);
            ASSERT_TRUE(fg.fg.rgb && bg.bg.rgb);
            EXPECT_EQ(pixel(block, 8), fg.fg.value) << "foreground of attribute " << a;
            EXPECT_EQ(pixel(blank, 8), bg.bg.value) << "background of attribute " << a;
            EXPECT_EQ(pixel(blank, 15), bg.underline ? bg.fg.value : bg.bg.value) << "underline of attribute " << a;
        }
    }
}

}  // namespace
