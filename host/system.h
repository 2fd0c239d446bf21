// What the program asks of the host system beyond the emulated PC: the files
// installed beside it, other programs to run, a private scratch directory.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The file name installed with the program: in share/qz/ of its prefix, or
// else beside the program (a build tree), both found from where the running
// program lies; empty when there is none.
std::string host_installedfile(const char* name);
// The directories it looks in, in that order, each ending in "/".
std::vector<std::string> host_installeddirs();

// The program of that name on PATH; empty when there is none.
std::string host_which(const char* program);

// Run argv (argv[0] a path), wait for it and give its exit status, 128 + the
// signal that ended it, or -1 with the reason in why when it can't start.
// A signal that would end us while it runs is passed on to it; we wait for
// it to end (killed when it hasn't 5 s later), then the signal is raised
// again with the action that was there before, or, with endsig, handed to the
// caller to raise once it has cleaned up (0 when none came).
int host_run(const std::vector<std::string>& argv, std::string& why, int* endsig = nullptr);

// End the program by sig after its clean-up, the way the signal would have
// (through the handlers of the program's that are installed).
void host_endby(int sig);

// A fresh directory of the user's own for one run's files (empty on failure),
// and its removal with everything in it (links are removed, not followed).
std::string host_tempdir();
void host_removetree(const std::string& dir);

// A symbolic link at link to the current directory.
bool host_linkcwd(const std::string& link);

// A child process that runs body on a copy of the program as it stands, with
// a connection both ways (fd, the child's end of it), and ends with body's
// status, without the program's exit handlers or signal handlers: a fault in
// it ends only it, and Ctrl-C is left to the parent. false with the reason
// when it can't start.
struct hostchild {
    int pid = -1;
    int fd = -1;  // the parent's end of the connection
};
// cleanup, when given, runs in the child when a signal ends it (it must be
// async-signal-safe: the removal of its pending new files).
bool host_fork(hostchild& child, const std::function<int(int fd)>& body, std::string& why,
               void (*cleanup)() = nullptr);
// Up to n bytes from fd, waiting at most timeout_ms (host_forever for ever):
// how many, 0 at the end (the other end closed), -1 when none came in time.
long host_receive(int fd, void* buf, size_t n, int timeout_ms);
// All n bytes to fd; false when the other end is gone.
bool host_send(int fd, const void* buf, size_t n);
// Wait for the child to end (killed first when kill is set): its exit
// status, or 128 + the signal that ended it; the connection closed.
int host_reap(hostchild& child, bool kill);
// Whether the stream goes to a terminal.
bool host_isterminal(FILE* f);
