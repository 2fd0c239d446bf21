// The terminal frontend: raw mode and the alternate screen on the terminal
// of standard input and output, the text screen drawn with termscreen, keys
// and mouse reports decoded with termkeys, graphics mode in a window that
// the program's start-up hands in.
#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/pc/dos.h"
#include "host/pc/endsignals.h"
#include "host/pc/mousedrv.h"
#include "host/pc/pc.h"
#include "host/terminal/termkeys.h"
#include "host/terminal/termscreen.h"

namespace {

// Alternate screen, no autowrap (the last column is written without
// scrolling); mouse reports of every motion in the SGR form where the
// terminal may report the mouse; bracketed paste, kitty's unambiguous keys.
const char screenmodes[] = "\x1b[?1049h\x1b[?7l";
const char mousemodes[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
const char keymodes[] = "\x1b[?2004h\x1b[>1u";
// All of it off again. The screen is cleared before the alternate screen is
// left: a terminal without one (GNU screen by default) is left blank, not
// showing the last frame.
const char leavemodes[] =
    "\x1b[<u\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[H\x1b[2J\x1b[?7h"
    "\x1b[?25h\x1b[?1049l";

// What the signal handlers need: plain data only.
struct ttystate {
    int in = 0, out = 1;
    int wake[2] = {-1, -1};           // self-pipe: the handlers write, poll reads
    struct termios saved;
    volatile sig_atomic_t raw = 0;    // raw mode and the modes above are on
    volatile sig_atomic_t open = 0;
    bool mouse = true;                // the terminal reports the mouse
    int errsaved = -1;                // standard error as it was, while it goes to errlog
    int errlog = -1;                  // an unlinked file for it while the terminal is raw
    off_t errshown = 0;               // how much of errlog went to standard error since
};
ttystate tty;

const int wakesignals[] = {SIGWINCH, SIGCONT};
constexpr int nsig = endsignals_max;
struct sigaction oldaction[nsig];
bool installed[nsig];

void writeall(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                struct pollfd pf = {fd, POLLOUT, 0};
                ::poll(&pf, 1, 100);
                continue;
            }
            return;  // the terminal is gone
        }
        p += w;
        n -= (size_t)w;
    }
}

// tcsetattr, again when a signal interrupts it (a stop and fg in between).
int setattr(const struct termios& t)
{
    int r;
    while ((r = tcsetattr(tty.in, TCSAFLUSH, &t)) != 0 && errno == EINTR) {
    }
    return r;
}

// Standard error while the terminal is raw: what a library prints there
// (the sound library's complaints, say) would land over the screen. It goes
// to the log meanwhile, and what the log got is written to standard error
// once the terminal is given back. Async-signal-safe.
void errtolog()
{
    if (tty.errlog >= 0)
        dup2(tty.errlog, 2);
}

void errback()
{
    if (tty.errsaved < 0)
        return;
    dup2(tty.errsaved, 2);
    char buf[4096];
    ssize_t n;
    while ((n = pread(tty.errlog, buf, sizeof buf, tty.errshown)) > 0) {
        writeall(2, buf, (size_t)n);
        tty.errshown += n;
    }
}

// Where standard error is the terminal of the screen: the log for it.
void openerrlog()
{
    struct stat e, o;
    if (tty.errlog >= 0 || fstat(2, &e) != 0 || fstat(tty.out, &o) != 0 || !S_ISCHR(e.st_mode) ||
        e.st_rdev != o.st_rdev)
        return;
    const char* dir = std::getenv("TMPDIR");
    std::string d = dir && *dir ? dir : "/tmp";
    int fd = open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = d + "/qz-stderr-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            unlink(name.c_str());
    }
    if (fd < 0)
        return;  // standard error stays on the terminal
    tty.errsaved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (tty.errsaved < 0) {
        close(fd);
        return;
    }
    tty.errlog = fd;
    tty.errshown = 0;
}

void closeerrlog()
{
    if (tty.errsaved >= 0)
        close(tty.errsaved);
    if (tty.errlog >= 0)
        close(tty.errlog);
    tty.errsaved = tty.errlog = -1;
}

// Give the terminal back: async-signal-safe, so also for the handlers.
void leaveraw()
{
    if (!tty.raw)
        return;
    tty.raw = 0;
    writeall(tty.out, leavemodes, sizeof leavemodes - 1);
    setattr(tty.saved);
    errback();
}

