#!/usr/bin/python3
"""PCX files from real encoders, and what an independent decoder reads from
them. Writes into the current directory, for each picture NAME:
  NAME.PCX   written by ImageMagick's convert or netpbm's ppmtopcx
  NAME.raw   the 64000 palette indices Pillow decodes from it
  NAME.pal   the 768 palette bytes Pillow reads from it
and prints the names. Fails when an encoder wrote anything but 320 x 200,
one plane of 8 bits with a 769-byte VGA palette trailer.
"""
import random
import struct
import subprocess
import sys

from PIL import Image


def ppm(path, pixels, palette):
    with open(path, "wb") as f:
        f.write(b"P6\n320 200\n255\n" + bytes(v for i in pixels for v in palette[i]))


def checked(name):
    d = open(name + ".PCX", "rb").read()
    xmin, ymin, xmax, ymax = struct.unpack_from("<HHHH", d, 4)
    if d[0] != 10 or d[3] != 8 or d[65] != 1 or (xmax - xmin, ymax - ymin) != (319, 199) or d[-769] != 12:
        sys.exit(f"{name}.PCX: not 320 x 200 with 1 plane of 8 bits and a VGA palette "
                 f"(bits {d[3]}, planes {d[65]}, {xmax - xmin + 1} x {ymax - ymin + 1})")
    im = Image.open(name + ".PCX")
    if im.mode != "P" or im.size != (320, 200):
        sys.exit(f"{name}.PCX: Pillow reads {im.mode} {im.size}")
    open(name + ".raw", "wb").write(im.tobytes())
    pal = bytes(im.getpalette())
    open(name + ".pal", "wb").write(pal + bytes(768 - len(pal)))
    print(name, flush=True)


def magick(name, *args):
    subprocess.run(["convert", "-size", "320x200", *args, "-dither", "None", "-type", "Palette",
                    "PCX:" + name + ".PCX"], check=True)
    checked(name)


def netpbm(name, pixels, palette, *opts):
    ppm(name + ".ppm", pixels, palette)
    with open(name + ".PCX", "wb") as out:
        subprocess.run(["ppmtopcx", "-8bit", *opts, name + ".ppm"], stdout=out, stderr=subprocess.DEVNULL,
                       check=True)
    checked(name)


rng = random.Random(1234)
pal256 = [(i, (i * 7) & 255, 255 - i) for i in range(256)]

magick("IMGRAD", "gradient:#102040-#f0e080", "-colors", "250")
# Grey pictures come out of ImageMagick with three planes: these are in colour.
magick("IMNOISE", "-seed", "7", "xc:red", "-attenuate", "2", "+noise", "Random", "-colors", "256")
magick("IMPLASMA", "-seed", "7", "plasma:fractal", "-colors", "256")
magick("IMSHAPES", "xc:#000010", "-fill", "#ff8000", "-draw", "circle 100,100 100,160",
       "-fill", "#00ff80", "-draw", "rectangle 200,20 300,180", "-colors", "64")
netpbm("NPNOISE", [rng.randrange(256) for _ in range(64000)], pal256)
netpbm("NPBANDS", [(y // 7 + (x // 50) * 40) % 256 for y in range(200) for x in range(320)], pal256)
netpbm("NPFEW", [((x // 64) + (y // 40) * 5) % 20 for y in range(200) for x in range(320)], pal256[:20])
