#!/usr/bin/python3
"""The demo's web page (qz export --html) playing in headless Chromium with
its sound: the page's size, the frames it shows a second and the CPU of all
the browser's processes over SECONDS once it plays (/proc/PID/stat), and
the same for the page holding a still frame.

usage: bench/page_cpu.py BUILD [SECONDS] [RUNS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "export"))
import chromium  # noqa: E402

build = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
tick = os.sysconf("SC_CLK_TCK")


def tree(pid):
    """pid and all its descendants."""
    kids = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                ppid = int(open("/proc/%s/stat" % p).read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError):
                continue
            kids.setdefault(ppid, []).append(int(p))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += kids.get(p, [])
    return out


def kind(pid):
    """The browser process's --type (renderer, gpu-process, utility, ...)."""
    try:
        args = open("/proc/%d/cmdline" % pid, "rb").read().replace(b"\0", b" ").split()
    except OSError:
        return "?"
    for a in args:
        if a.startswith(b"--type="):
            return a[7:].decode()
    return "browser"


def cpu(pids):
    """Seconds of CPU by kind of process."""
    by = {}
    for p in pids:
        try:
            f = open("/proc/%d/stat" % p).read().rsplit(")", 1)[1].split()
            k = kind(p)
            by[k] = by.get(k, 0) + (int(f[11]) + int(f[12])) / tick
        except (OSError, IndexError):
            pass
    return by


work = tempfile.mkdtemp(prefix="qz-pagecpu-")
try:
    demo = os.path.join(root, "examples", "demo")
    for f in os.listdir(demo):
        shutil.copy(os.path.join(demo, f), work)
    shutil.copy(os.path.join(build, "QZ.EXE"), work)
    qz = os.path.join(build, "qz")
    subprocess.run([qz, "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(work, "QZ.EXE"))
    subprocess.run([qz, "export", "--html", "demo.html", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    page = os.path.join(work, "demo.html")
    print("the demo's page: %d bytes" % os.path.getsize(page))
    # The runs, then one of the page showing a still frame (#frame=400): what
    # the browser takes for a page that does nothing.
    for run in list(range(runs)) + ["still"]:
        b = chromium.Browser(chromium.find())
        try:
            b.open("file://" + page + ("#frame=400" if run == "still" else ""))
            b.waitfor("window.qz && qz.state === '%s'" % ("frame" if run == "still" else "running"), 30)
            b.click(640, 480)
            time.sleep(2)
            pids = tree(b.proc.pid)
            c0, f0, t0 = cpu(pids), b.evaluate("qz.frames"), time.time()
            time.sleep(seconds)
            c1, f1, t1 = cpu(tree(b.proc.pid)), b.evaluate("qz.frames"), time.time()
            state = b.evaluate("qz.state")
            dt = t1 - t0
            parts = ", ".join("%s %.1f" % (k, 100 * (c1[k] - c0.get(k, 0)) / dt) for k in sorted(c1))
            print("%s: %.1f frames a second, CPU %.1f %% of one core (all the browser's processes: %s), %s" %
                  ("still frame" if run == "still" else "run %d" % (run + 1), (f1 - f0) / dt,
                   100 * (sum(c1.values()) - sum(c0.values())) / dt, parts, state))
        finally:
            b.close()
finally:
    shutil.rmtree(work, ignore_errors=True)
