/*
 * Finds the installed files and programs, runs a program to its end, and forks children that talk
 * to their parent over a socket. Running a program lends the process's ending signals to it: they
 * are passed on while it runs, then the old handling returns and the signal is raised here or
 * reported to the caller. A forked child goes through host_fork, then host_send and host_receive
 * on its socket, then host_reap, which collects its status and closes the parent's end. Failures
 * come back as return values, not exceptions.
 */
#include "host/system.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/pc/endsignals.h"

#ifndef QZ_DATADIR_FROM_BIN
#define QZ_DATADIR_FROM_BIN "../share/qz"
#endif

namespace fs = std::filesystem;

// The data directory comes first, so it wins in host_installedfile. With the default setting, an
// executable in /usr/bin gives /usr/share/qz/ and then /usr/bin/. An unreadable link gives an
// empty list.
std::vector<std::string> host_installeddirs()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    fs::path bin = exe.parent_path();
    return {(bin / QZ_DATADIR_FROM_BIN).lexically_normal().string() + "/", bin.lexically_normal().string() + "/"};
}

std::string host_installedfile(const char* name)
{
    std::error_code ec;
    for (const std::string& dir : host_installeddirs()) {
        fs::path p = fs::path(dir) / name;
        if (fs::is_regular_file(p, ec))
            return p.lexically_normal().string();
    }
    return "";
}

std::string host_which(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t at = 0;
    // The bound is inclusive so that the last entry ends the loop by itself: with "/a:/b" (size
    // 5), at goes 0, 3, 6.
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (dir.empty())
            continue;  // an empty entry would mean the current directory: never taken
        std::string p = dir + "/" + program;
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return "";
}

namespace {

// The program host_run waits for, and the first signal asking us to end
// meanwhile: plain data for the handler.
volatile sig_atomic_t runchild = 0;
volatile sig_atomic_t runsignal = 0;

// Runs as a signal handler, so it restores errno for the code it interrupts. Only the first signal
// is remembered, but later ones are passed on too.
void passon(int sig)
{
    int e = errno;
    if (!runsignal)
        runsignal = sig;
    if (runchild > 0)
        ::kill((pid_t)runchild, sig);
    errno = e;
}

// How long a program has to end after a signal passed on, before it is killed.
constexpr int passon_grace_ms = 5000;

}  // namespace

// The first argument must be a path, since execv searches no PATH. A failed exec shows only as
// status 127; why is filled in when nothing could be started, along with -1.
int host_run(const std::vector<std::string>& argv, std::string& why, int* endsig)
{
    if (endsig)
        *endsig = 0;
    if (argv.empty()) {
        why = "nothing to run";
        return -1;
    }
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Until the program ends, a signal that would end us goes to it as well
    // (the terminal's Ctrl-C reaches it directly too), and we wait for it.
    // Ignored ones (nohup) stay ignored, also in the program.
    struct sigaction pass{}, old[endsignals_max];
    bool taken[endsignals_max] = {};
    pass.sa_handler = passon;
    sigfillset(&pass.sa_mask);
    sigset_t all, oldmask;
    sigfillset(&all);
    // Blocked until runchild holds the pid: a signal arriving between the handlers' installation
    // and that point would otherwise find no program to go to.
    sigprocmask(SIG_BLOCK, &all, &oldmask);
    runsignal = 0;
    runchild = 0;
    forstopsignals([&](int s) {
        struct sigaction now{};
        if (sigaction(s, nullptr, &now) != 0 || (now.sa_handler == SIG_IGN && !(now.sa_flags & SA_SIGINFO)))
            return;
        taken[s] = sigaction(s, &pass, &old[s]) == 0;
    });
    pid_t pid = ::fork();
    if (pid == 0) {
        // The old actions go back before the mask opens, or a signal arriving before the exec
        // would be swallowed by the child's copy of passon.
        for (int s = 1; s < endsignals_max; ++s)
            if (taken[s])
                sigaction(s, &old[s], nullptr);
        sigprocmask(SIG_SETMASK, &oldmask, nullptr);
        ::execv(args[0], args.data());
        _exit(127);
    }
    // The fork's errno is saved here because the calls before the message is made may change it.
    int status = -1, forkerr = errno;
    runchild = pid > 0 ? pid : 0;
    sigprocmask(SIG_SETMASK, &oldmask, nullptr);
    if (pid < 0)
        why = std::strerror(forkerr);
    else {
        int st = 0;
        int waited_ms = 0;
        for (;;) {
            // Blocks until the program ends or a signal interrupts the wait (the handler is
            // installed without SA_RESTART). Once runsignal is set it polls every 10 ms, so the
            // grace of 5000 ms is 500 rounds.
            pid_t r = ::waitpid(pid, &st, runsignal ? WNOHANG : 0);
            if (r == pid)
                break;
            if (r < 0 && errno != EINTR)
                break;
            if (r == 0) {
                // Passed on: a program that doesn't end in time is killed.
                if (waited_ms >= passon_grace_ms)
                    ::kill(pid, SIGKILL);
                struct timespec ts{0, 10 * 1000000};
                ::nanosleep(&ts, nullptr);
                waited_ms += 10;
            }
        }
        // A program killed by SIGKILL (9) gives 137, as in a shell.
        status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    // Signals arriving while the old actions are put back stay pending, and are then delivered to
    // those actions when the mask opens.
    sigprocmask(SIG_BLOCK, &all, nullptr);
    runchild = 0;
    for (int s = 1; s < endsignals_max; ++s)
        if (taken[s])
            sigaction(s, &old[s], nullptr);
    int sig = runsignal;
    runsignal = 0;
    sigprocmask(SIG_SETMASK, &oldmask, nullptr);
    // With endsig the caller gets the signal instead, can clean up first, and then ends through
    // host_endby.
    if (sig && !endsig)
        ::raise(sig);  // the action that was there before: ends us, its own way
    if (endsig)
        *endsig = sig;
    return status;
}

void host_endby(int sig)
{
    if (sig > 0)
        ::raise(sig);
}

std::string host_tempdir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qz-XXXXXX";
    // mkdtemp writes the name over the X's, so it needs a writable, terminated copy. Failure gives
    // an empty string, which host_removetree ignores.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void host_removetree(const std::string& dir)
{
    std::error_code ec;
    if (!dir.empty())
        fs::remove_all(dir, ec);
}

// Fails if something already exists at link, as symlink replaces nothing.
bool host_linkcwd(const std::string& link)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return !ec && ::symlink(cwd.c_str(), link.c_str()) == 0;
}

