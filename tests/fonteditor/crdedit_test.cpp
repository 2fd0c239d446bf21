// The coordinate editor's text-mode side: the entry prompt, the font picture
// commands, the copy questions, the file commands and the keys it ignores.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "fonteditor/crdedit.h"
#include "fonteditor/crdtable.h"
#include "graphics/mouse.h"
#include "host/pc/dos.h"
#include "host/pc/mousedrv.h"
#include "tests/fixture.h"

namespace {

struct crdeditor : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        writefile("FONT.PCX", std::string(1000, '\0'));
        writefile("other.pcx", std::string(1000, '\0'));
    }
    // Type a name and Enter.
    void typed(const std::string& name) { fe.keys(name).key(key_enter); }
    void enter() { typed("FONT"); }
    std::string screen() { return std::string(reinterpret_cast<char*>(activetext()), 4000); }
    // The table as a file, by the editor's own Alt-S.
    void saveas(const std::string& name) { fe.key(key_altletter('s')); typed(name); }

    static std::vector<uint8_t> crdbytes(const crdfile& t)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&t);
        return std::vector<uint8_t>(p, p + sizeof t);
    }
    static crdfile fresh()
    {
        crdfile t;
        crd_fresh(t);
        return t;
    }
};

}  // namespace

TEST_F(crdeditor, entry_prompt_then_table_then_esc_back_to_the_menu)
{
    scrnprint("menu", 30, 10, 0x78);
    fe.then([&] {
        EXPECT_EQ(rowtext(0).substr(0, 28), "Font PCX X : [        ].PCX ");
        EXPECT_EQ(cellattr(0, 0), 0x0F);
        EXPECT_EQ(celltext(30, 10, 4), "    ");  // cleared first
        EXPECT_EQ(wherex(), 15);
        EXPECT_EQ(wherey(), 1);
    });
    typed("font");  // folded to capitals
    fe.then([&] {
        EXPECT_EQ(std::string(pcxfile), "FONT.PCX");
        EXPECT_EQ(celltext(0, 0, 28), std::string(28, ' '));  // cleared before the table
        EXPECT_EQ(celltext(3, 4, 4), "![ ]");
        EXPECT_EQ(rowtext(23).substr(0, 20), "Character Size 5 X 5");
        EXPECT_EQ(pon, 1);  // the pointer shows over the table
    });
    fe.key(key_esc);
    crdedit();
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(rowtext(y), std::string(80, ' ')) << y;
    EXPECT_EQ(whichfont, 0);
    EXPECT_EQ(Gd, 0);
}

TEST_F(crdeditor, esc_empty_or_missing_name_at_entry_returns_to_the_menu)
{
    struct {
        std::vector<uint16_t> keys;
        bool message;
    } cases[] = {
        {{key_esc}, false},
        {{key_enter}, false},
        {{key_typed('A'), key_esc}, false},  // Esc empties the field
        {{key_typed('N'), key_typed('O'), key_enter}, true},
    };
    for (auto& c : cases) {
        for (uint16_t k : c.keys)
            fe.key(k);
        if (c.message) {
            fe.then([&] {
                EXPECT_EQ(rowtext(0).substr(0, 15), "File not found.");
                EXPECT_EQ(cellattr(0, 0), 0x0F);
            });
            fe.key(key_f1);  // any key, a key without a character too
        }
        crdedit();
        EXPECT_TRUE(fe.script.empty());
        EXPECT_EQ(rowtext(0), std::string(80, ' '));
        EXPECT_EQ(rowtext(24), std::string(80, ' '));  // no table was drawn
        EXPECT_TRUE(pc.keys.empty());
    }
}

