#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/pc/dos.h"
#include "host/pc/graph.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/pc/vga.h"
#include "tests/fixture.h"

// The message of a fatal stop comes after the frontend has given the terminal
// back (its handler, registered later, runs first), with the exit status.
TEST(hostexit, message_follows_the_frontends_restore)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        std::atexit(host_exitmessage);
        std::atexit([] { std::printf("terminal restored\n"); });
        host_exit(3, "Not enough memory.");
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(out, "terminal restored\nNot enough memory.\n");
}

// Power-on resets every part of the PC, whatever the program left in it.
TEST_F(pcfixture, power_on_resets_every_part)
{
    writefile("A.TXT", "a");
    ffblk ff;
    ASSERT_EQ(findfirst("*.*", &ff, 0), 0);
    putch(7);
    host_pushkey(key_esc);
    pc.getch_pending = 0x3B;
    mouseregs show{mouse_show, 0, 0, 0, nullptr};
    int33(show);
    mouse_feed_button(0, true);
    outportb(0x3C8, 0);
    outportb(0x3C9, 63);
    installuserdriver("SVGA256", [] { return 0; });
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    ASSERT_TRUE(graph_active());
    pc.vga[100] = 5;

    pc_poweron(true, false);
    EXPECT_EQ(pc.bells, 0);
    EXPECT_TRUE(pc.keys.empty());
    EXPECT_EQ(pc.getch_pending, -1);
    EXPECT_EQ(biosvideomode(), mode_mono_text);
    EXPECT_EQ(pc.mono[0], ' ');
    EXPECT_EQ(pc.vga[100], 0);
    ff.ff_index = -1;
    EXPECT_EQ(findnext(&ff), -1);  // no search under way
    EXPECT_FALSE(mouse.installed);
    EXPECT_EQ(mouse.visible, -1);
    EXPECT_EQ(mouse.buttons, 0);
    EXPECT_EQ(mouse.presses[0], 0);
    EXPECT_EQ(vgadac[0], 0);  // the default palette: colour 0 black
    EXPECT_FALSE(graph_active());
    EXPECT_EQ(installuserdriver("OTHER", nullptr), first_user_driver);  // no drivers installed
}

namespace {

// Records the timeouts the program waits with; a key after a given number
// of waits, a screen that changes on every present when asked.
struct waitfront : memfront {
    std::vector<int> timeouts;
    size_t keyafter = 1000;
    bool drawing = false;
    bool present() override { return memfront::present() || drawing; }
    void poll(int timeout_ms) override
    {
        timeouts.push_back(timeout_ms);
        if (timeouts.size() == keyafter)
            host_pushkey(key_esc);
        if (timeouts.size() > 1000)
            throw script_exhausted("too many waits");
    }
};

int forevers(const std::vector<int>& t) { return (int)std::count(t.begin(), t.end(), host_forever); }

}  // namespace

// A loop that polls for a key and finds nothing new goes on polling for a
// few rounds, then waits until input comes; a key, a screen that changes or
// a look at the clock make it poll again.
TEST_F(pcfixture, an_idle_loop_waits_for_input)
{
    struct {
        const char* what;
        bool drawing, clock;
        int timed, forever;  // the waits before the key, timed and until input
    } cases[] = {
        {"nothing new", false, false, host_idlepolls, 1},
        {"a screen that changes", true, false, 20, 0},
        {"a look at the clock", false, true, 20, 0},
    };
    for (const auto& c : cases) {
        waitfront w;
        w.keyafter = (size_t)(c.timed + c.forever);
        w.drawing = c.drawing;
        memfront_start(w);
        while (!kbhit())
            if (c.clock)
                host_us();
        EXPECT_EQ(getch(), 27) << c.what;
        EXPECT_EQ(forevers(w.timeouts), c.forever) << c.what;
        EXPECT_EQ((int)w.timeouts.size() - c.forever, c.timed) << c.what;
        if (c.forever) {
            EXPECT_EQ(w.timeouts.back(), host_forever) << c.what;
        }
        // After the key the loop polls again before it waits for input.
        w.timeouts.clear();
        w.keyafter = 1000;
        try {
            while (!kbhit())
                if (c.clock)
                    host_us();
        } catch (const script_exhausted&) {
        }
        if (!c.drawing && !c.clock) {
            ASSERT_GT(w.timeouts.size(), (size_t)host_idlepolls);
            EXPECT_EQ(w.timeouts[host_idlepolls - 1], host_keypoll_ms) << c.what;
            EXPECT_EQ(w.timeouts[host_idlepolls], host_forever) << c.what;
        } else {
            EXPECT_EQ(forevers(w.timeouts), 0) << c.what;
        }
    }
    pc.fe = nullptr;
}
