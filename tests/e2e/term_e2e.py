#!/usr/bin/env python3
"""qz in a real terminal: tmux runs it, capture-pane reads the cells back.

Usage: term_e2e.py QZ CASE
Cases: project, menu, small, signals, stop, background, mouse, colours, graphics, altkeys, screen, compilekill,
nodisplay, notty, preview, picks, libtext.
Exit status 0 on success, 1 on failure, 77 when tmux is missing.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xdisplay  # noqa: E402

SKIP = 77

# Colours of the PC text screen as 24-bit values.
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Cell:
    __slots__ = ("ch", "fg", "bg")

    def __init__(self, ch=" ", fg=None, bg=None):
        self.ch, self.fg, self.bg = ch, fg, bg

    def __repr__(self):
        return "%r fg=%s bg=%s" % (self.ch, self.fg, self.bg)


def rgb(n):
    return ("rgb", VGA[n])


def parse_capture(text, width, height):
    """capture-pane -e output as rows of cells (colours as ('rgb', 0xRRGGBB),
    ('idx', n) or None for the default)."""
    rows = []
    fg = bg = None  # the colours carry on from line to line
    for line in text.split("\n")[:height]:
        cells = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg = bg = None
                    elif p in (38, 48) and k + 1 < len(params) and params[k + 1] == 2:
                        r, g, b = params[k + 2:k + 5]
                        val = ("rgb", r << 16 | g << 8 | b)
                        fg, bg = (val, bg) if p == 38 else (fg, val)
                        k += 4
                    elif p in (38, 48) and k + 1 < len(params) and params[k + 1] == 5:
                        val = ("idx", params[k + 2])
                        fg, bg = (val, bg) if p == 38 else (fg, val)
                        k += 2
                    elif 30 <= p <= 37:
                        fg = ("idx", p - 30)
                    elif 90 <= p <= 97:
                        fg = ("idx", p - 90 + 8)
                    elif 40 <= p <= 47:
                        bg = ("idx", p - 40)
                    elif 100 <= p <= 107:
                        bg = ("idx", p - 100 + 8)
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    k += 1
                i += m.end()
                continue
            if line[i] == "\x1b":  # some other sequence: skip it
                m = re.match(r"\x1b(\[[0-9;?]*[A-Za-z]|.)", line[i:])
                i += m.end() if m else 1
                continue
            cells.append(Cell(line[i], fg, bg))
            i += 1
        while len(cells) < width:
            cells.append(Cell())
        rows.append(cells[:width])
    while len(rows) < height:
        rows.append([Cell() for _ in range(width)])
    return rows


class Tmux:
    """A private tmux server with one session running one command."""

    def __init__(self, workdir, width=80, height=25):
        self.sock = os.path.join(workdir, "tmux.sock")
        self.base = ["tmux", "-S", self.sock, "-f", "/dev/null"]
        self.width, self.height = width, height

    def run(self, *args, check_ok=True):
        r = subprocess.run(self.base + list(args), capture_output=True, text=True)
        if check_ok and r.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def start(self, command):
        self.run("new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-s", "e2e",
                 "sh", "-c", command)
        self.run("set", "-g", "escape-time", "0")

    def stop(self):
        self.run("kill-server", check_ok=False)

    def fmt(self, f):
        return self.run("display-message", "-p", "-t", "e2e", f).strip()

    def screen(self):
        w, h = (int(x) for x in self.fmt("#{pane_width} #{pane_height}").split())
        text = self.run("capture-pane", "-p", "-e", "-N", "-t", "e2e")
        return parse_capture(text, w, h)

    def rowtext(self, y, scr=None):
        scr = scr or self.screen()
        return "".join(c.ch for c in scr[y]) if y < len(scr) else ""

    def keys(self, *keys):
        self.run("send-keys", "-t", "e2e", *keys)

    def literal(self, text):
        self.run("send-keys", "-t", "e2e", "-l", text)

    def resize(self, w, h):
        self.run("resize-window", "-t", "e2e", "-x", str(w), "-y", str(h))


def wait_for(what, cond, timeout=10.0):
    end = time.time() + timeout
    while True:
        v = cond()
        if v:
            return v
        if time.time() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def menu_shown(t):
    scr = t.screen()
    return t.rowtext(6, scr)[22:37] == "[A] Make Loader" and t.rowtext(7, scr)[22:36] == "[1] CRD editor"


def text_of(scr):
    return ["".join(c.ch for c in row) for row in scr]


def same_screen(a, b):
    return all(x.ch == y.ch and x.fg == y.fg and x.bg == y.bg for ra, rb in zip(a, b) for x, y in zip(ra, rb))


def expect_cell(scr, x, y, ch, fg, bg):
    c = scr[y][x]
    check(c.ch == ch and c.fg == fg and c.bg == bg,
          "cell %d,%d: want %r fg %s bg %s, have %r" % (x, y, ch, fg, bg, c))


def expect_desktop_and_menu(scr, pointer=(40, 12)):
    shade, win, mark = (rgb(8), rgb(7)), (rgb(8), rgb(7)), (rgb(15), rgb(7))
    for y in range(25):
        for x in range(80):
            if (x, y) == pointer:
                continue
            if not (20 <= x <= 60 and 5 <= y <= 20):
                expect_cell(scr, x, y, "░", *shade)
    for (x, y, ch) in [(20, 5, "╔"), (21, 5, "═"), (22, 5, "["), (24, 5, "]"), (60, 5, "╗"),
                       (20, 20, "╚"), (60, 20, "╝"), (20, 6, "║"), (60, 19, "║"), (40, 20, "═")]:
        expect_cell(scr, x, y, ch, *win)
    expect_cell(scr, 23, 5, "■", *mark)
    row6 = "".join(c.ch for c in scr[6][21:60])
    check(row6 == " [A] Make Loader" + " " * 23, "row 6: %r" % row6)
    check(all(c.fg == win[0] and c.bg == win[1] for c in scr[6][21:60]), "row 6 colours")
    # The text pointer of the mouse driver: the cell with its colours inverted.
    px, py = pointer
    c = scr[py][px]
    check(c.bg == rgb(0) and c.fg == rgb(7), "mouse pointer at %d,%d: %r" % (px, py, c))


class Run:
    """qz started in an empty directory under tmux, its exit status and the
    terminal settings before and after it recorded by the shell around it."""

    def __init__(self, qz, width=80, height=25, env="COLORTERM=truecolor", args="", files=None):
        self.dir = tempfile.mkdtemp(prefix="qz-e2e-")
        self.work = os.path.join(self.dir, "work")
        if files:
            shutil.copytree(files, self.work)
        else:
            os.mkdir(self.work)
        self.t = Tmux(self.dir, width, height)
        d = self.dir
        inner = 'echo $$ > %s/pid; exec env %s "%s" %s' % (d, env, qz, args)
        cmd = ("ulimit -c 0; cd %s; stty -g > %s/before; sh -c '%s'; echo $? > %s/rc.tmp; "
               "stty -g > %s/after; mv %s/rc.tmp %s/rc; exec sleep 600" % (self.work, d, inner, d, d, d, d))
        self.t.start(cmd)

    def pid(self):
        return int(wait_for("the pid", lambda: self.read("pid")))

    def read(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read().strip()
        except OSError:
            return None

    def wait_exit(self):
        return int(wait_for("qz to end", lambda: self.read("rc")))

    def expect_restored(self):
        check(self.read("before") == self.read("after"),
              "tty settings: before %s, after %s" % (self.read("before"), self.read("after")))
        f = self.t.fmt("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} "
                       "#{mouse_button_flag} #{wrap_flag}")
        check(f == "0 1 0 0 0 1",
              "terminal after the end (alternate screen, cursor shown, mouse modes, wrap): %s" % f)

    def close(self):
        self.t.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def case_menu(qz):
    r = Run(qz)
    try:
        t = r.t
        wait_for("the main menu", lambda: menu_shown(t))
        scr = t.screen()
        expect_desktop_and_menu(scr)
        check(t.fmt("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}") == "1 1 1 1",
              "alternate screen, cursor and mouse reporting on: " + t.fmt("#{alternate_on} #{cursor_flag} "
                                                                         "#{mouse_any_flag} #{mouse_sgr_flag}"))

        # Keys that the main menu does not take change nothing.
        t.literal("b")
        t.literal("2")
        t.keys("Enter", "BSpace", "Up", "F5", "M-s")
        t.keys("C-c", "C-z", "C-\\")  # keys in raw mode, not signals
        time.sleep(0.4)
        check(same_screen(t.screen(), scr), "b, 2, Enter, Backspace, Up, F5, Alt-S, Ctrl-C, Ctrl-Z, Ctrl-\\ "
                                            "changed the screen")

        # A opens the intro project editor; Esc comes back to the menu alone.
        t.literal("A")
        wait_for("the editor", lambda: not menu_shown(t))
        shown = text_of(t.screen())
        check(not any("Make Loader" in row for row in shown), "the editor shows: %r" % shown[:3])
        t.keys("Escape")
        wait_for("the menu after the editor", lambda: menu_shown(t))
        scr = t.screen()
        expect_cell(scr, 0, 0, " ", rgb(7), rgb(0))  # no desktop shade after a tool

        # 1 opens the coordinate editor's font prompt: the cursor sits in the
        # field, typed letters arrive in capitals, the cursor follows them.
        t.literal("1")
        wait_for("the font prompt", lambda: t.rowtext(0).startswith("Font PCX X : ["))
        wait_for("the cursor in the field", lambda: t.fmt("#{cursor_x} #{cursor_y}") == "14 0")
        t.literal("ab")
        wait_for("the typed name", lambda: t.rowtext(0).startswith("Font PCX X : [AB      ]"))
        wait_for("the cursor after it", lambda: t.fmt("#{cursor_x} #{cursor_y}") == "16 0")
        t.keys("Escape")  # empties the field: the command ends
        wait_for("the menu after the prompt", lambda: menu_shown(t))

        # Two Esc keys in one write: out of the editor, then out of the program.
        t.literal("A")
        wait_for("the editor", lambda: not menu_shown(t))
        t.keys("Escape", "Escape")
        rc = r.wait_exit()
        check(rc == 0, "exit status %d" % rc)
        r.expect_restored()
    finally:
        r.close()


def case_small(qz):
    r = Run(qz, 60, 20)
    try:
        t = r.t

        def message(size):
            def f():
                rows = [row.strip() for row in text_of(t.screen()) if row.strip()]
                joined = " ".join(rows)
                return "80x25" in joined and size in joined and rows
            return f

        rows = wait_for("the too-small message", message("60x20"))
        check(all(len(row) <= 60 for row in rows), "message lines fit: %r" % rows)
        # Keys and clicks while only the message shows do nothing: A would
        # open the editor, Esc would end the program.
        t.literal("A")
        t.literal("\x1b[<0;30;8M\x1b[<0;30;8m")
        time.sleep(0.4)
        t.resize(80, 25)
        wait_for("the menu when it grew", lambda: menu_shown(t))
        expect_desktop_and_menu(t.screen())
        t.resize(79, 25)
        wait_for("the message again", message("79x25"))
        t.keys("Escape")
        time.sleep(0.4)
        check(r.read("rc") is None, "Esc ended the program while the terminal was too small")
        t.resize(100, 30)
        wait_for("the menu in a larger terminal", lambda: menu_shown(t))
        scr = t.screen()
        expect_desktop_and_menu(scr)
        check(all(c.ch == " " for row in scr[25:] for c in row) and all(c.ch == " " for row in scr for c in row[80:]),
              "nothing outside the 80x25 screen")
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()


def sanitized(qz):
    with open(qz, "rb") as f:
        return b"__asan_init" in f.read()


def signame(sig):
    """SIGTERM, ..., SIGRTMIN+3 (the realtime ones have no names of their own)."""
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


def case_signals(qz):
    sigs = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
            signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT, signal.SIGRTMIN,
            signal.SIGRTMIN + 7, signal.SIGRTMAX]
    for sig in sigs:
        r = Run(qz)
        try:
            wait_for("the main menu", lambda: menu_shown(r.t))
            os.kill(r.pid(), sig)
            rc = r.wait_exit()
            if sanitized(qz) and sig in (signal.SIGSEGV, signal.SIGABRT):
                check(rc != 0, "%s: exit status %d" % (signame(sig), rc))  # the sanitizer's report and status
            else:
                check(rc == 128 + sig, "%s: exit status %d, want %d" % (signame(sig), rc, 128 + sig))
            r.expect_restored()
        except Failure as e:
            raise Failure("%s: %s" % (signame(sig), e))
        finally:
            r.close()


def job_control(qz, background):
    """qz stopped from outside, perhaps continued in the background (where the
    shell's screen must stay as it is), then fg: the menu comes back on the
    alternate screen, and at the end the shell's screen and settings are as
    they were before qz started."""
    # A stop needs a shell with job control: bash, interactive, as a user has it.
    if not shutil.which("bash"):
        print("SKIP: bash is not installed")
        raise SystemExit(SKIP)
    d = tempfile.mkdtemp(prefix="qz-e2e-")
    t = Tmux(d)

    def shell_screen(rows):
        return any(row.startswith("SHELL-SCREEN") for row in rows)
    try:
        t.start("exec env PS1='$ ' bash --norc --noprofile -i")
        t.keys("cd %s && stty -g > before && echo SHELL-SCREEN" % d, "Enter")
        wait_for("the shell", lambda: shell_screen(text_of(t.screen())))
        t.keys("COLORTERM=truecolor %s" % qz, "Enter")
        wait_for("the main menu", lambda: menu_shown(t))
        shell = t.fmt("#{pane_pid}")
        with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
            pid = int(f.read().split()[0])
        os.kill(pid, signal.SIGTSTP)
        wait_for("the terminal given back while stopped", lambda: t.fmt("#{alternate_on}") == "0")
        check(t.fmt("#{cursor_flag} #{mouse_any_flag} #{wrap_flag}") == "1 0 1", "restored while stopped")
        wait_for("the shell's notice", lambda: any("Stopped" in row for row in text_of(t.screen())))
        if background:
            t.keys("bg", "Enter")
            wait_for("the job in the background", lambda: any(row.startswith("[1]+") and row.rstrip().endswith("&")
                                                               for row in text_of(t.screen())))
            time.sleep(1.0)  # time for a wrong repaint
            rows = text_of(t.screen())
            check(t.fmt("#{alternate_on}") == "0", "the alternate screen taken in the background")
            check(not any("Make Loader" in row for row in rows), "painted over the shell in the background: %r" % rows)
            check(shell_screen(rows), "the shell's screen lost: %r" % rows)
        t.keys("fg", "Enter")
        wait_for("the menu after fg", lambda: t.fmt("#{alternate_on}") == "1" and menu_shown(t))
        expect_desktop_and_menu(t.screen())
        t.keys("Escape")
        wait_for("the shell again", lambda: t.fmt("#{alternate_on}") == "0")
        t.keys("stty -g > after", "Enter")

        def settings():
            try:
                with open(os.path.join(d, "before")) as a, open(os.path.join(d, "after")) as b:
                    x, y = a.read(), b.read()
                    return (x, y) if y else None
            except OSError:
                return None
        before, after = wait_for("stty", settings)
        check(before == after, "tty settings: before %s, after %s" % (before, after))
        check(t.fmt("#{cursor_flag} #{mouse_any_flag} #{wrap_flag}") == "1 0 1", "restored at the end")
        rows = text_of(t.screen())
        check(not any("Make Loader" in row or "░" in row for row in rows),
              "the menu left on the shell's screen: %r" % rows)
        check(shell_screen(rows), "the shell's screen lost: %r" % rows)
    finally:
        t.stop()
        shutil.rmtree(d, ignore_errors=True)


def case_stop(qz):
    job_control(qz, background=False)


def case_background(qz):
    job_control(qz, background=True)


def case_mouse(qz):
    r = Run(qz)
    try:
        t = r.t
        wait_for("the main menu", lambda: menu_shown(t))
        # The terminal reports motion to column 11, row 6 (1-based): the pointer
        # cell goes there and the old one gets its colours back.
        t.literal("\x1b[<35;11;6M")
        wait_for("the pointer moved", lambda: t.screen()[5][10].bg == rgb(0))
        scr = t.screen()
        expect_desktop_and_menu(scr, pointer=(10, 5))
        check(scr[12][40].bg == rgb(7), "old pointer cell restored: %r" % scr[12][40])
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
    finally:
        r.close()


def case_colours(qz):
    # 256 and 16 colours: the desktop in the nearest colours; mono: reverse.
    for env, shade, mark in [("QZ_COLORS=256", (("idx", 240), ("idx", 248)), (("idx", 231), ("idx", 248))),
                             ("QZ_COLORS=16", (("idx", 8), ("idx", 7)), (("idx", 15), ("idx", 7)))]:
        r = Run(qz, env=env)
        try:
            wait_for("the main menu", lambda: menu_shown(r.t))
            scr = r.t.screen()
            expect_cell(scr, 0, 0, "░", *shade)
            expect_cell(scr, 23, 5, "■", *mark)
            r.t.keys("Escape")
            check(r.wait_exit() == 0, "exit status")
        except Failure as e:
            raise Failure("%s: %s" % (env, e))
        finally:
            r.close()
    r = Run(qz, args="--mono")
    try:
        wait_for("the main menu in mono", lambda: menu_shown(r.t))
        scr = r.t.screen()
        expect_cell(scr, 0, 0, "░", rgb(0), rgb(7))  # 78h: reverse video
        r.t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
    finally:
        r.close()


def write_pcx(path):
    """A 320x200 picture of 256 colours: header, run-length rows, palette."""
    import struct
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, 319, 199, 320, 200) + bytes(48)
    head += struct.pack("<BBHH", 0, 1, 320, 1)
    head += bytes(128 - len(head))
    data = bytearray()
    for y in range(200):
        for x in range(320):
            b = (x // 8 + y // 8) % 256
            data += bytes([0xC1, b]) if b >= 0xC0 else bytes([b])
    pal = bytes([12]) + bytes((i * 3 + k) % 256 for i in range(256) for k in range(3))
    with open(path, "wb") as f:
        f.write(head + data + pal)


def open_table(t):
    """From the main menu to the coordinate editor's table of FONT.PCX."""
    wait_for("the main menu", lambda: menu_shown(t))
    t.literal("1")
    wait_for("the font prompt", lambda: t.rowtext(0).startswith("Font PCX X : ["))
    t.literal("font")
    t.keys("Enter")
    wait_for("the coordinate table", lambda: "32   48   64" in t.rowtext(2))


def need_display():
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        print("SKIP: Xvfb or xdotool is missing (Debian packages xvfb, xdotool)")
        raise SystemExit(SKIP)


def font_table(r):
    """The run's qz at the coordinate table of a FONT.PCX; the table's rows."""
    write_pcx(os.path.join(r.work, "FONT.PCX"))
    open_table(r.t)
    return text_of(r.t.screen())


def own_display():
    """Xvfb on a display of our own: its name, the process, the environment
    of programs on it, and a finder of qz's window there (None without one)."""
    # The server picks a free number and tells it: a number of our own
    # choosing may be another test's server, which goes away under us.
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    num = b""
    while not num.endswith(b"\n"):
        b = os.read(rfd, 16)
        if not b:
            raise Failure("Xvfb did not start")
        num += b
    os.close(rfd)
    display = ":" + num.decode().strip()
    xenv = dict(os.environ, DISPLAY=display)

    def window():  # shown: a window of graphics mode stays, hidden, between commands
        p = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^qz$"], env=xenv, capture_output=True,
                           text=True)
        return p.stdout.split()[0] if p.returncode == 0 and p.stdout.split() else None
    return display, xvfb, xenv, window


