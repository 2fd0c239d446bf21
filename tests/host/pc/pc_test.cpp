#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/pc/pc.h"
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
