#!/usr/bin/python3
"""Pieces of the demo workspace that stand in for what a person draws or
types: the font's glyphs (of a Debian console font) as a PPM drawing with
its coordinate file, the ANSI art, the text and the project file; and checks
of the files that README's recipes made of them.

Used by make-demo.sh; each subcommand writes into the current directory.
"""
import gzip
import struct
import sys

CELLW, CELLH = 16, 32          # console glyphs of 8 x 16, doubled
COLS = 320 // CELLW            # 20 cells a row, 5 rows for the 95 characters
FONTCOLOURS = list(range(241, 256))  # glyph colours; above the backgrounds' 0 to 239


def psf_glyphs(path):
    """The 256 bitmaps of a PSF1 console font, rows of one byte."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    height = data[3]
    return [data[4 + c * height: 4 + (c + 1) * height] for c in range(256)], height


def glyphcolour(k):
    """Colour k of the 15 glyph colours, gold to red, as README's recipe
    makes them (ImageMagick's gradient:'#ffe63c-#ff3c14')."""
    t = k / 14
    return (255, round(230 - 170 * t), round(60 - 40 * t))


def font(psf):
    """FONT.ppm: the glyphs on black in the 15 colours, rows shaded from gold
    to red; FONT.raw: the indices (241 to 255) it must come out as; FONT.CRD."""
    glyphs, height = psf_glyphs(psf)
    assert height == 16, "an 8 x 16 console font"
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
    rgb = [(0, 0, 0)] * 241 + [glyphcolour(k) for k in range(15)]
    with open("FONT.ppm", "wb") as f:
        f.write(b"P6\n320 200\n255\n")
        f.write(bytes(v for row in index for i in row for v in rgb[i]))
    with open("FONT.raw", "wb") as f:  # the indices the PCX must decode to
        f.write(bytes(i for row in index for i in row))
    with open("FONT.CRD", "wb") as f:
        f.write(crd)


def ansi():
    """DEMO.ANS: a framed closing screen as an ANSI editor writes it (colours
    by SGR, 80 characters a row and so no line ends, a SAUCE record);
    DEMO.ref: the 4000 bytes of cells it stands for."""
    cells = [[(0xB0, 0x01)] * 80 for _ in range(25)]  # light shade, blue

    def put(x, y, text, attr):
        for i, ch in enumerate(text.encode("cp437")):
            cells[y][x + i] = (ch, attr)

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
    with open("DEMO.ref", "wb") as f:
        f.write(data)

    ansi_colour = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour -> ANSI colour number
    out = bytearray(b"\x1b[0m\x1b[2J")
    current = None
    for row in cells:
        for ch, attr in row:
            if attr != current:
                sgr = ["0"] + (["1"] if attr & 8 else []) + (["5"] if attr & 0x80 else [])
                sgr += [str(30 + ansi_colour[attr & 7]), str(40 + ansi_colour[(attr >> 4) & 7])]
                out += b"\x1b[" + ";".join(sgr).encode() + b"m"
                current = attr
            out.append(ch)
    out += b"\x1b[0m\x1a"
    sauce = bytearray(128)
    sauce[0:7] = b"SAUCE00"
    sauce[7:42] = b"The demo's closing screen".ljust(35)
    sauce[90:94] = struct.pack("<I", len(out) - 1)
    sauce[94], sauce[95] = 1, 1          # character art, ANSi
    sauce[96:98] = struct.pack("<H", 80)  # columns
    sauce[98:100] = struct.pack("<H", 25)
    with open("DEMO.ANS", "wb") as f:
        f.write(bytes(out) + bytes(sauce))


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
