// F5 in the project editor: the demo project compiled into a temporary intro
// and played on the machine with the real player stub. The project's
// directory is neither written nor changed, a compile that stops shows its
// message as F9 does, and Esc or the intro's end gives back the editor's
// screen as it was.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/pc/lineout.h"
#include "host/pc/vga.h"
#include "project/editor.h"
#include "project/projfile.h"
#include "shell/input.h"
#include "tests/project/editortest.h"

namespace {

namespace fs = std::filesystem;

// What the editor shows and what lies behind it.
struct screenstate {
    textscreen text;
    uint8_t mode;
    int x, y;
    std::vector<uint8_t> dac, vga;
    bool operator==(const screenstate& o) const
    {
        for (int r = 0; r < 25; ++r)
            if (text.ch[r] != o.text.ch[r] || text.at[r] != o.text.at[r])
                return false;
        return mode == o.mode && x == o.x && y == o.y && dac == o.dac && vga == o.vga;
    }
};

screenstate screennow()
{
    return {textscreen::shown(), biosvideomode(), wherex(), wherey(), std::vector<uint8_t>(vgadac, vgadac + 768),
            std::vector<uint8_t>(pc.vga, pc.vga + 64000)};
}

struct preview : editortest {
    std::string scratch, oldtmp;
    bool hadtmp = false;

