#!/usr/bin/python3
"""qz play's CPU share at 70 frames a second with its sound: Xvfb as the
display, SDL's dummy audio driver as the sound device (it takes the samples
at the device's pace, as a sound card does), and /proc/PID/stat read over
SECONDS once the intro runs. For the demo and the heaviest bench intro (a
32x32 font, all effects each frame, a busy 4-channel module). Then
bench_play plays the demo for LONG seconds in the same window frontend and
prints its audio queue: lowest and highest, gaps, and the drift between the
sound queued and the time that passed.

usage: play_cpu.py BUILD [SECONDS [LONG]]     (defaults 10 and 60)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchintros  # noqa: E402

if len(sys.argv) < 2:
    sys.exit(__doc__)
build = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
long_run = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
for tool in ("Xvfb",):
    if not shutil.which(tool):
        sys.exit("%s is not installed (Debian package xvfb)" % tool)
tick = os.sysconf("SC_CLK_TCK")


def cputime(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime


work = tempfile.mkdtemp(prefix="qz-play-cpu-")
procs = []
try:
    benchintros.write(build, work)
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(xvfb)
    os.close(wfd)
    num = b""
    while not num.endswith(b"\n"):
        num += os.read(rfd, 16) or sys.exit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + num.decode().strip(), SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    for intro, label in (("DEMO", "the demo"), ("B2", "32x32 letter font, all effects, 4-channel module")):
        p = subprocess.Popen([os.path.join(build, "qz"), "play", intro], cwd=work, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        procs.append(p)
        time.sleep(2.0)  # the window open, the sound begun
        if p.poll() is not None:
            sys.exit("qz play %s ended: %s" % (intro, p.stderr.read()))
        c0, t0 = cputime(p.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cputime(p.pid), time.monotonic()
        p.kill()
        p.wait()
        print("qz play %s (%s): %.1f %% of a core over %.0f s" % (intro, label, 100 * (c1 - c0) / (t1 - t0),
                                                                     t1 - t0))
        sys.stdout.flush()
    r = subprocess.run([os.path.join(build, "bench", "bench_play"), work, "DEMO.EXE", str(long_run)], env=env)
    sys.exit(r.returncode)
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(work, ignore_errors=True)
