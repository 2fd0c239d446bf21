#!/usr/bin/python3
"""qz picture on files that real encoders wrote (Pillow, ImageMagick): every
format it reads decodes to the picture that went in, and what it can't read
gets one line, status 1 and no file.  picture_test.py QZ"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

qz = os.path.abspath(sys.argv[1])
failures = []


def fail(msg):
    failures.append(msg)
    print("picture_test: " + msg, file=sys.stderr)


def shown(path):
    im = Image.open(path)
    idx = np.asarray(im, dtype=np.uint8)
    pal = np.array(im.getpalette()[:768], dtype=np.int32).reshape(-1, 3)
    return (pal // 4 * 255 // 63)[idx].astype(np.float64), idx


def run(*args):
    return subprocess.run([qz, "picture", *args], capture_output=True, text=True)


work = tempfile.mkdtemp()
os.chdir(work)
try:
    # A 4:3 test card: a smooth field, hard edges, a transparent square.
    y, x = np.mgrid[0:300, 0:400]
    card = np.zeros((300, 400, 4), dtype=np.uint8)
    card[..., 0] = x * 255 // 399
    card[..., 1] = y * 255 // 299
    card[..., 2] = np.where((x // 50 + y // 50) % 2 == 0, 200, 40)
    card[..., 3] = 255
    card[100:200, 150:250, 3] = 0  # transparent: black in the intro
    rgba = Image.fromarray(card, "RGBA")
    flat = np.array(card[..., :3])
    flat[100:200, 150:250] = 0
    rgb = Image.fromarray(flat, "RGB")
    rgb.save("card.png")
    ref = np.asarray(rgb.resize((320, 200), Image.BOX), dtype=np.float64)

    # name, how it is written (the encoder), least PSNR in dB against ref
    files = [
        ("rgba.png", lambda f: rgba.save(f), 30),
        ("grey16.png", lambda f: subprocess.run(["convert", "card.png", "-colorspace", "Gray", "-depth", "16", f],
                                               check=True), 0),
        ("photo.jpg", lambda f: rgb.save(f, quality=90), 26),
        ("progressive.jpg", lambda f: rgb.save(f, quality=90, progressive=True), 26),
        ("grey.jpg", lambda f: rgb.convert("L").save(f), 0),
        ("interlaced.gif", lambda f: subprocess.run(["convert", "card.png", "-interlace", "GIF", f], check=True), 27),
        ("transparent.gif", lambda f: rgba.save(f, transparency=0), 27),
        ("truecolour.bmp", lambda f: rgb.save(f), 30),
        ("palette.bmp", lambda f: rgb.quantize(256).save(f), 27),
        ("im32.bmp", lambda f: subprocess.run(["convert", "card.png", "-alpha", "on", "BMP3:" + f], check=True), 30),
        ("palette.pcx", lambda f: rgb.quantize(256).save(f), 27),
        ("truecolour.pcx", lambda f: subprocess.run(["convert", "card.png", "-type", "TrueColor", "PCX:" + f],
                                                    check=True), 30),
    ]
    for name, write, least in files:
        write(name)
        r = run(name, "OUT", "--stretch", "--colors", "239")
        if r.returncode != 0:
            fail(f"{name}: status {r.returncode}: {r.stderr.strip()}")
            continue
        got, idx = shown("OUT.PCX")
        if idx.shape != (200, 320) or idx.max() > 238:
            fail(f"{name}: {idx.shape}, highest index {idx.max()}")
        if least:
            mse = np.mean((got - ref) ** 2)
            db = 10 * np.log10(255 ** 2 / mse)
            if db < least:
                fail(f"{name}: {db:.1f} dB from the card, less than {least}")
        # the transparent square and the black of the card: dark in the middle
        if got[100:120, 150:170].mean() > 40 and "grey" not in name:
            fail(f"{name}: the black square is {got[100:120, 150:170].mean():.0f} bright")
        os.remove("OUT.PCX")
    # Photos as cameras store them, with the Exif orientation that says how to
    # turn them: the picture comes out as Pillow turns it.
    from PIL import ImageOps
    y, x = np.mgrid[0:150, 0:200]
    marks = np.zeros((150, 200, 3), dtype=np.uint8)
    marks[..., 0] = np.where(x < 60, 255, 0)   # red at the left
    marks[..., 1] = np.where(y < 40, 255, 0)   # green at the top
    marks[..., 2] = 90
    for o in range(1, 9):
        exif = Image.Exif()
        exif[0x0112] = o
        Image.fromarray(marks).save(f"o{o}.jpg", quality=95, exif=exif)
        want = ImageOps.exif_transpose(Image.open(f"o{o}.jpg")).convert("RGB").resize((320, 200), Image.BOX)
        r = run(f"o{o}.jpg", "OUT", "--stretch")
        if r.returncode != 0:
            fail(f"orientation {o}: {r.stderr.strip()}")
            continue
        got, _ = shown("OUT.PCX")
        db = 10 * np.log10(255 ** 2 / np.mean((got - np.asarray(want, dtype=np.float64)) ** 2))
        if db < 25:
            fail(f"orientation {o}: {db:.1f} dB from the picture turned as Pillow turns it")
        os.remove("OUT.PCX")
    # Damaged and unsupported files: one line, status 1, nothing written.
    data = open("photo.jpg", "rb").read()
    png = open("rgba.png", "rb").read()
    bad = {
        "cut.jpg": data[: len(data) // 2],
        "cut.png": png[: len(png) // 2],
        "header.png": png[:20],
        "empty.gif": b"",
        "cut.gif": open("interlaced.gif", "rb").read()[:300],
        "cut.bmp": open("truecolour.bmp", "rb").read()[:5000],
        "cut.pcx": open("palette.pcx", "rb").read()[:3000],
        "text.png": b"a picture, honest\n",
    }
    subprocess.run(["convert", "card.png", "-colorspace", "CMYK", "cmyk.jpg"], check=True)
    subprocess.run(["convert", "card.png", "-type", "Palette", "-compress", "RLE", "BMP3:rle.bmp"], check=True)
    for name, b in bad.items():
        with open(name, "wb") as f:
            f.write(b)
    for name in list(bad) + ["cmyk.jpg", "rle.bmp"]:
        r = run(name, "OUT")
        lines = r.stderr.strip().split("\n")
        if r.returncode != 1 or len(lines) != 1 or not lines[0].startswith("qz: " + name + ": "):
            fail(f"{name}: status {r.returncode}, said {r.stderr!r}")
        if os.path.exists("OUT.PCX"):
            fail(f"{name}: OUT.PCX written")
    for args, status in [(["card.png", "LONGERNAME"], 2), (["card.png", "sub/OUT"], 2), (["card.png"], 2),
                         (["card.png", "OUT", "--colors", "1"], 2), (["missing.png", "OUT"], 1)]:
        r = run(*args)
        if r.returncode != status or r.stdout or len(r.stderr.strip().split("\n")) != 1:
            fail(f"{args}: status {r.returncode} (not {status}), said {r.stdout!r} {r.stderr!r}")
finally:
    os.chdir("/")
    shutil.rmtree(work)
print(f"picture_test: {len(files)} encoders' files, 8 orientations, {len(bad) + 2} refused" if not failures else "")
sys.exit(1 if failures else 0)