    void SetUp() override
    {
        editortest::SetUp();
        if (!fs::exists(QZ_STUB))
            GTEST_SKIP() << "the player stub is not built";
        // The demo's inputs; a stub or an intro left there is not the test's.
        for (auto& e : fs::directory_iterator(QZ_DEMO)) {
            std::string x = e.path().extension().string();
            for (char& c : x)
                c = (char)upcase((unsigned char)c);
            if (x != ".EXE")
                fs::copy_file(e.path(), dir / e.path().filename());
        }
        fs::copy_file(QZ_STUB, dir / "QZ.EXE");
        ASSERT_TRUE(projload("DEMO.QZ"));
        // the temporary intro's directory, apart from the project's
        std::string tmpl = (fs::temp_directory_path() / "qzpreview-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        scratch = mkdtemp_dir(buf.data());
        if (const char* t = std::getenv("TMPDIR")) {
            hadtmp = true;
            oldtmp = t;
        }
        setenv("TMPDIR", scratch.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadtmp)
            setenv("TMPDIR", oldtmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(scratch, ec);
        editortest::TearDown();
    }

    // Every file of the project's directory with its bytes.
    std::map<std::string, std::vector<uint8_t>> files() const
    {
        std::map<std::string, std::vector<uint8_t>> m;
        for (auto& e : fs::directory_iterator(dir))
            m[e.path().filename().string()] = readfile(e.path().string());
        return m;
    }
    bool scratchempty() const { return fs::is_empty(scratch); }
    // The screen and the directory as the editor has them, when it next waits.
    void snapshot(screenstate& screen, std::map<std::string, std::vector<uint8_t>>& listing)
    {
        fe.then([&] {
            screen = screennow();
            listing = files();
        });
    }

    // Plays for about ms of the PC's time.
    void playfor(int ms)
    {
        for (int t = 0; t < ms; t += 100)
            fe.wait(100);
    }
};

TEST_F(preview, esc_returns_to_the_screen_as_it_was_and_the_directory_is_untouched)
{
    // The host's clock seconds ahead of the machine's, as a terminal's is:
    // the line out, counted in the machine's time, falls silent at the end
    // rather than fill the host's seconds with samples.
    fe.clock = 3'000'000;
    screenstate before;
    std::map<std::string, std::vector<uint8_t>> was;
    snapshot(before, was);
    fe.key(key_f5);
    playfor(3000);
    fe.then([&] {
        // the intro in graphics mode, its picture coming
        EXPECT_EQ(biosvideomode(), mode_vga256);
        EXPECT_FALSE(screennow() == before);
        EXPECT_FALSE(scratchempty());  // the temporary intro, outside the project
    });
    fe.key(key_esc).then([&] {
        EXPECT_TRUE(screennow() == before) << "the screen after Esc";
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
        EXPECT_EQ(lineout.emitted, 0u);
        EXPECT_TRUE(lineout.samples.empty());
    });
    fe.key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
    EXPECT_EQ(fe.graphics_begins, 1);
    EXPECT_EQ(fe.graphics_ends, 1);
}

TEST_F(preview, the_intros_end_returns_to_the_screen_as_it_was)
{
    // A key ends the intro: its fade-outs, its ANSI screen, its exit; then
    // the editor as before.
    screenstate before;
    std::map<std::string, std::vector<uint8_t>> was;
    snapshot(before, was);
    fe.key(key_f5);
    playfor(2000);
    fe.key(key_typed(' '));
    int waits = 0;
    std::function<void()> untilback = [&] {
        if (screennow() == before) {
            EXPECT_EQ(files(), was);
            EXPECT_TRUE(scratchempty());
            fe.key(key_esc);
        } else if (++waits < 3000)
            fe.wait(50).then(untilback);
        else
            ADD_FAILURE() << "the editor's screen did not come back";
    };
    fe.then(untilback);
    makeintro();
    EXPECT_GT(waits, 10);  // it played on after the key, until its end
}

TEST_F(preview, a_compile_that_stops_shows_its_message_as_f9_does)
{
    std::memcpy(qz.text, "NOPE\0\0\0", 8);  // a text file that is not there
    screenstate before;
    std::map<std::string, std::vector<uint8_t>> was;
    snapshot(before, was);
    fe.key(key_f5).then([&] {
        EXPECT_EQ(celltext(0, 0, 16), "Can't open file!");
        screenstate now = screennow();
        for (int r = 1; r < 25; ++r)
            EXPECT_EQ(now.text.ch[r], before.text.ch[r]) << "row " << r;
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
        EXPECT_EQ(fe.graphics_begins, 0);
    });
    // F9 stops with the same message at the same place
    fe.key(key_f9).keys("demo\r").then([] { EXPECT_EQ(celltext(0, 0, 16), "Can't open file!"); });
    fe.key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
}

TEST_F(preview, without_a_display_it_says_so_and_changes_nothing)
{
    fe.display = false;
    std::map<std::string, std::vector<uint8_t>> was;
    fe.then([&] { was = files(); });
    fe.key(key_f5).then([&] {
        EXPECT_EQ(celltext(0, 0, 31), "Graphics mode is not available.");
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
    });
    fe.key(key_esc);
    makeintro();
    EXPECT_TRUE(fe.script.empty());
}

// The play runs in a child process: whatever happens to it, the editor
// goes on with its work, shows what became of the play and removes the
// temporary intro. Here the child is killed by a fault in mid-play.
TEST_F(preview, a_play_that_dies_leaves_the_editor_as_it_was)
{
    screenstate before;
    std::map<std::string, std::vector<uint8_t>> was;
    snapshot(before, was);
    fe.key(key_f5);
    playfor(500);
    fe.then([&] {
        std::ifstream kids("/proc/self/task/" + std::to_string(getpid()) + "/children");
        int pid = 0;
        ASSERT_TRUE(kids >> pid) << "no child process plays the intro";
        kill(pid, SIGSEGV);
    });
    playfor(500);
    fe.then([&] {
        EXPECT_EQ(celltext(0, 0, 40), "The play ended unexpectedly (signal 11).");
        screenstate now = screennow();
        for (int r = 1; r < 25; ++r)
            EXPECT_EQ(now.text.ch[r], before.text.ch[r]) << "row " << r;
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
    });
    fe.key(key_esc);
    makeintro();
}

// A play killed while its intro has a new file open leaves no temporary
// file of it in the project's directory.
TEST_F(preview, a_play_that_dies_leaves_no_new_file_behind)
{
    fs::remove(dir / "QZ.EXE");
    std::vector<uint8_t> stub = dosprogram(64, 0);
    // push cs, pop ds; create X.TXT (at 0Eh); jmp $
    const uint8_t code[] = {0x0E, 0x1F, 0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x0E, 0x00, 0xCD, 0x21, 0xEB, 0xFE, 0x90,
                            'X',  '.',  'T',  'X',  'T',  0};
    std::copy(code, code + sizeof code, stub.begin() + 32);
    writefile((dir / "QZ.EXE").string(), std::string(stub.begin(), stub.end()));
    std::map<std::string, std::vector<uint8_t>> was;
    fe.then([&] { was = files(); });
    fe.key(key_f5);
    playfor(300);
    fe.then([&] {
        bool temp = false;
        for (auto& e : fs::directory_iterator(dir))
            temp = temp || e.path().filename().string().rfind(".qznew-", 0) == 0;
        EXPECT_TRUE(temp) << "the intro's new file is not there to be left";
        std::ifstream kids("/proc/self/task/" + std::to_string(getpid()) + "/children");
        int pid = 0;
        ASSERT_TRUE(kids >> pid);
        kill(pid, SIGTERM);
    });
    playfor(300);
    fe.then([&] {
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
    });
    fe.key(key_esc);
    makeintro();
}

// A player that the machine stops (here AAM 0, a divide error) leaves its
// message; the editor and its project are as they were.
TEST_F(preview, a_damaged_player_leaves_its_message)
{
    fs::remove(dir / "QZ.EXE");
    std::vector<uint8_t> stub = dosprogram(64, 0);
    stub[32] = 0xD4;
    stub[33] = 0x00;
    writefile((dir / "QZ.EXE").string(), std::string(stub.begin(), stub.end()));
    std::map<std::string, std::vector<uint8_t>> was;
    fe.then([&] { was = files(); });
    fe.key(key_f5);
    playfor(300);
    fe.then([&] {
        EXPECT_NE(rowtext(0).find("divide error"), std::string::npos) << rowtext(0);
        EXPECT_EQ(files(), was);
        EXPECT_TRUE(scratchempty());
    });
    fe.key(key_esc);
    makeintro();
}

}  // namespace
