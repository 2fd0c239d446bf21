"""Frame strips of the fade effects for docs/player.md, from qz play --shot.

    strips.py --player QZ.EXE --qz qz --demo examples/demo --out docs/fx [EFFECT ...]

EFFECT is a table and a number (pin13, pout11, tin2, ...); without any,
every effect of fxtest.SECOND.  The demo project is compiled with only that
fade changed (delay 0, grain 1), played on qz's machine with shots of six
frames across the fade, and the six frames are written side by side, at half size,
to OUT/<effect>.png (for the text fades: the scroller's rows at full size,
the six frames one under the other).  Needs Pillow (Debian's python3-pil).
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fxtest  # noqa: E402
import intro  # noqa: E402
import model  # noqa: E402

try:
    from PIL import Image
except ImportError:  # pragma: no cover
    Image = None


def frames_across(start, end, count=6):
    return sorted({start + (end - start) * k // (count - 1) for k in range(count)})


def image(path, band=None):
    """A shot as a picture: the whole screen at half size, or (band = (top
    row, rows)) the scroller's rows at full size."""
    im = Image.open(path).convert("RGB")
    if band:
        top, rows = band
        return im.crop((0, top, 320, top + rows))
    return im.resize((160, 100), Image.BOX)


def strip(args, effect, tmp):
    table = effect.rstrip("0123456789")
    number = int(effect[len(table):])
    work = os.path.join(tmp, effect)
    shutil.copytree(args.demo, work)
    shutil.copy(args.player, os.path.join(work, "QZ.EXE"))
    with open(os.path.join(work, "DEMO.QZ"), "rb") as f:
        project = bytearray(f.read())
    misc = fxtest.settings(project[225:], table, number)
    if table == "tout":
        # the picture dims slowly while the text goes
        misc[intro.M_FADEOUT] = 1
        misc[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 2] = bytes([3, 1])
    project[225:] = misc
    with open(os.path.join(work, "FX.QZ"), "wb") as f:
        f.write(project)
    done = subprocess.run([args.qz, "compile", "FX.QZ", "FX.EXE"], cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        return effect, "qz compile: " + done.stdout.strip()
    with open(os.path.join(work, "FX.EXE"), "rb") as f:
        data = f.read()
    start, end = fxtest.fade_frames(data, table)
    frames = frames_across(max(1, start - 1), end)
    key = ["--key", str(fxtest.key_for(table))] if fxtest.key_for(table) else []
    shots = []
    for n in frames:
        shots += ["--shot", str(n), "F%06d.PNG" % n]
    done = subprocess.run([args.qz, "play", *key, *shots, "FX"], cwd=work, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        return effect, "qz play: " + done.stdout.strip()
    shots = []
    text = table in ("tin", "tout")
    for n in frames:
        path = os.path.join(work, "F%06d.PNG" % n)
        band = None
        if text:
            # the scroller's rows, from the model's bounce position
            state = model.expected(intro.Intro(data), n, fxtest.key_for(table))[2]
            h = intro.Intro(data).fh
            top = max(0, min(200 - (h + 8), state.y - 4))
            band = (top, h + 8)
        shots.append(image(path, band))
    if text:
        w, hh = shots[0].size
        out = Image.new("RGB", (w, len(shots) * (hh + 2) - 2), (255, 255, 255))
        for k, im in enumerate(shots):
            out.paste(im, (0, k * (hh + 2)))
    else:
        out = Image.new("RGB", (len(shots) * 162 - 2, 100), (255, 255, 255))
        for k, im in enumerate(shots):
            out.paste(im, (k * 162, 0))
    name = "%s-%d.png" % (table, number)
    out.save(os.path.join(args.out, name), optimize=True)
    return effect, "%s: frames %s" % (name, ", ".join(map(str, frames)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--qz", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("effects", nargs="*")
    args = ap.parse_args()
    if Image is None:
        print("strips.py needs Pillow (python3-pil); run it with /usr/bin/python3")
        return 1
    args.player, args.qz = os.path.abspath(args.player), os.path.abspath(args.qz)
    os.makedirs(args.out, exist_ok=True)
    effects = args.effects or ["%s%d" % k for k in sorted(fxtest.SECOND)]
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(4) as ex:
            for effect, what in ex.map(lambda e: strip(args, e, tmp), effects):
                print("%s: %s" % (effect, what))
    return 0


if __name__ == "__main__":
    sys.exit(main())
