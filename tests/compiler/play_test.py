#!/usr/bin/python3
"""qz play: the demo intro in DOSBox on a display of our own (Xvfb). The
intro must show its first picture, end on a real key press (xdotool), and
qz play must come back with DOSBox's status 0 and leave no scratch files.
Without DOSBox on PATH it says which package to install, status 1.

usage: play_test.py QZ DEMODIR STUB      (exit 77: skipped)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xdisplay  # noqa: E402

SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


qz, demodir, stub = sys.argv[1:4]
for tool, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick"), ("dosbox", "dosbox")):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (Debian package {package})")
if not os.path.exists(stub):
    skip("the player stub is not built")

work = tempfile.mkdtemp(prefix="qz-play-")
session = xdisplay.Session(work)
procs, cleanup, fail = session.procs, session.cleanup, session.fail


for name in os.listdir(demodir):
    shutil.copy(os.path.join(demodir, name), work)
shutil.copy(stub, os.path.join(work, "QZ.EXE"))
scratch = os.path.join(work, "tmp")
os.mkdir(scratch)
subprocess.run([qz, "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)

# No DOSBox: the package to install, status 1.
empty = os.path.join(work, "nobin")
os.mkdir(empty)
r = subprocess.run([qz, "play", "DEMO"], cwd=work, env=dict(os.environ, PATH=empty), capture_output=True, text=True)
if r.returncode != 1 or "package dosbox" not in r.stderr:
    fail(f"without DOSBox: status {r.returncode}, {r.stderr!r}")

env = session.start_display(SDL_AUDIODRIVER="dummy", HOME=work, TMPDIR=scratch)


def xdo(*args):
    return session.xdo(*args, timeout=30)


start = time.monotonic()
play = subprocess.Popen([qz, "play"], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
procs.append(play)
try:
    win = xdo("search", "--sync", "--name", "DOSBox").split()[0]
except subprocess.TimeoutExpired:
    fail("no DOSBox window appeared: " + (play.stdout.read().decode() if play.poll() is not None else ""))

# The first picture (a blue gradient with a sun) fades in: wait until most
# of the window is lit.
lit = 0.0
deadline = time.monotonic() + 20
while time.monotonic() < deadline and lit < 0.5:
    time.sleep(0.5)
    shot = subprocess.run(["import", "-window", win, "-depth", "8", "ppm:-"], env=env, capture_output=True)
    if shot.returncode != 0:
        continue
    parts = shot.stdout.split(maxsplit=4)
    pixels = parts[4]
    n = len(pixels) // 3
    lit = sum(1 for i in range(0, len(pixels), 3 * 97) if sum(pixels[i:i + 3]) > 60) / (n / 97)
if lit < 0.5:
    fail(f"the intro's picture did not show ({lit:.0%} of the window lit)")

xdo("windowfocus", "--sync", win)
xdo("key", "space")
try:
    status = play.wait(timeout=30)
except subprocess.TimeoutExpired:
    fail("qz play did not return after the key")
if status != 0:
    fail(f"qz play returned {status}: {play.stdout.read().decode()}")
left = os.listdir(scratch)
if left:
    fail(f"scratch files left: {left}")
print(f"qz play: the intro showed, ended on a key, returned 0 after {time.monotonic() - start:.1f} s")
cleanup()
