#!/usr/bin/python3
"""Pieces of the demo workspace that stand in for what a person draws or
types: the font's glyphs (of a Debian console font) as a PPM drawing with
its coordinate file, the ANSI art, the text and the project file; and checks
of the files that README's recipes made of them.

Used by make-demo.sh; each subcommand writes into the current directory.
"""
import gzip
import math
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


def font(psf):
    """The console font's glyphs doubled on a grid of 16 x 32 cells, as a
    person would draw them: FONT.raw, the indices (241 to 255, rows shaded
    from gold to red; 0 around them), and its coordinate file FONT.CRD."""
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
    with open("FONT.raw", "wb") as f:  # where the glyphs' pixels must be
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
    "Welcome to the demo intro!  ",
    "The font is a Debian console font drawn twice its size \u2013 qz font did it \u2013",
    "the pictures are drawings that qz picture made into 239 colours.  ",
    "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~  ",
    "That\u2019s all \u2026 see you!  ",
]


def text():
    """scroll.txt: the scroll text as today's editors write it, in UTF-8."""
    with open("scroll.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(TEXT) + "\n")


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
    misc[10:19] = name("DEMO")                   # the music module
    misc[99] = 10                                 # picture fade-in: Spiral
    misc[100:104] = bytes([0, 1, ord("U"), 0])   # delay, grain, direction
    misc[109] = 5                                 # picture fade-out: Explode
    misc[110:114] = bytes([0, 1, ord("D"), 0])
    misc[119] = 2                                 # text fade-in: Fall
    misc[120:122] = bytes([1, ord("U")])
    misc[125] = 8                                 # text fade-out: Sand
    misc[126:128] = bytes([1, ord("D")])
    misc[899] = 24
    with open("DEMO.QZ", "wb") as f:
        f.write(bytes(qz) + bytes(misc))


# A short tune of our own for the demo: 4 channels, ProTracker layout.
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]
NOTES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]


def period(note):
    return PERIODS[(int(note[2]) - 1) * 12 + NOTES.index(note[:2])]


def waves():
    """Samples as (data, volume, loop start, loop length): bass, lead, pad,
    drum, hat; all made here."""
    import random
    rnd = random.Random(1)
    n = 32
    bass = bytes((70 if i < n // 2 else -70) & 255 for i in range(n))
    lead = bytes(int(90 * (2 * i / n - 1)) & 255 for i in range(n))
    pad = bytes(int(round(80 * math.sin(2 * math.pi * i / 64))) & 255 for i in range(64))
    drum = bytes(int(110 * math.sin(2 * math.pi * 60 * (1 - k / 4000) * k / 8000)
                     * (1 - k / 2400)) & 255 for k in range(2400))
    hat = bytes(int(rnd.randint(-60, 60) * (1 - k / 600)) & 255 for k in range(600))
    return [(bass, 48, 0, n), (lead, 40, 0, n), (pad, 30, 0, 64), (drum, 64, 0, 0), (hat, 32, 0, 0)]


def module():
    """DEMO.MOD: four patterns in A minor, played 0 1 0 2 3 and round again."""
    chords = [("A-1", 0x37), ("F-1", 0x47), ("C-2", 0x47), ("G-1", 0x47)]
    melody = ["E-3", "", "C-3", "", "A-2", "", "B-2", "C-3", "D-3", "", "C-3", "", "B-2", "", "G-2", ""]
    patterns = []
    for p in range(4):
        rows = [[(0, 0, 0, 0)] * 4 for _ in range(64)]
        for r in range(64):
            root, arp = chords[(r // 16) % 4] if p != 3 else chords[0]
            if r % 4 == 0:
                rows[r][0] = (period(root), 1, 0, 0)
            if r % 16 == 0:
                rows[r][2] = (period(root[:2] + str(int(root[2]) + 1)), 3, 0, arp)
            elif p:
                rows[r][2] = (0, 0, 0, arp)
            if r % 8 == 0:
                rows[r][3] = (period("C-2"), 4, 0, 0)
            elif r % 4 == 2:
                rows[r][3] = (period("C-3"), 5, 0, 0)
            m = melody[r % 16]
            if p in (1, 2) and m:
                rows[r][1] = (period(m), 2, 4, 0x34)
            if p == 3 and r % 16 == 12:
                rows[r][1] = (period("A-2"), 2, 0xA, 0x02)
        if p == 0:
            rows[0][3] = (period("C-2"), 4, 0xF, 6)
        patterns.append(rows)
    orders = [0, 1, 0, 2, 3]
    samples = waves()
    out = bytearray(b"qz demo".ljust(20, b"\0"))
    for i in range(31):
        if i < len(samples):
            data, vol, start, length = samples[i]
            out += b"".ljust(22, b"\0") + struct.pack(">HBBHH", len(data) // 2, 0, vol, start // 2,
                                                     length // 2 if length else 1)
        else:
            out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([len(orders), 0]) + bytes(orders).ljust(128, b"\0") + b"M.K."
    for rows in patterns:
        for r in rows:
            for per, smp, cmd, par in r:
                out += bytes([(smp & 0xF0) | per >> 8, per & 0xFF, (smp & 15) << 4 | cmd, par])
    for data, _, _, _ in samples:
        out += data
    with open("DEMO.MOD", "wb") as f:
        f.write(out)


def check(path, rawpath=None, maxindex=255):
    """A PCX file as the system reads it: 320 x 200, 1 plane of 8 bits, the
    VGA palette behind byte 12; Pillow's decoding, compared with what was
    drawn by hand where a .raw file of the indices is given: the glyph pixels
    in the same places, in the font colours."""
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
    if rawpath:
        raw = open(rawpath, "rb").read()
        if any((a != 0) != (b != 0) for a, b in zip(raw, pix)):
            bad.append(f"its glyph pixels lie elsewhere than those of {rawpath}")
        if any(0 < b < 241 for b in pix):
            bad.append("glyph pixels outside the font colours 241 to 255")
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
        {"ansi": ansi, "text": text, "project": project, "module": module}[cmd]()