bool enterraw()
{
    struct termios t = tty.saved;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (setattr(t) != 0)
        return false;
    tty.raw = 1;
    std::string modes = screenmodes;
    if (tty.mouse)
        modes += mousemodes;
    modes += keymodes;
    writeall(tty.out, modes.data(), modes.size());
    errtolog();
    return true;
}

// Whether the program's process group owns the terminal. Continued in the
// background, it must not touch the screen of the shell that runs there.
bool foreground()
{
    pid_t fg = tcgetpgrp(tty.in);
    return fg < 0 || fg == getpgrp();
}

void wakeup(char why)
{
    int e = errno;
    if (tty.wake[1] >= 0)
        (void)!write(tty.wake[1], &why, 1);
    errno = e;
}

// Termination and faults: restore, remove the pending new files, then the
// signal's own action (or the one that was installed before, a sanitizer's
// report for one).
void onfatal(int sig)
{
    leaveraw();
    dos_removepending();
    if (sig > 0 && sig < nsig && installed[sig])
        sigaction(sig, &oldaction[sig], nullptr);
    else
        signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns
}

// A stop from outside (Ctrl-Z is a key in raw mode): restore, stop, and on
// continuing ask the loop to take the terminal again.
void onstop(int)
{
    leaveraw();
    signal(SIGTSTP, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    wakeup('c');
}

void onwake(int sig) { wakeup(sig == SIGWINCH ? 'w' : 'c'); }

void catchsignal(int sig, void (*fn)(int))
{
    struct sigaction sa {}, old{};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO))
        return;  // ignored when we started (nohup): stays ignored
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    if (sigaction(sig, &sa, &oldaction[sig]) == 0)
        installed[sig] = true;
}

// Our handlers give way to what was there before, unless another one was
// put over them since (the DOS file layer's, which calls ours in turn).
void releasesignals()
{
    for (int s = 1; s < nsig; ++s)
        if (installed[s]) {
            struct sigaction now {};
            sigaction(s, nullptr, &now);
            if (now.sa_handler == onfatal || now.sa_handler == onwake || now.sa_handler == onstop)
                sigaction(s, &oldaction[s], nullptr);
            installed[s] = false;
        }
}

uint64_t monotonic_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

struct termfront final : frontend {
    termscreen scr;
    termkeys dec;
    int escdelay_ms = termkeys_default_escdelay;
    bool small = false;
    int cols = 80, rows = 25;
    graphicsopener opengraphics = nullptr;
    frontend* gfx = nullptr;      // the window while graphics mode is on
    frontend* picture = nullptr;  // the window, kept hidden between graphics commands
    std::string notice;           // shown on the last row until the next key
    int bells = 0;
    bool away = false;  // continued in the background: the terminal is not ours until fg
    uint64_t pendingsince = 0;
    std::vector<termevent> events;
    uint8_t cells[4000];

    ~termfront() override;
    bool present() override;
    void poll(int timeout_ms) override;
    uint64_t now_us() override { return monotonic_us(); }
    bool graphics_begin() override;
    void graphics_end() override;
    bool silent() override { return gfx && gfx->silent(); }
    void dropinput() override
    {
        tcflush(tty.in, TCIFLUSH);
        dec.buf.clear();
        dec.skip = false;
        events.clear();
    }

    void checksize();
    bool deliver();
    void takesignals();
    void takeback();
};

termfront* instance;