namespace {

void (*childcleanup)() = nullptr;

// A signal that ends the child: its clean-up, then the signal's own end.
void childend(int sig)
{
    // The clean-up runs inside a signal handler, so it may only do what is allowed there. The
    // handler's mask blocks further signals, and the one raised below takes effect once the
    // handler returns.
    if (childcleanup)
        childcleanup();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

// The body runs only in the child, which leaves by _exit with its result, or with 1 if it throws:
// it never returns into the caller's code, and neither exit handlers nor stdio flushing run.
bool host_fork(hostchild& child, const std::function<int(int fd)>& body, std::string& why, void (*cleanup)())
{
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        why = std::strerror(errno);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        why = std::strerror(errno);
        ::close(sv[0]);
        ::close(sv[1]);
        return false;
    }
    if (pid == 0) {
        ::close(sv[0]);
        struct sigaction dfl{}, ign{};
        dfl.sa_handler = cleanup ? childend : SIG_DFL;
        sigfillset(&dfl.sa_mask);
        ign.sa_handler = SIG_IGN;
        // Set before the handlers are installed, so childend can't miss it.
        childcleanup = cleanup;
        forstopsignals([&](int sig) { sigaction(sig, &dfl, nullptr); });
        for (int sig : faultsignals)
            sigaction(sig, &dfl, nullptr);
        // Comes after the loops above so that ignoring wins for these signals. With SIGPIPE
        // ignored, writing to a closed socket gives an error instead of ending the child.
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE})
            sigaction(sig, &ign, nullptr);
        int status = 1;
        try {
            status = body(sv[1]);
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(sv[1]);
    child.pid = pid;
    child.fd = sv[0];
    return true;
}

// Returns the bytes read, which may be fewer than n, 0 when the other end has closed or on an
// error, and -1 on a timeout. An interrupted poll starts again with the full timeout.
long host_receive(int fd, void* buf, size_t n, int timeout_ms)
{
    struct pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    if (r <= 0)
        return r < 0 ? 0 : -1;
    ssize_t got;
    while ((got = ::recv(fd, buf, n, 0)) < 0 && errno == EINTR) {
    }
    return got < 0 ? 0 : (long)got;
}

// A stream socket may take only part of the data, so this goes on until all is handed over. False
// may leave a part already sent.
bool host_send(int fd, const void* buf, size_t n)
{
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= (size_t)put;
    }
    return true;
}

// The socket is closed only after the wait, so without kill the child must end by itself and not
// wait for the stream's end.
int host_reap(hostchild& child, bool kill)
{
    if (child.pid <= 0)
        return -1;
    if (kill)
        ::kill(child.pid, SIGKILL);
    int st = 0;
    pid_t r;
    while ((r = ::waitpid(child.pid, &st, 0)) < 0 && errno == EINTR) {
    }
    if (child.fd >= 0)
        ::close(child.fd);
    child = hostchild{};
    return r < 0 ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}
bool host_isterminal(FILE* f) { return isatty(fileno(f)) == 1; }
