// The signals whose default action ends the program: on each of them the
// terminal is given back and the pending new files are removed.
#pragma once
#include <signal.h>

// Sent from outside (or by a limit): another handler of the program's may
// take them and go on.
inline constexpr int stopsignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGPIPE,
                                      SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2};
// Faults: the program can't go on after them, whoever handles them.
inline constexpr int faultsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
