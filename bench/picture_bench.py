#!/usr/bin/python3
"""qz picture against README's ImageMagick recipe on real photos.

Both make a 320x200 PCX of the whole photo (qz picture --stretch; convert
-resize '320x200!' -dither None -colors 240 -type Palette). Each result is
read as the VGA shows it (palette bytes divided by 4, 6-bit registers) and
compared with the photo scaled by Pillow's Lanczos filter, both slightly
blurred (1-2-1 each way) so that dithering counts as the eye sees it: the
PSNR in dB, and the median time of three runs.

  picture_bench.py QZ [PHOTO...]        the table (default: Debian's
                                        mate-backgrounds nature photos)
  picture_bench.py --check QZ PHOTO...  a test: each qz picture decodes to
                                        320x200 with no index above 238 and
                                        is at least as close as the recipe
Status 77 when a photo or ImageMagick is missing.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

PHOTOS = "/usr/share/backgrounds/mate/nature/*.jpg"


def shown(path):
    """The picture's pixels as the registers show them (0 to 255), its indices."""
    im = Image.open(path)
    assert im.mode == "P", f"{path}: mode {im.mode}"
    idx = np.asarray(im, dtype=np.uint8)
    pal = np.array(im.getpalette()[:768] + [0] * (768 - len(im.getpalette()[:768])), dtype=np.int32)
    dac = (pal // 4) * 255 // 63 + ((pal // 4) * 255 % 63 >= 32)
    return dac.reshape(256, 3)[idx].astype(np.float64), idx


def blur(a):
    p = np.pad(a, ((1, 1), (1, 1), (0, 0)), mode="edge")
    a = (p[:, :-2] + 2 * p[:, 1:-1] + p[:, 2:]) / 4
    return (a[:-2] + 2 * a[1:-1] + a[2:]) / 4


def psnr(ref, got):
    mse = np.mean((blur(ref) - blur(got)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def timed(cmd, cwd):
    times = []
    for _ in range(3):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return sorted(times)[1]


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    qz = os.path.abspath(args[0])
    photos = args[1:] or sorted(glob.glob(PHOTOS))
    if not photos or not all(os.path.exists(p) for p in photos) or not shutil.which("convert"):
        print("picture_bench: photos or ImageMagick missing (mate-backgrounds, imagemagick)", file=sys.stderr)
        return 77
    work = tempfile.mkdtemp()
    failed = 0
    try:
        print(f"{'photo':<18} {'size':>10} {'qz dB':>7} {'IM dB':>7} {'qz s':>6} {'IM s':>6}")
        for photo in photos:
            name = os.path.basename(photo)
            src = Image.open(photo).convert("RGB")
            ref = np.asarray(src.resize((320, 200), Image.LANCZOS), dtype=np.float64)
            qzcmd = [qz, "picture", photo, "QZOUT", "--stretch"]
            imcmd = ["convert", photo, "-resize", "320x200!", "-dither", "None", "-colors", "240",
                     "-type", "Palette", "PCX:" + os.path.join(work, "IMOUT.PCX")]
            tq = ti = 0.0
            if check:
                subprocess.run(qzcmd, check=True, cwd=work, stdout=subprocess.DEVNULL)
                subprocess.run(imcmd, check=True)
            else:
                tq, ti = timed(qzcmd, work), timed(imcmd, work)
            got, idx = shown(os.path.join(work, "QZOUT.PCX"))
            im, _ = shown(os.path.join(work, "IMOUT.PCX"))
            pq, pi = psnr(ref, got), psnr(ref, im)
            print(f"{name:<18} {src.width:>5}x{src.height:<4} {pq:7.2f} {pi:7.2f} {tq:6.3f} {ti:6.3f}")
            if check:
                problems = []
                if idx.shape != (200, 320):
                    problems.append(f"{idx.shape[1]}x{idx.shape[0]}, not 320x200")
                if idx.max() > 238:
                    problems.append(f"colour {idx.max()} used")
                if pq < pi:
                    problems.append(f"PSNR {pq:.2f} dB below the recipe's {pi:.2f}")
                for p in problems:
                    print(f"picture_bench: {name}: {p}", file=sys.stderr)
                failed += bool(problems)
    finally:
        shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
