// The web page's frontend of the machine, compiled to WebAssembly with the
// unchanged machine of host/pc and host/pc/x86: the page calls these entry
// points and shows what they hand it. A run yields to the page whenever the
// machine is ahead of the page's clock (emscripten_sleep, Asyncify), so one
// call of qzweb_play lasts the whole intro while the page stays live.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/pc/cp437.h"
#include "host/pc/frontend.h"
#include "host/pc/keyboard.h"
#include "host/pc/lineout.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "host/pc/x86/machine.h"
#include "host/window/window_render.h"

// The page's side (the loader's Module, see export/page.html).
EM_JS(void, qzweb_js_show, (const uint32_t* px, int w, int h), { Module.qzShow(px, w, h); });
EM_JS(void, qzweb_js_sound, (const int16_t* s, int n), { Module.qzSound(s, n); });
// The next key the page took: its modifiers plus one, 0 for none; its DOM
// key name (or the character, as UTF-8) into name.
EM_JS(int, qzweb_js_key, (char* name, int cap), { return Module.qzKey(name, cap); });
EM_JS(int, qzweb_js_stopping, (), { return Module.qzStopping ? 1 : 0; });

namespace {

// A 6-bit DAC component as 8 bits, as the PNG pictures of qz play --shot
// have it: the page's frames are those pictures' pixels.
uint8_t dac255(uint8_t v) { return (uint8_t)((v & 63) * 255 / 63); }

// The page's canvas takes RGBA bytes.
uint32_t rgba(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

std::vector<uint32_t> canvas(640 * 400);

void showframe(const uint8_t* pixels, const uint8_t* dac)
{
    uint32_t pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = 0xFF000000u | (uint32_t)dac255(dac[i * 3 + 2]) << 16 | (uint32_t)dac255(dac[i * 3 + 1]) << 8 |
                 dac255(dac[i * 3]);
    for (int i = 0; i < 64000; ++i)
        canvas[i] = pal[pixels[i]];
    qzweb_js_show(canvas.data(), 320, 200);
}

// DOM key names of the keys without a character.
struct namedkey {
    const char* name;
    pckey key;
};
const namedkey namedkeys[] = {
    {"ArrowUp", pk_up},     {"ArrowDown", pk_down}, {"ArrowLeft", pk_left},    {"ArrowRight", pk_right},
    {"Home", pk_home},      {"End", pk_end},        {"PageUp", pk_pgup},       {"PageDown", pk_pgdn},
    {"Insert", pk_ins},     {"Delete", pk_del},     {"Escape", pk_esc},        {"Enter", pk_enter},
    {"Tab", pk_tab},        {"Backspace", pk_backspace},
};

// A key of the page as the PC's key word; 0 for a key the PC has none for.
uint16_t keyword(const char* name, int mods)
{
    for (auto& k : namedkeys)
        if (std::strcmp(name, k.name) == 0)
            return key_special(k.key, mods);
    if (name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        int n = std::atoi(name + 1);
        if (n >= 1 && n <= 12)
            return key_special((pckey)(pk_f1 + n - 1), mods);
    }
    char32_t u = 0;
    size_t len = std::strlen(name);
    if (len == 0 || utf8_decode(name, len, u) != len || u == utf8_invalid)
        return 0;
    int c = cp437_from_unicode(u);
    return c < 0 ? 0 : key_char((unsigned char)c, mods);
}

struct webfront : frontend {
    bool graphics = false;
    int showncurx = -2, showncury = -2;
    std::vector<uint8_t> shown = std::vector<uint8_t>(64000 + 768);
    winscreen text;
    uint64_t frames = 0;

    void takekeys()
    {
        char name[32];
        for (int m; (m = qzweb_js_key(name, sizeof name)) > 0;)
            if (uint16_t w = keyword(name, m - 1))
                host_pushkey(w);
    }
    void takesound()
    {
        if (lineout.samples.empty())
            return;
        std::vector<int16_t> s = lineout_take();
        qzweb_js_sound(s.data(), (int)s.size());
    }
    bool present() override
    {
        takesound();
        const uint8_t mode = biosvideomode();
        const bool g = mode == mode_vga256 || mode == mode_cga_hires;
        if (g) {
            bool same = graphics && std::memcmp(shown.data(), pc.vga, 64000) == 0 &&
                        std::memcmp(shown.data() + 64000, vgadac, 768) == 0;
            graphics = true;
            if (same)
                return false;
            std::memcpy(shown.data(), pc.vga, 64000);
            std::memcpy(shown.data() + 64000, vgadac, 768);
            showframe(pc.vga, vgadac);
        } else {
            const uint8_t* cells = activetext();
            const int cx = pc.curx - 1, cy = pc.cury - 1;
            bool same = !graphics && cx == showncurx && cy == showncury && std::memcmp(shown.data(), cells, 4000) == 0;
            graphics = false;
            if (same)
                return false;
            std::memcpy(shown.data(), cells, 4000);
            showncurx = cx;
            showncury = cy;
            render_text(text, cells, mode == mode_mono_text, cx, cy);
            for (int i = 0; i < 640 * 400; ++i)
                canvas[i] = rgba(text.px[i]);
            qzweb_js_show(canvas.data(), 640, 400);
        }
        ++frames;
        return true;
    }
    void poll(int timeout_ms) override
    {
        takesound();
        if (timeout_ms < 0) {
            // Until a key comes (or the page ends the run).
            while (pc.keys.empty() && !qzweb_js_stopping()) {
                emscripten_sleep(20);
                takekeys();
            }
            return;
        }
        emscripten_sleep((unsigned)timeout_ms);
        takekeys();
    }
    uint64_t now_us() override { return (uint64_t)(emscripten_get_now() * 1000.0); }
    bool graphics_begin() override { return true; }
    void graphics_end() override {}
} web;

std::vector<uint8_t> dump;
machineresult last;

}  // namespace

extern "C" {

// Play the intro (its DOS name in the current directory) paced by the
// page's clock, with its sound and the page's keys, until it ends or the
// page stops it (Module.qzStopping); the ANSI screen it leaves stays shown.
// The machine's end (machineend).
EMSCRIPTEN_KEEPALIVE int qzweb_play(const char* program)
{
    pc_poweron(false, false);
    host_attach(&web);
    web.graphics = false;
    web.showncurx = web.showncury = -2;
    machineopts m;
    m.program = program;
    m.realtime = true;
    m.done = [] { return qzweb_js_stopping() != 0; };
    last = machine_run(m);
    web.present();
    host_attach(nullptr);
    return last.end;
}

// Run the intro as fast as the machine goes to the player's frame (as
// qz play --shot does: the player's /T switch, its test dump) and show that
// frame; no sound, no keys. The machine's end; machine_finished when the
// frame was shown.
EMSCRIPTEN_KEEPALIVE int qzweb_frame(const char* program, int frame)
{
    if (frame < 1 || frame > 65535) {
        last = machineresult{machine_cantload};
        last.message = "has no frame " + std::to_string(frame) + " (a frame is 1 to 65535)";
        return machine_cantload;
    }
    pc_poweron(false, false);
    host_attach(nullptr);
    dump.clear();
    machineopts m;
    m.program = program;
    m.tail = " /T:" + std::to_string(frame);
    m.captured.push_back("QZDUMP.BIN");
    m.onclose = [](const std::string&, const std::vector<uint8_t>& data) { dump = data; };
    double lastyield = emscripten_get_now();
    m.done = [&lastyield] {
        if (!dump.empty())
            return true;
        // Now and then back to the page, so that it stays live meanwhile.
        if (emscripten_get_now() - lastyield > 100) {
            emscripten_sleep(0);
            lastyield = emscripten_get_now();
        }
        return qzweb_js_stopping() != 0;
    };
    m.limit_ns = 20ull * 60 * 1000000000;
    m.timeout_ms = 60000;  // as a headless qz play gives it
    last = machine_run(m);
    if (dump.size() < 64000 + 768)
        return last.end == machine_finished ? machine_exited : last.end;
    showframe(dump.data(), dump.data() + 64000);
    return machine_finished;
}

// What ended the last run, for the page ("asked for ..."), and its exit code.
EMSCRIPTEN_KEEPALIVE const char* qzweb_message() { return last.message.c_str(); }
EMSCRIPTEN_KEEPALIVE int qzweb_exitcode() { return last.exitcode; }
EMSCRIPTEN_KEEPALIVE int qzweb_frames() { return (int)web.frames; }

}  // extern "C"
