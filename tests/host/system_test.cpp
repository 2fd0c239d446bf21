#include "host/system.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

namespace {

struct runcase {
    const char* script;  // run by /bin/sh, whose parent is this test
    int status, endsig;
    double atleast_s, under_s;
};

// The exit status and the signal handed back, how long the run took.
void runs(const runcase& c)
{
    std::string why;
    int endsig = -1;
    auto t0 = std::chrono::steady_clock::now();
    int status = host_run({"/bin/sh", "-c", c.script}, why, &endsig);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(status, c.status) << c.script << ": " << why;
    EXPECT_EQ(endsig, c.endsig) << c.script;
    EXPECT_GE(took, c.atleast_s) << c.script;
    EXPECT_LT(took, c.under_s) << c.script;
}

}  // namespace

TEST(hostrun, signals_to_us_are_passed_on_and_waited_for)
{
    const runcase cases[] = {
        {"exit 3", 3, 0, 0, 5},
        // The program asks us to end: it gets the signal too, and ends by it.
        {"kill -TERM $PPID; exec sleep 20", 128 + SIGTERM, SIGTERM, 0, 5},
        {"kill -HUP $PPID; exec sleep 20", 128 + SIGHUP, SIGHUP, 0, 5},
        {"kill -s RTMIN $PPID; exec sleep 20", 128 + SIGRTMIN, SIGRTMIN, 0, 5},
        // It takes its time to end: waited for.
        {"trap 'sleep 0.5; exit 7' INT; kill -INT $PPID; while :; do sleep 0.05; done", 7, SIGINT, 0.45, 5},
        // It won't end: killed after the grace time.
        {"trap '' TERM; kill -TERM $PPID; exec sleep 20", 128 + SIGKILL, SIGTERM, 4.5, 15},
    };
    for (const runcase& c : cases)
        runs(c);
    // Our own actions are back as they were.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(hostrun, without_endsig_the_signal_ends_us_after_the_program)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string why;
            host_run({"/bin/sh", "-c", "kill -TERM $PPID; exec sleep 20"}, why);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(hostrun, ignored_signals_stay_ignored_also_in_the_program)
{
    struct sigaction ign {}, old{};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ign, &old);
    std::string why;
    int endsig = -1;
    int status = host_run({"/bin/sh", "-c", "kill -HUP $PPID; kill -HUP $$; exit 4"}, why, &endsig);
    sigaction(SIGHUP, &old, nullptr);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(endsig, 0);
}

TEST(hostrun, a_program_that_cant_start)
{
    std::string why;
    EXPECT_EQ(host_run({"/nonexistent/program"}, why), 127);
    EXPECT_EQ(host_run({}, why), -1);
    EXPECT_EQ(why, "nothing to run");
}
