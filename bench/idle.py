#!/usr/bin/env python3
"""Idle qz at its prompts: wake-ups a second and the share of a core, at the
main menu, in the project editor and in cell picking, in a terminal (a
pseudo-terminal of 80x25; cell picking opens its window there) and in a
window (qz --window), on an Xvfb display of its own.

A wake-up is a return of the program from a wait: the voluntary context
switches of all its threads, read from /proc, over the measured stretch.

usage: bench/idle.py QZ DEMODIR [SECONDS]      (default 5 seconds a place)
Needs Xvfb and xdotool (Debian packages xvfb, xdotool).
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
sys.path.insert(0, here)
import term_pty  # noqa: E402
import xdisplay  # noqa: E402


def counters(pid):
    """(wake-ups, CPU ticks) of the process so far, all threads."""
    wakes = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        wakes += int(line.split()[1])
        except OSError:
            pass
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return wakes, int(fields[11]) + int(fields[12])


def measure(pid, seconds):
    w0, t0 = counters(pid)
    s0 = time.perf_counter()
    time.sleep(seconds)
    w1, t1 = counters(pid)
    wall = time.perf_counter() - s0
    return (w1 - w0) / wall, 100.0 * (t1 - t0) / os.sysconf("SC_CLK_TCK") / wall


def terminal(qz, work, env):
    """qz on a pseudo-terminal of 80x25 (term_pty.py's), in the environment given."""
    os.environ.update(env)
    return term_pty.Qz(qz, work)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    qz, demodir = os.path.abspath(sys.argv[1]), sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("idle: %s is missing" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="qz-idle-")
    shutil.copy(os.path.join(demodir, "FONT.PCX"), work)
    session = xdisplay.Session(work)
    env = session.start_display()
    env.pop("QZ_ESCDELAY", None)
    rows = []

    def settle():
        time.sleep(1.0)

    # The terminal.
    t = terminal(qz, work, env)
    try:
        t.wait_for(b"Make Loader")
        settle()
        rows.append(("terminal", "main menu", *measure(t.pid, seconds)))
        t.send(b"a")
        t.wait_for(b"Change Background")
        settle()
        rows.append(("terminal", "project editor", *measure(t.pid, seconds)))
        t.send(b"\x1b")
        t.quiet()
        t.send(b"1")
        t.wait_for(b"Font PCX X")
        t.send(b"FONT\r")
        t.wait_for(b"Character Size")
        t.send(b"A")
        win = session.xdo("search", "--sync", "--name", "^qz$").split()[0]
        settle()
        rows.append(("terminal", "cell picking (its window)", *measure(t.pid, seconds)))
        session.xdo("windowfocus", "--sync", win)
        session.xdo("key", "Escape")
    finally:
        t.kill()

    # The window.
    app = subprocess.Popen([qz, "--window"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    session.procs.append(app)
    win = session.xdo("search", "--sync", "--name", "^qz$").split()[0]
    session.xdo("windowfocus", "--sync", win)
    settle()
    rows.append(("window", "main menu", *measure(app.pid, seconds)))
    session.xdo("type", "--delay", "30", "a")
    settle()
    rows.append(("window", "project editor", *measure(app.pid, seconds)))
    session.xdo("key", "Escape")
    session.xdo("type", "--delay", "30", "1")
    session.xdo("type", "--delay", "30", "FONT")
    session.xdo("key", "Return")
    time.sleep(0.5)
    session.xdo("type", "--delay", "30", "A")
    settle()
    rows.append(("window", "cell picking", *measure(app.pid, seconds)))
    session.xdo("key", "Escape")
    app.terminate()
    app.wait()

    print("%-10s %-28s %14s %12s" % ("frontend", "idle at", "wake-ups / s", "CPU share"))
    for fe, where, wakes, cpu in rows:
        print("%-10s %-28s %14.1f %11.2f%%" % (fe, where, wakes, cpu))
    print("[%g s a place, Xvfb display, %s]" % (seconds, qz))
    session.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
