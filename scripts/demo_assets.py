#!/usr/bin/python3
"""Pieces of the demo workspace that no picture tool makes: the font picture
as a PPM (glyphs of a Debian console font, for ppmtopcx), its palette and its
coordinate file, the ANSI screen, the text and the project file; and checks
of the PCX files that the tools wrote.

Used by make-demo.sh; each subcommand writes into the current directory.
"""
import gzip
import struct
import sys

CELLW, CELLH = 16, 32          # console glyphs of 8 x 16, doubled
COLS = 320 // CELLW            # 20 cells a row, 5 rows for the 95 characters
FONTCOLOURS = list(range(241, 256))  # glyph colours; far above the backgrounds' indices


def psf_glyphs(path):
    """The 256 bitmaps of a PSF1 console font, rows of one byte."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    height = data[3]
    return [data[4 + c * height: 4 + (c + 1) * height] for c in range(256)], height


def palette():
    """256 distinct colours: 0 black (the transparent colour of the player),
    241 to 255 the glyphs' gradient from gold to red, the rest unused greys."""
    pal = [(0, 0, 0)] + [(i, i, 255 - i) for i in range(1, 241)]
    for k, _ in enumerate(FONTCOLOURS):
        t = k / (len(FONTCOLOURS) - 1)
        pal.append((255, int(230 - 170 * t), int(60 - 40 * t)))
    assert len(pal) == 256 and len(set(pal)) == 256
    return pal