def graphics_refused(qz, env, timeout=10.0):
    """The coordinate table's picture command says that graphics mode is not
    available, stays on the terminal and changes nothing; Esc twice ends."""
    r = Run(qz, env=env)
    try:
        write_pcx(os.path.join(r.work, "FONT.PCX"))
        t = r.t
        open_table(t)
        t.literal("a")
        wait_for("the message", lambda: t.rowtext(0).startswith("Graphics mode is not available."),
                 timeout=timeout)
        # and below it, until the next key, why
        wait_for("the reason", lambda: "DISPLAY" in t.rowtext(24))
        check(t.fmt("#{alternate_on}") == "1", "still on the terminal")
        t.literal("x")
        wait_for("the table again", lambda: not t.rowtext(0).startswith("Graphics"))
        wait_for("the reason gone", lambda: "DISPLAY" not in t.rowtext(24))
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()


def case_graphics(qz):
    # No display: graphics mode fails, the command says so on the text screen.
    graphics_refused(qz, "-u DISPLAY -u WAYLAND_DISPLAY COLORTERM=truecolor")

    # A display: the picture opens in a window and the terminal waits; when it
    # closes, the terminal is painted again in full.
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        print("note: Xvfb or xdotool missing, graphics window not tried")
        return
    display, xvfb, xenv, window = own_display()

    r = Run(qz, env="DISPLAY=%s COLORTERM=truecolor" % display)
    try:
        t = r.t
        table = font_table(r)
        t.literal("a")
        wid = wait_for("the graphics window", window)
        # Spoil the terminal's screen behind the program's back.
        tty = os.readlink("/proc/%d/fd/1" % r.pid())
        with open(tty, "w") as f:
            f.write("\x1b[2J\x1b[HSPOILED")
        wait_for("the spoiled screen", lambda: "SPOILED" in t.rowtext(0))
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "Escape"], env=xenv, check=True)
        wait_for("the window closed", lambda: window() is None)
        wait_for("the table repainted", lambda: text_of(t.screen()) == table)

        # The window destroyed by another client: the command ends with a
        # notice, and the next one gets a new window.
        t.literal("a")
        wid = wait_for("the graphics window again", window)
        destroy_window(display, int(wid))
        wait_for("the notice", lambda: t.rowtext(24).startswith("The picture's window was destroyed"))
        check(text_of(t.screen())[:24] == table[:24], "the table after the loss: %r" % text_of(t.screen())[:4])
        t.literal("a")
        wid = wait_for("a new graphics window", window)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "Escape"], env=xenv, check=True)
        wait_for("the window closed", lambda: window() is None)
        wait_for("the table repainted", lambda: text_of(t.screen()) == table)

        # The display connection lost: the command ends as on Esc, the table
        # comes back with a notice until a key, graphics mode is refused from
        # then on, and the program goes on to its normal end.
        t.literal("a")
        wid = wait_for("the graphics window again", window)
        subprocess.run(["xdotool", "windowkill", wid], env=xenv, check=True)
        wait_for("the notice", lambda: t.rowtext(24).startswith("The display closed the picture's window"))
        check(r.read("rc") is None, "qz ended when the display closed its window")
        check(text_of(t.screen())[:24] == table[:24], "the table after the loss: %r" % text_of(t.screen())[:4])
        t.keys("F1")  # a key the table does nothing with
        wait_for("the notice gone", lambda: t.rowtext(24) == table[24])
        t.literal("a")
        wait_for("the refusal", lambda: t.rowtext(0).startswith("Graphics mode is not available."))
        t.literal("x")
        wait_for("the table again", lambda: "32   48   64" in t.rowtext(2))
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status %d" % r.wait_exit())
        r.expect_restored()
    finally:
        r.close()
        xvfb.terminate()
        xvfb.wait()


