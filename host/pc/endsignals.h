// The signals whose default action ends the program: on each of them the
// terminal is given back and the pending new files are removed.
#pragma once
#include <signal.h>

// Sent from outside (or by a limit, a timer, a device): another handler of
// the program's may take them and go on.
inline constexpr int stopsignals[] = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGPIPE, SIGXFSZ,
                                      SIGXCPU, SIGALRM,   SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                                      SIGIO,
#ifdef SIGPWR
                                      SIGPWR,
#endif
#ifdef SIGSTKFLT
                                      SIGSTKFLT,
#endif
};
// Faults: the program can't go on after them, whoever handles them.
inline constexpr int faultsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The signal numbers the handlers' tables hold (SIGRTMAX is 64 on Linux).
inline constexpr int endsignals_max = 65;

// fn(sig) for each signal sent from outside that ends the program: those
// above and the realtime ones, whose numbers the C library sets at run time.
template <class Fn>
void forstopsignals(Fn fn)
{
    for (int s : stopsignals)
        fn(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX && s < endsignals_max; ++s)
        fn(s);
}