def font(psf):
    glyphs, height = psf_glyphs(psf)
    assert height == 16, "an 8 x 16 console font"
    pal = palette()
    index = [[0] * 320 for _ in range(200)]
    crd = bytearray([CELLW, CELLH])
    for c in range(32, 127):
        k = c - 32
        x0, y0 = (k % COLS) * CELLW, (k // COLS) * CELLH
        for gy in range(16):
            bits = glyphs[c][gy]
            for gx in range(8):
                if bits & (0x80 >> gx):
                    for dy in range(2):
                        y = gy * 2 + dy
                        colour = FONTCOLOURS[y * len(FONTCOLOURS) // CELLH]
                        for dx in range(2):
                            index[y0 + y][x0 + gx * 2 + dx] = colour
        crd += struct.pack("<HB", x0, y0)
    crd.append(0)  # the spare byte
    assert len(crd) == 288
    with open("FONT.ppm", "wb") as f:
        f.write(b"P6\n320 200\n255\n")
        f.write(bytes(v for row in index for i in row for v in pal[i]))
    with open("FONTPAL.ppm", "wb") as f:
        f.write(b"P6\n256 1\n255\n" + bytes(v for rgb in pal for v in rgb))
    with open("FONT.raw", "wb") as f:  # the indices the PCX must decode to
        f.write(bytes(i for row in index for i in row))
    with open("FONT.CRD", "wb") as f:
        f.write(crd)


def ansi():
    """80 x 25 cells of character and attribute: a framed closing screen."""
    cells = [[(0x20, 0x07)] * 80 for _ in range(25)]

    def put(x, y, text, attr):
        for i, ch in enumerate(text.encode("cp437")):
            cells[y][x + i] = (ch, attr)

    for y in range(25):
        for x in range(80):
            cells[y][x] = (0xB0, 0x01)  # light shade, blue
    x0, y0, x1, y1 = 14, 7, 65, 17
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge_h, edge_v = y in (y0, y1), x in (x0, x1)
            ch = {(True, True): None, (True, False): 0xCD, (False, True): 0xBA}.get((edge_h, edge_v), 0x20)
            cells[y][x] = (ch if ch is not None else 0x20, 0x1F)
    cells[y0][x0], cells[y0][x1], cells[y1][x0], cells[y1][x1] = (0xC9, 0x1F), (0xBB, 0x1F), (0xC8, 0x1F), (0xBC, 0x1F)
    put(x0 + 2, y0 + 2, "THE DEMO INTRO".center(x1 - x0 - 3), 0x1E)
    put(x0 + 2, y0 + 4, "Two pictures, a scroller in a console font,".center(x1 - x0 - 3), 0x1B)
    put(x0 + 2, y0 + 5, "and this screen at the end.".center(x1 - x0 - 3), 0x1B)
    put(x0 + 2, y0 + 8, "Made by make-demo.sh".center(x1 - x0 - 3), 0x17)
    data = bytes(b for row in cells for cell in row for b in cell)
    assert len(data) == 4000
    with open("DEMO.BIN", "wb") as f:
        f.write(data)


TEXT = [
    "Welcome to the demo intro!   ",
    "The font is a Debian console font drawn twice its size, ",
    "the pictures come from ImageMagick and netpbm.   ",
    "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~   ",
    "That is all - see you!   ",
]


def text():
    with open("DEMO.TXT", "wb") as f:
        f.write("\r\n".join(TEXT).encode("ascii") + b"\r\n\x1a")


def name(s):
    b = s.encode("ascii")
    assert len(b) <= 8
    return b + bytes(9 - len(b))


def project():
    """DEMO.QZ: the qzrec image (225 bytes), then the miscrec image (900)."""
    qz = bytearray()
    backs = ["BACK1", "BACK2"] + [""] * 18
    for b in backs:
        qz += name(b)
    qz += name("FONT") + name("") + name("FONT") + name("DEMO") + name("DEMO")
    assert len(qz) == 225
    misc = bytearray(900)
    struct.pack_into("<HHBBBBBB", misc, 0, 0, 319, 2, 0, 40, 150, 1, 1)
    misc[100:104] = bytes([1, 1, ord("U"), 0])   # picture fade-in: delay, grain, direction
    misc[110:114] = bytes([1, 1, ord("D"), 0])   # picture fade-out
    misc[120:122] = bytes([0, ord("U")])
    misc[126:128] = bytes([0, ord("D")])
    misc[99] = 1                                  # fade types: palette fades
    misc[109] = 1
    misc[899] = 24
    with open("DEMO.QZ", "wb") as f:
        f.write(bytes(qz) + bytes(misc))


def check(path, rawpath=None, maxindex=255):
    """A PCX file as the system reads it: 320 x 200, 1 plane of 8 bits, the
    VGA palette behind byte 12; Pillow's decoding, compared with what was
    meant where a .raw file of the indices is given."""
    from PIL import Image

    d = open(path, "rb").read()
    bad = []
    if d[0] != 10 or d[2] != 1:
        bad.append("not a run-length PCX file")
    if d[3] != 8 or d[65] != 1:
        bad.append(f"{d[65]} plane(s) of {d[3]} bits, not 1 plane of 8 bits")
    xmin, ymin, xmax, ymax = struct.unpack_from("<HHHH", d, 4)
    if (xmax - xmin + 1, ymax - ymin + 1) != (320, 200):
        bad.append(f"{xmax - xmin + 1} x {ymax - ymin + 1}, not 320 x 200")
    if struct.unpack_from("<H", d, 66)[0] != 320:
        bad.append("rows are not 320 bytes")
    if len(d) < 769 + 128 or d[-769] != 12:
        bad.append("no 769-byte VGA palette trailer")
    im = Image.open(path)
    if im.mode != "P" or im.size != (320, 200):
        bad.append(f"Pillow reads {im.mode} {im.size}")
    pix = im.tobytes()
    if max(pix) > maxindex:
        bad.append(f"uses colour {max(pix)}, above {maxindex}")
    if rawpath and open(rawpath, "rb").read() != pix:
        bad.append(f"does not decode to {rawpath}")
    if bad:
        sys.exit(f"{path}: " + "; ".join(bad))
    print(f"{path}: 320 x 200, 8 bits, {len(set(pix))} colours, {len(d)} bytes")


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    {"font": font, "ansi": ansi, "text": text, "project": project}.get(cmd, None) and None
    if cmd == "check":
        check(args[0], args[1] if len(args) > 1 and args[1] != "-" else None, int(args[2]) if len(args) > 2 else 255)
    elif cmd == "font":
        font(*args)
    else:
        {"ansi": ansi, "text": text, "project": project}[cmd]()