TEST_F(crdeditor, choosing_font_pictures_x_and_y)
{
    enter();
    // Alt-Y with a good name: the name replaces the current one, picture Y.
    fe.key(key_altletter('y'));
    fe.then([&] { EXPECT_EQ(rowtext(0).substr(0, 27), "Font PCX Y : [        ].PCX"); });
    typed("other");
    fe.then([&] {
        EXPECT_EQ(std::string(pcxfile), "OTHER.PCX");
        EXPECT_EQ(whichfont, 1);
        EXPECT_EQ(rowtext(0).substr(0, 27), "Font PCX Y : [OTHER   ].PCX");  // the prompt stays above
        EXPECT_EQ(celltext(3, 4, 4), "![ ]");
    });
    // An empty name keeps both the picture and whichfont.
    fe.key(key_altletter('x'));
    fe.key(key_enter);
    fe.then([&] {
        EXPECT_EQ(std::string(pcxfile), "OTHER.PCX");
        EXPECT_EQ(whichfont, 1);
        EXPECT_EQ(rowtext(0).substr(0, 27), "Font PCX X : [        ].PCX");
        EXPECT_EQ(celltext(3, 4, 4), "![ ]");
    });
    // A missing file: the message, a key, the table; nothing changes.
    fe.key(key_altletter('x'));
    typed("NONE");
    fe.then([&] { EXPECT_EQ(rowtext(0).substr(0, 15), "File not found."); });
    fe.keys("q");  // the key that the message waits for, not a command
    fe.then([&] {
        EXPECT_EQ(std::string(pcxfile), "OTHER.PCX");
        EXPECT_EQ(whichfont, 1);
        EXPECT_EQ(celltext(3, 4, 4), "![ ]");
        EXPECT_EQ(rowtext(0).substr(0, 15), "File not found.");
    });
    // Alt-X with a good name: back to picture X.
    fe.key(key_altletter('x'));
    typed("FONT");
    fe.then([&] {
        EXPECT_EQ(std::string(pcxfile), "FONT.PCX");
        EXPECT_EQ(whichfont, 0);
    });
    fe.key(key_esc);
    crdedit();
    EXPECT_TRUE(fe.script.empty());
    EXPECT_EQ(mouse.calls[3] + mouse.calls[5], 0u);  // no graphics command ran
}

TEST_F(crdeditor, keys_without_a_command_do_nothing)
{
    enter();
    std::string before;
    fe.then([&] { before = screen(); });
    for (uint16_t k : std::initializer_list<uint16_t>{key_enter, key_tab, key_backspace, key_f1, key_f9, key_f12, key_up, key_down, key_left,
                       key_right, key_home, key_del, (uint16_t)0x0E7F, (uint16_t)0x00C8, (uint16_t)0x00FF,
                       (uint16_t)0x0001, key_altletter('q'), (uint16_t)0x00E0})
        fe.key(k).then([&, k] { EXPECT_EQ(screen(), before) << std::hex << k; });
    saveas("KEYS");
    fe.key(key_esc);
    crdedit();
    EXPECT_EQ(readfile("KEYS.CRD"), crdbytes(fresh()));
    EXPECT_EQ(fe.graphics_begins, 0);
}

TEST_F(crdeditor, save_shows_the_file_list_and_prompt_and_writes_288_bytes)
{
    writefile("abc.crd", std::string(288, '\0'));
    enter();
    fe.key(key_altletter('s'));
    fe.then([&] {
        EXPECT_EQ(cellch(0, 0), 0xC9);           // the file list's window
        EXPECT_EQ(celltext(1, 3, 7), "abc.crd");
        EXPECT_EQ(celltext(2, 1, 21), "Save : [        ].CRD");
        EXPECT_EQ(cellattr(2, 1), 0x78);
        EXPECT_EQ(cellch(79, 0), 0xB0);          // the shade right of the window
        EXPECT_EQ(wherex(), 11);
        EXPECT_EQ(wherey(), 2);
    });
    typed("new");
    fe.then([&] {
        EXPECT_EQ(celltext(3, 4, 4), "![ ]");   // cleared, table drawn
        EXPECT_EQ(rowtext(1), std::string(80, ' '));
    });
    fe.key(key_esc);
    crdedit();
    EXPECT_EQ(readfile("NEW.CRD"), crdbytes(fresh()));
}

TEST_F(crdeditor, a_save_that_fails_says_why_and_keeps_the_old_file_and_the_screen)
{
    std::filesystem::create_directory("BAD.CRD");
    writefile("KEEP.CRD", std::vector<uint8_t>{1, 2, 3});
    enter();
    const char* cantopen = "Can't open file!";
    struct failcase {
        const char* name;
        const char* message;
        bool full;  // the disk fills while the file is written
    };
    // A directory; the empty name gives ".CRD"; names DOS can't hold.
    const failcase cases[] = {{"BAD", cantopen, false}, {"", cantopen, false},    {"A.B", cantopen, false},
                              {"A*", cantopen, false},  {" AB", cantopen, false}, {"A<B", cantopen, false},
                              {"KEEP", "Can't write file!", true}};
    for (const failcase& c : cases) {
        if (c.full)
            fe.then([] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = {100, RLIM_INFINITY};
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            });
        saveas(c.name);
        fe.then([&] {
            if (c.full) {
                rlimit all = {RLIM_INFINITY, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &all);
                std::signal(SIGXFSZ, SIG_DFL);
            }
            EXPECT_EQ(rowtext(0).substr(0, std::strlen(c.message)), c.message) << c.name;
            EXPECT_EQ(cellattr(0, 0), 0x0F);
            EXPECT_EQ(celltext(2, 1, 6), "Save :");  // the prompt stays
            EXPECT_EQ(cellch(0, 2), 0xCC);            // and the file list
        });
    }
    fe.key(key_esc);
    crdedit();
    EXPECT_TRUE(std::filesystem::is_directory("BAD.CRD"));
    EXPECT_EQ(readfile("KEEP.CRD"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 4);  // no stray files
}

