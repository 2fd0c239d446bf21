#!/usr/bin/env python3
"""The coordinate editor in a real window: qz --window under Xvfb, driven by
xdotool with real key presses, pointer moves and clicks.

Picks the character "A" with a click on the demo font picture, drags the cell
size over its glyph, saves the coordinate file and compares its bytes with
what the clicks give. The picture in the window is checked against the font
picture as Pillow decodes it, through its palette.

usage: xvfb_crdedit.py QZ DEMODIR      (exit 77: skipped)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import xdisplay  # noqa: E402

SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def need(tool, package):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (Debian package {package})")


qz, demodir = sys.argv[1], sys.argv[2]
need("Xvfb", "xvfb")
need("xdotool", "xdotool")
need("import", "imagemagick")
try:
    from PIL import Image
except ImportError:
    skip("Pillow is not installed (Debian package python3-pil)")

work = tempfile.mkdtemp(prefix="qz-xvfb-")
shutil.copy(os.path.join(demodir, "FONT.PCX"), work)
with open(os.path.join(demodir, "FONT.CRD"), "rb") as f:
    democrd = f.read()
# Where the demo's own coordinate file has "A" and its cell size: the clicks
# below mark the same cell.
a = 33
ax = democrd[2 + a * 3] | democrd[3 + a * 3] << 8
ay = democrd[4 + a * 3]
cw, ch = democrd[0], democrd[1]

font = Image.open(os.path.join(work, "FONT.PCX"))
assert font.mode == "P" and font.size == (320, 200)
index = font.load()
pal = font.getpalette()[:768]


def dac(c):
    """A palette colour as the window shows it: 6 bits in the DAC, 8 out."""
    v = [p // 4 for p in pal[c * 3:c * 3 + 3]]
    return tuple((x << 2) | (x >> 4) for x in v)


session = xdisplay.Session(work)
procs, cleanup, fail = session.procs, session.cleanup, session.fail
env = session.start_display()
xdo = session.xdo


app = subprocess.Popen([qz, "--window"], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
procs.append(app)
try:
    win = xdo("search", "--sync", "--name", "^qz$").split()[0]
except subprocess.TimeoutExpired:
    fail("no qz window appeared: " + (app.stdout.read().decode() if app.poll() is not None else ""))
geo = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", win).split())
ww, wh = int(geo["WIDTH"]), int(geo["HEIGHT"])
xdo("windowfocus", "--sync", win)

# The picture of 320x200 shows at 4:3, the largest whole multiple, centred.
k = min(ww // 320, wh // 240)
if k < 1:
    fail(f"window of {ww}x{wh} is too small")
rx, ry, rw, rh = (ww - 320 * k) // 2, (wh - 240 * k) // 2, 320 * k, 240 * k


def centre(px, py):
    return rx + (2 * px + 1) * rw // 640, ry + (2 * py + 1) * rh // 400


def shot():
    r = subprocess.run(["import", "-window", win, "-depth", "8", "ppm:-"], env=env, capture_output=True,
                       timeout=15)
    if r.returncode != 0:
        return None
    data = r.stdout
    parts = data.split(maxsplit=4)  # P6, width, height, maxval, pixels
    w, h = int(parts[1]), int(parts[2])
    pixels = parts[4]
    return lambda x, y: tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3])


def picture(px, py, s, inverted=False):
    """Whether the window shows picture pixel px, py (its complement, inverted)."""
    c = index[px, py]
    return s(*centre(px, py)) == dac(255 - c if inverted else c)


samples = [(x, y) for y in range(3, 200, 17) for x in range(5, 320, 23)]


def graphics_shown(s):
    good = sum(picture(x, y, s) for x, y in samples)
    return good >= len(samples) * 9 // 10  # a box or the pointer may cover a few


def wait(what, pred, timeout=15):
    end = time.time() + timeout
    while time.time() < end:
        if app.poll() is not None:
            fail(f"qz ended while waiting for {what}: " + app.stdout.read().decode())
        s = shot()
        if s and pred(s):
            return
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def edge_shows_inverted(points):
    """A box edge is drawn where its pixels show the complement's colour
    (pixels whose colour and complement look alike can't tell)."""
    telling = [(x, y) for x, y in points if dac(index[x, y]) != dac(255 - index[x, y])]
    if not telling:
        fail("no pixel of the box edge tells the box from the picture")
    return lambda s: all(picture(x, y, s, inverted=True) for x, y in telling)


# Main menu, coordinate editor, font picture FONT.
xdo("type", "--delay", "30", "1")
xdo("type", "--delay", "30", "FONT")
xdo("key", "Return")
# Cell picking for "A": the font picture in graphics mode, a box of 5x5
# (the fresh table's size) following the pointer.
xdo("type", "--delay", "30", "A")
wait("the font picture", graphics_shown)
xdo("mousemove", "--window", win, *centre(ax, ay))
wait("the cell box at the pointer", edge_shows_inverted([(ax + i, ay) for i in range(5)] +
                                                        [(ax, ay + i) for i in range(1, 5)]))
xdo("click", "1")
wait("the table screen", lambda s: not graphics_shown(s))

# Size selection: press on the glyph's top-left corner, drag to its
# bottom-right one, release there.
xdo("key", "alt+z")
wait("the font picture for the size", graphics_shown)
x1, y1 = ax + cw - 1, ay + ch - 1
xdo("mousemove", "--window", win, *centre(ax, ay))
xdo("mousedown", "1")
xdo("mousemove", "--window", win, *centre((ax + x1) // 2, (ay + y1) // 2))
xdo("mousemove", "--window", win, *centre(x1, y1))
# The dragged box reaches the corner (edge pixels away from the pointer).
far = [(x1, y) for y in range(ay + 1, y1 - 8)] + [(x, y1) for x in range(ax, x1 - 8)]
wait("the dragged box", edge_shows_inverted(far))
xdo("mouseup", "1")
wait("the table screen after the size", lambda s: not graphics_shown(s))

# Save as OUT.CRD, leave the editor and the program.
xdo("key", "alt+s")
xdo("type", "--delay", "30", "OUT")
xdo("key", "Return")
out = os.path.join(work, "OUT.CRD")
end = time.time() + 15
while not os.path.exists(out) and time.time() < end:
    time.sleep(0.1)
if not os.path.exists(out):
    fail("OUT.CRD was not saved")
xdo("key", "Escape")
xdo("key", "Escape")
try:
    rc = app.wait(timeout=15)
except subprocess.TimeoutExpired:
    fail("qz did not end after Esc, Esc")
if rc != 0:
    fail(f"qz ended with {rc}: " + app.stdout.read().decode())

with open(out, "rb") as f:
    got = f.read()
want = bytearray([cw, ch] + [0xFF, 0xFF, 0] * 95 + [got[-1] if len(got) == 288 else 0])
want[2 + a * 3:5 + a * 3] = bytes([ax & 0xFF, ax >> 8, ay])
if got != bytes(want):
    diff = [i for i in range(min(len(got), len(want))) if got[i] != want[i]]
    fail(f"OUT.CRD is {len(got)} bytes, differs from the clicks' result at {diff[:10]}")
if got[:2] != democrd[:2] or got[2 + a * 3:5 + a * 3] != democrd[2 + a * 3:5 + a * 3]:
    fail("the picked cell and size differ from the demo's own coordinate file")
print(f"OK: A at {ax},{ay}, cell {cw}x{ch}, window {ww}x{wh}, scale {k}")
cleanup()