def busy_loops(n):
    """n shell loops that keep a core each busy; stopped by the caller."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(n)]


def case_picks(qz):
    # Six cells picked with the mouse in the graphics window, each click made
    # as soon as the window shows, with the machine busy beside it: every
    # click counts, the program stays, the table holds the six cells.
    need_display()
    display, xvfb, xenv, window = own_display()
    busy = busy_loops(8)
    r = Run(qz, env="DISPLAY=%s COLORTERM=truecolor" % display)
    try:
        t = r.t
        font_table(r)

        picks = [(ord("A") + i, 17 + 45 * i, 11 + 31 * i) for i in range(6)]
        for n, (ch, px, py) in enumerate(picks):
            t.literal(chr(ch))
            try:
                wid = wait_for("the graphics window", window, timeout=20)
            except Failure:
                raise Failure("pick %d: no graphics window; the terminal shows %r, %r" %
                              (n + 1, t.rowtext(0).strip(), t.rowtext(24).strip()))
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=xenv, capture_output=True,
                                 text=True).stdout
            g = dict(line.split("=") for line in geo.split())
            ww, wh = int(g["WIDTH"]), int(g["HEIGHT"])
            k = min(ww // 320, wh // 240)
            x = (ww - 320 * k) // 2 + (2 * px + 1) * 320 * k // 640
            y = (wh - 240 * k) // 2 + (2 * py + 1) * 240 * k // 400
            subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1"], env=xenv,
                           check=True)
            try:
                wait_for("the window of pick %d to close" % (n + 1), lambda: window() is None, timeout=5)
            except Failure:
                raise Failure("pick %d: the click did not count%s" % (n + 1, ": qz ended, " + " / ".join(
                    row.strip() for row in text_of(t.screen()) if row.strip()) if r.read("rc") else ""))
            check(r.read("rc") is None, "qz ended at pick %d with status %s: %s" %
                  (n + 1, r.read("rc"), " / ".join(row.strip() for row in text_of(t.screen()) if row.strip())))
            wait_for("the table after pick %d" % (n + 1), lambda: "32   48   64" in t.rowtext(2))
        t.keys("M-s")
        wait_for("the save prompt", lambda: any("Save : [" in row for row in text_of(t.screen())))
        t.literal("out")
        t.keys("Enter")
        out = os.path.join(r.work, "OUT.CRD")
        wait_for("OUT.CRD", lambda: os.path.exists(out) and os.path.getsize(out) == 288)
        with open(out, "rb") as f:
            crd = f.read()
        for ch, px, py in picks:
            at = 2 + (ch - 32) * 3
            check(crd[at:at + 3] == bytes([px & 0xFF, px >> 8, py]),
                  "%c: saved at %r, picked at %d,%d" % (ch, crd[at:at + 3], px, py))
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        for p in busy:
            p.kill()
            p.wait()
        r.close()
        xvfb.terminate()
        xvfb.wait()


def destroy_window(display, wid):
    """XDestroyWindow from a client of our own: X lets any client do it."""
    import ctypes
    import ctypes.util
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    check(d, "can't open display %s" % display)
    x.XDestroyWindow(d, wid)
    x.XSync(d, 0)
    x.XCloseDisplay(d)


def unused_display():
    """A display number that no X server serves."""
    for n in range(97, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise Failure("no unused display number")


def case_nodisplay(qz):
    # DISPLAY names no server: SDL would fall back to a driver without a
    # screen. qz --window ends at once with a message ...
    display = unused_display()
    env = dict(os.environ, DISPLAY=display)
    for v in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(v, None)
    start = time.time()
    try:
        p = subprocess.run([qz, "--window"], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("qz --window with DISPLAY=%s still runs after 10 s" % display)
    took = time.time() - start
    check(p.returncode == 1, "qz --window: exit status %d" % p.returncode)
    check("can't open a window" in p.stderr and display in p.stderr, "message: %r" % p.stderr)
    check(took < 1.0, "qz --window took %.2f s to give up" % took)

    # ... and in the terminal a graphics command says so and changes nothing.
    graphics_refused(qz, "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=%s COLORTERM=truecolor" % display, timeout=5)


def case_altkeys(qz):
    # Alt-Y in the coordinate editor asks for the second font picture: it must
    # arrive as Alt-Y, not as Esc (which would leave) and y.
    r = Run(qz)
    try:
        write_pcx(os.path.join(r.work, "FONT.PCX"))
        t = r.t
        open_table(t)
        t.keys("M-y")
        wait_for("the prompt of Alt-Y", lambda: t.rowtext(0).startswith("Font PCX Y : [") and not t.rowtext(2).strip())
        t.keys("Escape")
        wait_for("the table", lambda: "32   48   64" in t.rowtext(2))
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
    finally:
        r.close()

    # A longer Esc delay: Esc, then y a tenth of a second later, is still Alt-Y.
    r = Run(qz, env="COLORTERM=truecolor QZ_ESCDELAY=1000")
    try:
        write_pcx(os.path.join(r.work, "FONT.PCX"))
        t = r.t
        open_table(t)
        t.keys("Escape")
        time.sleep(0.1)
        t.literal("y")
        wait_for("the prompt of Alt-Y", lambda: t.rowtext(0).startswith("Font PCX Y : [") and not t.rowtext(2).strip())
        t.keys("Escape")
        wait_for("the table", lambda: "32   48   64" in t.rowtext(2))
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
    finally:
        r.close()


def case_compilekill(qz):
    # The editor's compile killed while it writes: the terminal comes back and
    # the folder holds what it held, without the half-written intro.
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        r = Run(qz)
        try:
            for name in os.listdir(demo):
                shutil.copy(os.path.join(demo, name), r.work)
            with open(os.path.join(r.work, "QZ.EXE"), "wb") as f:
                f.write(b"MZ\0\0\4\0\0\0\2\0" + bytes(2038))
            os.truncate(os.path.join(r.work, "DEMO.BIN"), 2 << 30)  # sparse: a long copy
            before = sorted(os.listdir(r.work))
            t = r.t
            wait_for("the main menu", lambda: menu_shown(t))
            t.literal("a")
            wait_for("the editor", lambda: not menu_shown(t))
            t.keys("F3")
            t.literal("demo")
            t.keys("Enter")
            wait_for("the project loaded", lambda: "[DEMO    ].BIN" in t.rowtext(6))
            t.keys("F9")
            t.literal("demo")
            t.keys("Enter")

            def writing():
                for n in os.listdir(r.work):
                    if n.startswith(".qznew-") and os.path.getsize(os.path.join(r.work, n)) > 1 << 20:
                        return True
                return False
            wait_for("the compile writing", writing)
            os.kill(r.pid(), sig)
            rc = r.wait_exit()
            check(rc == 128 + sig, "exit status %d, want %d" % (rc, 128 + sig))
            r.expect_restored()
            check(sorted(os.listdir(r.work)) == before, "the folder: %s, was %s" % (sorted(os.listdir(r.work)), before))
        except Failure as e:
            raise Failure("%s: %s" % (sig.name, e))
        finally:
            r.close()


class ScreenRun(Run):
    """qz inside GNU screen inside tmux: Debian's /etc/screenrc and a user's
    screenrc of the given lines; the shell in screen prints a line before qz
    starts and records qz's exit status."""

    def __init__(self, qz, rclines):
        self.dir = tempfile.mkdtemp(prefix="qz-e2e-")
        self.work = os.path.join(self.dir, "work")
        self.sockets = os.path.join(self.dir, "screens")
        os.mkdir(self.work)
        os.mkdir(self.sockets, 0o700)
        rc = os.path.join(self.dir, "screenrc")
        with open(rc, "w") as f:
            f.write("".join(line + "\n" for line in rclines))
        inner = os.path.join(self.dir, "inner.sh")
        with open(inner, "w") as f:
            f.write('cd %s; echo EARLIER-OUTPUT; env COLORTERM=truecolor "%s"; echo $? > %s/rc.tmp; '
                    "mv %s/rc.tmp %s/rc; exec sleep 600\n" % (self.work, qz, self.dir, self.dir, self.dir))
        self.env = "SCREENDIR=%s HOME=%s" % (self.sockets, self.dir)
        self.t = Tmux(self.dir)
        # A user starts screen in a terminal, not inside tmux.
        self.t.start("exec env -u TMUX -u STY %s screen -c %s -S qze2e sh %s" % (self.env, rc, inner))

    def close(self):
        # Without its terminal screen would detach and stay: it is ended first.
        subprocess.run("env %s screen -S qze2e -X quit" % self.env, shell=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        Run.close(self)


def editor_shown(t):
    return "Change Background Pictures" in t.rowtext(2)


def case_screen(qz):
    # GNU screen holds a lone Esc back while mouse tracking is on, until the
    # next byte comes: Esc did nothing, and the next key became an Alt key.
    # With screen's defaults (no alternate screen) and with README's settings.
    if not shutil.which("screen"):
        print("SKIP: GNU screen is not installed (Debian package screen)")
        raise SystemExit(SKIP)

    def in_editor(lines, keys):
        """qz in screen, from the menu into the editor, then keys(t); the rows
        after the end."""
        r = ScreenRun(qz, lines)
        try:
            t = r.t
            wait_for("the main menu", lambda: menu_shown(t))
            # COLORTERM=truecolor passes into screen, which reads 24-bit
            # colours as other attributes: the colours of TERM instead.
            expect_cell(t.screen(), 0, 0, "░", ("idx", 8), ("idx", 7))
            t.literal("a")
            wait_for("the editor", lambda: editor_shown(t))
            keys(t)
            rc = r.wait_exit()
            check(rc == 0, "exit status %d" % rc)
            return text_of(t.screen())
        finally:
            r.close()

    def one_by_one(t):
        # Esc leaves the editor and is not held to merge into the next key
        # (a opens the editor again, not Alt-A); Esc in the menu ends it all.
        t.keys("Escape")
        wait_for("the menu after Esc in the editor", lambda: menu_shown(t), timeout=3)
        t.literal("a")
        wait_for("the editor again", lambda: editor_shown(t), timeout=3)
        t.keys("Escape")
        wait_for("the menu", lambda: menu_shown(t), timeout=3)
        t.keys("Escape")

    for name, lines in [("defaults", []), ("README's settings", ["altscreen on", "maptimeout 10"])]:
        try:
            rows = in_editor(lines, one_by_one)
            check(not any("░" in row or "Make Loader" in row for row in rows),
                  "the program's screen left behind: %r" % rows[:8])
            if lines:
                check(rows[0].startswith("EARLIER-OUTPUT"), "the earlier output is gone: %r" % rows[:4])
            # Two Esc pressed together: out of the editor, then out of the program.
            in_editor(lines, lambda t: t.keys("Escape", "Escape"))
        except Failure as e:
            raise Failure("screen with %s: %s" % (name, e))


def case_notty(qz):
    p = subprocess.run([qz], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True, timeout=10)
    check(p.returncode != 0, "exit status %d without a terminal" % p.returncode)
    check("not a terminal" in p.stderr, "message: %r" % p.stderr)
    with tempfile.TemporaryFile() as out:
        p = subprocess.run([qz], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE, text=True, timeout=10)
        out.seek(0)
        check(p.returncode != 0 and out.read() == b"", "nothing written to a non-terminal")


def case_project(qz):
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")
    # qz DEMO: the editor at once, on the demo project; Esc leads to the menu.
    r = Run(qz, args="DEMO", files=demo)
    try:
        t = r.t
        wait_for("the editor with the project", lambda: "DEMO" in "".join(text_of(t.screen())))
        shown = "".join(text_of(t.screen()))
        check("FONT" in shown and "Make Loader" not in shown, "the editor shows: %r" % shown[:400])
        check(t.fmt("#{alternate_on}") == "1", "not on the alternate screen")
        t.keys("Escape")
        wait_for("the menu after the editor", lambda: menu_shown(t))
        t.keys("Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()
    # A project that can't be opened: a message, status 1, the terminal as it was.
    r = Run(qz, args="NOPE")
    try:
        rc = r.wait_exit()
        check(rc == 1, "exit status %d" % rc)
        r.expect_restored()
        shown = text_of(r.t.screen())
        check(shown[0].startswith("qz: can't open NOPE.QZ"), "the terminal shows: %r" % shown[:3])
        check(all(not row.strip() for row in shown[1:]), "more on the terminal: %r" % shown[:4])
    finally:
        r.close()


def case_preview(qz):
    # F5 in the editor: without a display it says so; with one the intro
    # plays in a window, and Esc there gives back the editor's screen as it
    # was, with the project's directory as it was.
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")
    stub = os.path.join(os.path.dirname(qz), "QZ.EXE")
    if not os.path.exists(stub):
        print("SKIP: the player stub is not built")
        sys.exit(SKIP)

    def listing(work):
        out = {}
        for name in sorted(os.listdir(work)):
            with open(os.path.join(work, name), "rb") as f:
                out[name] = f.read()
        return out

    r = Run(qz, env="-u DISPLAY -u WAYLAND_DISPLAY COLORTERM=truecolor", args="DEMO", files=demo)
    try:
        shutil.copy(stub, os.path.join(r.work, "QZ.EXE"))
        t = r.t
        wait_for("the editor with the project", lambda: "DEMO" in "".join(text_of(t.screen())))
        t.keys("F5")
        wait_for("the message", lambda: t.rowtext(0).startswith("Graphics mode is not available."))
        t.keys("Escape", "Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()

    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        print("note: Xvfb or xdotool missing, the window of F5 not tried")
        return
    display, xvfb, xenv, window = own_display()

    r = Run(qz, env="DISPLAY=%s SDL_AUDIODRIVER=dummy COLORTERM=truecolor" % display, args="DEMO", files=demo)
    try:
        time.sleep(0.3)
        check(xvfb.poll() is None, "Xvfb did not start")
        shutil.copy(stub, os.path.join(r.work, "QZ.EXE"))
        t = r.t
        wait_for("the editor with the project", lambda: "DEMO" in "".join(text_of(t.screen())))
        editor = t.screen()
        files = listing(r.work)
        t.keys("F5")
        wid = wait_for("the intro's window", window)
        # keys typed in the terminal meanwhile are the intro's, never the
        # editor's afterwards (F9 would compile DEMO.EXE)
        t.keys("F9", "d", "e", "m", "o", "Enter")
        time.sleep(1.5)
        check(window() == wid, "the intro's window closed by itself")
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "Escape"], env=xenv, check=True)
        wait_for("the window closed", lambda: window() is None)
        wait_for("the editor's screen again", lambda: same_screen(t.screen(), editor))
        time.sleep(0.5)
        check(same_screen(t.screen(), editor), "the editor acted on keys typed during the play")
        check(listing(r.work) == files, "the project's directory changed")

        # The machine plays in a child process: a fault that ends it leaves
        # the editor running, with a message, and the temporary intro gone.
        qzpid = r.pid()
        t.keys("F5")
        wid = wait_for("the intro's window again", window)
        time.sleep(0.5)
        with open("/proc/%d/task/%d/children" % (qzpid, qzpid)) as f:
            kids = f.read().split()
        check(len(kids) == 1, "the processes qz started for the play: %r" % kids)
        os.kill(int(kids[0]), signal.SIGSEGV)
        wait_for("the editor's message", lambda: t.rowtext(0).startswith("The play ended unexpectedly (signal 11)."))
        wait_for("the window closed after the fault", lambda: window() is None)
        check(listing(r.work) == files, "the project's directory changed after the fault")
        t.keys("Escape", "Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()

    # Without an audio device the intro plays silent, and the editor says so
    # once after the play; closing the play's window ends the play, not the
    # editor.
    r = Run(qz, env="DISPLAY=%s SDL_AUDIODRIVER=nosuchdriver COLORTERM=truecolor" % display, args="DEMO", files=demo)
    try:
        shutil.copy(stub, os.path.join(r.work, "QZ.EXE"))
        t = r.t
        wait_for("the editor with the project", lambda: "DEMO" in "".join(text_of(t.screen())))
        t.keys("F5")
        wid = wait_for("the intro's window without sound", window)
        time.sleep(1.0)
        check(xdisplay.close_window(display, wid), "WM_DELETE_WINDOW could not be sent")
        wait_for("the window closed", lambda: window() is None)
        wait_for("the word on the sound", lambda: t.rowtext(0).startswith("No sound device: the intro played silent."))
        check(sum("No sound device" in row for row in text_of(t.screen())) == 1, "the word on the sound, once")
        t.keys("Escape", "Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
    finally:
        r.close()
        xvfb.terminate()
        xvfb.wait()


def case_libtext(qz):
    # Nothing but qz writes on the terminal while it owns the screen: F5 with
    # a sound library that complains on standard error (ALSA with a missing
    # configuration). Its lines come after the end, on the shell's screen.
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")
    stub = os.path.join(os.path.dirname(qz), "QZ.EXE")
    need_display()
    if not os.path.exists(stub):
        print("SKIP: the player stub is not built")
        raise SystemExit(SKIP)
    display, xvfb, xenv, window = own_display()
    r = Run(qz, env="DISPLAY=%s SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/nonexistent/qz-alsa.conf COLORTERM=truecolor"
            % display, args="DEMO", files=demo)
    try:
        shutil.copy(stub, os.path.join(r.work, "QZ.EXE"))
        t = r.t
        wait_for("the editor with the project", lambda: "DEMO" in "".join(text_of(t.screen())))
        editor = text_of(t.screen())
        t.keys("F5")
        wid = wait_for("the intro's window", window)
        time.sleep(1.5)  # the sound opened (and failed) by now
        shown = text_of(t.screen())
        check(shown == editor, "the terminal during F5: %r" % [row for row in shown if row not in editor])
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "Escape"], env=xenv, check=True)
        wait_for("the window closed", lambda: window() is None)
        # The editor again, saying (itself) that the intro played silent.
        wait_for("the editor's note", lambda: any("silent" in row for row in text_of(t.screen())))
        t.keys("Escape", "Escape")
        check(r.wait_exit() == 0, "exit status")
        r.expect_restored()
        after = text_of(t.screen())
        check(any("ALSA lib" in row for row in after), "the library's lines lost: %r" % after[:6])
    finally:
        r.close()
        xvfb.terminate()
        xvfb.wait()


CASES = {"project": case_project, "menu": case_menu, "small": case_small, "signals": case_signals, "stop": case_stop,
         "background": case_background,
         "mouse": case_mouse, "colours": case_colours, "graphics": case_graphics,
         "altkeys": case_altkeys, "screen": case_screen, "compilekill": case_compilekill, "nodisplay": case_nodisplay, "notty": case_notty,
         "preview": case_preview, "picks": case_picks,
         "libtext": case_libtext}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    qz, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    if case != "notty" and not shutil.which("tmux"):
        print("SKIP: tmux is not installed (Debian package tmux)")
        return SKIP
    # The tests run in tmux alone (its server passes this environment on),
    # also when they are started inside GNU screen.
    os.environ.pop("STY", None)
    try:
        CASES[case](qz)
    except Failure as e:
        print("FAIL %s: %s" % (case, e))
        return 1
    print("ok %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