TEST_F(crdeditor, load_reads_a_file_and_a_two_byte_file_changes_only_the_size)
{
    crdfile full = fresh();
    crd_set(full.crds, 'A' - 32, 10, 20);
    crd_set(full.crds, 'b' - 32, 330, 40);
    full.crds[285] = 0x77;
    ASSERT_EQ(crd_save("FULL.CRD", full), saveresult::ok);
    writefile("SMALL.CRD", std::vector<uint8_t>{9, 14});

    enter();
    fe.key(key_altletter('l'));
    fe.then([&] { EXPECT_EQ(celltext(2, 1, 21), "Load : [        ].CRD"); });
    typed("full");
    fe.then([&] {
        EXPECT_EQ(celltext(13, 4, 4), "A[X]");
        EXPECT_EQ(celltext(23, 5, 4), "b[Y]");
        EXPECT_EQ(std::string(pcxfile), "FONT.PCX");  // loading keeps the font picture
    });
    fe.key(key_altletter('l'));
    typed("SMALL");
    fe.then([&] {
        EXPECT_EQ(rowtext(23).substr(0, 22), "Character Size 9 X 14 ");
        EXPECT_EQ(celltext(13, 4, 4), "A[X]");
    });
    // A missing file: the message, nothing changes.
    fe.key(key_altletter('l'));
    typed("NOFILE");
    fe.then([&] { EXPECT_EQ(rowtext(0).substr(0, 16), "Can't open file!"); });
    saveas("OUT");
    fe.key(key_esc);
    crdedit();
    crdfile expect = full;
    expect.charx = 9;
    expect.chary = 14;
    EXPECT_EQ(readfile("OUT.CRD"), crdbytes(expect));
}

TEST_F(crdeditor, copy_questions_confirm_with_y_or_Y_only)
{
    crdfile start = fresh();
    crd_set(start.crds, 'A' - 32, 1, 2);
    crd_set(start.crds, 'b' - 32, 3, 4);   // B not set: PgDn clears b
    crd_set(start.crds, 'z' - 32, 5, 6);
    crd_set(start.crds, '1' - 32, 7, 8);
    ASSERT_EQ(crd_save("START.CRD", start), saveresult::ok);
    crdfile down = start, up = start;
    crd_uppertolower(down.crds);
    crd_lowertoupper(up.crds);

    struct {
        uint16_t key;  // PgDn or PgUp
        std::vector<uint16_t> answer;
        const crdfile* expect;
    } cases[] = {
        {key_pgdn, {key_typed('y')}, &down},
        {key_pgdn, {key_typed('Y')}, &down},
        {key_pgup, {key_typed('y')}, &up},
        {key_pgup, {key_typed('Y')}, &up},
        {key_pgdn, {key_typed('n')}, &start},
        {key_pgup, {key_enter}, &start},
        {key_pgdn, {key_altletter('y')}, &start},  // a key without a character answers 0
        {key_pgup, {key_down}, &start},
    };
    int n = 0;
    for (auto& c : cases) {
        memfront_start(fe);
        enter();
        fe.key(key_altletter('l'));
        typed("START");
        fe.key(c.key);
        fe.then([&] {
            EXPECT_EQ(rowtext(0).substr(0, 69),
                      c.key == key_pgdn ? "Copy all uppercase character coordinates to all lowercase characters?"
                                       : "Copy all lowercase character coordinates to all uppercase characters?");
            EXPECT_EQ(pon, 0);  // hidden while the question waits
        });
        for (uint16_t k : c.answer)
            fe.key(k);
        fe.then([&] { EXPECT_EQ(rowtext(0), std::string(80, ' ')); });
        std::string out = "OUT" + std::to_string(n++);
        saveas(out);
        fe.key(key_esc);
        crdedit();
        EXPECT_TRUE(fe.script.empty());
        EXPECT_EQ(readfile(out + ".CRD"), crdbytes(*c.expect)) << n;
    }
}