void termfront::checksize()
{
    struct winsize ws {};
    int c = 80, r = 25;
    if (ioctl(tty.out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        c = ws.ws_col;
        r = ws.ws_row;
    }
    bool changed = c != cols || r != rows;
    cols = c;
    rows = r;
    bool nowsmall = cols < 80 || rows < 25;
    if (nowsmall && (changed || !small) && tty.raw) {
        std::string out;
        termscreen_toosmall(scr, cols, rows, out);
        writeall(tty.out, out.data(), out.size());
    } else if (!nowsmall && (changed || small)) {
        termscreen_invalidate(scr);  // terminals reflow on a resize: paint it all
    }
    small = nowsmall;
}

void termfront::takesignals()
{
    char buf[64];
    bool resize = false, resume = false;
    ssize_t n;
    while ((n = read(tty.wake[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            resize |= buf[i] == 'w';
            resume |= buf[i] == 'c';
        }
    if (resume)
        away = true;
    if (away)
        takeback();
    else if (resize)
        checksize();
}

// Raw mode and the alternate screen again after a stop, once the program is
// in the foreground; until then nothing is written. A terminal that can't be
// taken back is gone, as after a hang-up.
void termfront::takeback()
{
    if (!foreground())
        return;
    if (!enterraw()) {
        terminal_close();
        std::exit(1);
    }
    away = false;
    termscreen_invalidate(scr);
    small = false;
    cols = rows = 0;  // shows the message again when still too small
    checksize();
}

// Hand decoded input to the PC; true when there was any. While the terminal
// is too small the screen shows only the message: input is dropped unseen.
bool termfront::deliver()
{
    if (small) {
        events.clear();
        return false;
    }
    bool any = !events.empty();
    for (const termevent& e : events)
        if (e.what == termevent::key && !notice.empty()) {
            notice.clear();
            termscreen_invalidate(scr);
        }
    for (const termevent& e : events) {
        int col = e.col < 0 ? 0 : e.col > 79 ? 79 : e.col;
        int row = e.row < 0 ? 0 : e.row > 24 ? 24 : e.row;
        switch (e.what) {
        case termevent::key: host_pushkey(e.word); break;
        case termevent::mousemove: mouse_feed_move(col * 8, row * 8); break;
        case termevent::mousebutton: mouse_feed_button(e.button, e.down); break;
        }
    }
    events.clear();
    return any;
}

bool termfront::present()
{
    std::string out;
    if ((!tty.raw || away) && !gfx)
        return false;  // stopped or in the background: the screen is the shell's
    bool shown = false;
    if (gfx) {
        shown = gfx->present();  // the bell still rings here: the window has none
    } else if (!small) {
        std::memcpy(cells, activetext(), sizeof cells);
        if (tty.mouse)
            mouse_overlay_text(cells);  // a pointer that can't move is not shown
        for (size_t i = 0; i < 80 && !notice.empty(); ++i) {
            cells[24 * 160 + 2 * i] = (uint8_t)(i < notice.size() ? notice[i] : ' ');
            cells[24 * 160 + 2 * i + 1] = 0x4F;
        }
        termscreen_frame(scr, cells, biosvideomode() == mode_mono_text, pc.curx - 1, pc.cury - 1, out);
    }
    if (pc.bells != bells) {
        bells = pc.bells;
        out += '\a';
    }
    if (!out.empty())
        writeall(tty.out, out.data(), out.size());
    return shown || !out.empty();
}

void termfront::poll(int timeout_ms)
{
    if (gfx) {
        gfx->poll(timeout_ms);
        return;
    }
    const bool forever = timeout_ms < 0;
    const uint64_t deadline = forever ? UINT64_MAX : monotonic_us() + (uint64_t)timeout_ms * 1000;
    // Milliseconds from now until a moment, for poll(2); -1 for no moment.
    auto msuntil = [](uint64_t now, uint64_t until) {
        return until == UINT64_MAX ? -1 : until > now ? (int)std::min<uint64_t>((until - now + 999) / 1000, 1 << 30) : 0;
    };
    while (away) {
        // In the background: only the signals, and now and then a look
        // whether the terminal is ours again; its keys are not read.
        uint64_t now = monotonic_us();
        int wait_ms = now >= deadline ? 0 : (int)std::min<uint64_t>((deadline - now + 999) / 1000, 250);
        struct pollfd pf = {tty.wake[0], POLLIN, 0};
        if (::poll(&pf, 1, wait_ms) > 0)
            takesignals();
        else
            takeback();
        if (!away) {
            present();
            return;
        }
        if (monotonic_us() >= deadline)
            return;
    }
    for (;;) {
        uint64_t now = monotonic_us();
        const uint64_t escend = pendingsince + (uint64_t)escdelay_ms * 1000;
        if (termkeys_pending(dec) && now >= escend) {
            termkeys_flush(dec, events);  // the Esc delay passed without the rest
            if (deliver())
                return;
        }
        // Until the deadline, or the end of the Esc delay while bytes wait.
        uint64_t until = deadline;
        if (termkeys_pending(dec) && escend < until)
            until = escend;

        struct pollfd fds[2] = {{tty.in, POLLIN, 0}, {tty.wake[0], POLLIN, 0}};
        int r = ::poll(fds, 2, msuntil(now, until));
        if (r < 0 && errno != EINTR)
            return;
        if (r > 0 && (fds[1].revents & POLLIN)) {
            takesignals();
            present();
            return;
        }
        if (r > 0 && fds[0].revents) {
            char buf[4096];
            ssize_t n = read(tty.in, buf, sizeof buf);
            if (n > 0) {
                termkeys_feed(dec, buf, (size_t)n, events);
                pendingsince = monotonic_us();
                if (termkeys_pending(dec) && escdelay_ms == 0)
                    termkeys_flush(dec, events);
                if (deliver())
                    return;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // Readable but nothing to read: the terminal hung up.
                terminal_close();
                std::exit(1);
            }
        }
        if (monotonic_us() >= deadline)
            return;
    }
}

bool termfront::graphics_begin()
{
    if (gfx)
        return true;
    const char* why = "";
    if (!picture)
        picture = opengraphics ? opengraphics(&why) : nullptr;
    if (!picture) {
        notice = why;  // under the command's own message: what stood in the way
        return false;
    }
    if (!picture->graphics_begin()) {
        if (const char* lost = picture->lost())
            notice = lost;
        delete picture;  // its display is gone
        picture = nullptr;
        return false;
    }
    gfx = picture;
    return true;
}

void termfront::graphics_end()
{
    if (gfx) {
        gfx->graphics_end();
        if (const char* why = gfx->lost())
            notice = why;
    }
    gfx = nullptr;
    termscreen_invalidate(scr);
    small = false;
    cols = rows = 0;
    checksize();
}

termfront::~termfront()
{
    delete picture;
    picture = gfx = nullptr;
    instance = nullptr;
    terminal_close();
}

void closeatexit() { terminal_close(); }

}  // namespace

frontend* terminal_open(const char** why, graphicsopener graphics)
{
    auto fail = [&](const char* msg) -> frontend* {
        if (why)
            *why = msg;
        return nullptr;
    };
    if (instance)
        return fail("the terminal is already in use");
    if (!isatty(tty.in))
        return fail("standard input is not a terminal: run qz in a terminal (or qz --window)");
    if (!isatty(tty.out))
        return fail("standard output is not a terminal: run qz in a terminal (or qz --window)");
    if (tcgetattr(tty.in, &tty.saved) != 0)
        return fail("the terminal's settings can't be read");
    if (pipe(tty.wake) != 0)
        return fail("no pipe for the signals");
    for (int fd : tty.wake) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    static bool atexitdone = false;
    if (!atexitdone) {
        std::atexit(closeatexit);
        atexitdone = true;
    }
    forstopsignals([](int s) { catchsignal(s, onfatal); });
    for (int s : faultsignals)
        catchsignal(s, onfatal);
    for (int s : wakesignals)
        catchsignal(s, onwake);
    catchsignal(SIGTSTP, onstop);
    const char* term = std::getenv("TERM");
    const bool inscreen = term_inscreen(term, std::getenv("STY"), std::getenv("TMUX"));
    tty.mouse = !inscreen;
    openerrlog();
    if (!enterraw()) {
        closeerrlog();
        releasesignals();
        close(tty.wake[0]);
        close(tty.wake[1]);
        tty.wake[0] = tty.wake[1] = -1;
        return fail("the terminal can't be put into raw mode");
    }
    tty.open = 1;

    auto* t = new termfront;
    t->opengraphics = graphics;
    t->scr.colors = termcolors_detect(term, inscreen ? nullptr : std::getenv("COLORTERM"), std::getenv("QZ_COLORS"));
    t->escdelay_ms = termkeys_escdelay(std::getenv("QZ_ESCDELAY"));
    t->bells = pc.bells;
    t->cols = t->rows = 0;
    t->checksize();
    instance = t;
    return t;
}

void terminal_close()
{
    if (!tty.open)
        return;
    leaveraw();
    releasesignals();
    closeerrlog();
    tty.open = 0;
    int r = tty.wake[0], w = tty.wake[1];
    tty.wake[0] = tty.wake[1] = -1;
    close(r);
    close(w);
}
