"""Frame strips of the fade effects for docs/player.md, from qz play --shot.

    strips.py --player QZ.EXE --qz qz --demo examples/demo --out docs/fx [--sheet] [EFFECT ...]

EFFECT is a table and a number (pin13, pout11, tin2, ...); without any,
every effect of fxtest.SECOND.  The demo project is compiled with only that
fade changed (delay 0, grain 1), played on qz's machine with shots of six
frames across the fade, and the six frames are written side by side, at half size,
to OUT/<effect>.png (for the text fades: the scroller's rows at full size,
the six frames one under the other).  With --sheet also a contact sheet of
twelve frames across the fade, each with its number, four to a row, to
OUT/<effect>-sheet.png.  Needs Pillow (Debian's python3-pil).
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
import tfx  # noqa: E402

try:
    from PIL import Image, ImageDraw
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
    sheet = frames_across(max(1, start - 1), end, 12) if args.sheet else []
    key = ["--key", str(fxtest.key_for(table))] if fxtest.key_for(table) else []
    shots = []
    for n in sorted(set(frames) | set(sheet)):
        shots += ["--shot", str(n), "F%06d.PNG" % n]
    done = subprocess.run([args.qz, "play", *key, *shots, "FX"], cwd=work, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        return effect, "qz play: " + done.stdout.strip()
    text = table in ("tin", "tout")

    def shot(n):
        path = os.path.join(work, "F%06d.PNG" % n)
        band = None
        if text:
            # the scroller's rows, from the model's bounce position
            # (and the band's room above and below them, if the effect has it)
            state = model.expected(intro.Intro(data), n, fxtest.key_for(table))[2]
            h = intro.Intro(data).fh
            room = state.room if number in tfx.VERTICAL else 0
            rows = h + 2 * room + 8
            top = max(0, min(200 - rows, state.y - room - 4))
            band = (top, rows)
        return image(path, band)
    shots = [shot(n) for n in frames]
    if sheet:
        contact_sheet([(n, shot(n)) for n in sheet], "%s-%d-sheet.png" % (table, number), args.out)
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


def contact_sheet(tiles, name, out_dir):
    """Frames (number, image) four to a row, each with its number."""
    w, h = tiles[0][1].size
    rows = (len(tiles) + 3) // 4
    out = Image.new("RGB", (4 * (w + 2) - 2, rows * (h + 2) - 2), (255, 255, 255))
    draw = ImageDraw.Draw(out)
    for k, (n, im) in enumerate(tiles):
        x, y = (k % 4) * (w + 2), (k // 4) * (h + 2)
        out.paste(im, (x, y))
        label = "frame %d" % n
        draw.text((x + 3, y + 2), label, fill=(0, 0, 0))
        draw.text((x + 2, y + 1), label, fill=(255, 255, 255))
    out.save(os.path.join(out_dir, name), optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--qz", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sheet", action="store_true", help="also a contact sheet of twelve frames")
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
