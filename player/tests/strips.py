"""Frame strips of the fade effects for docs/player.md, from DOSBox dumps.

    strips.py --player QZ.EXE --qz qz --demo examples/demo --out docs/fx [EFFECT ...]

EFFECT is a table and a number (pin13, pout11, tin2, ...); without any,
every effect of fxtest.SECOND.  The demo project is compiled with only that
fade changed (delay 0, grain 1), played in DOSBox with dumps at six frames
across the fade, and the six frames are written side by side, at half size,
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

import dosbox  # noqa: E402
import fxtest  # noqa: E402
import intro  # noqa: E402
import model  # noqa: E402

try:
    from PIL import Image
except ImportError:  # pragma: no cover
    Image = None


def frames_across(start, end, count=6):
    return sorted({start + (end - start) * k // (count - 1) for k in range(count)})


def image(dump, band=None):
    """A dump as a picture: the whole screen at half size, or (band = (top
    row, rows)) the scroller's rows at full size."""
    fb, dac = dump[:64000], dump[64000:64768]
    pal = bytes(min(255, v * 255 // 63) for v in dac)
    im = Image.frombytes("P", (320, 200), fb)
    im.putpalette(pal)
    im = im.convert("RGB")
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
    key = " /K:%d" % fxtest.key_for(table) if fxtest.key_for(table) else ""
    sw = "".join(" /D:%d" % n for n in frames)
    rc = dosbox.run(work, ["FX.EXE%s%s /T:%d" % (key, sw, end + 1)], limit=end // 40 + 60)
    shots = []
    text = table in ("tin", "tout")
    for n in frames:
        path = os.path.join(work, "QZ%06d.BIN" % n)
        if rc != 0 or not os.path.exists(path):
            return effect, "no dump of frame %d (DOSBox status %d)" % (n, rc)
        band = None
        if text:
            # the scroller's rows, from the model's bounce position
            state = model.expected(intro.Intro(data), n, fxtest.key_for(table))[2]
            h = intro.Intro(data).fh
            top = max(0, min(200 - (h + 8), state.y - 4))
            band = (top, h + 8)
        with open(path, "rb") as f:
            shots.append(image(f.read(), band))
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
    dosbox.skip_if_missing()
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
