#!/usr/bin/python3
"""qz ansi against Debian's ansilove: ANSI art written here is turned into a
screen block by `qz ansi`, and ansilove renders both the art (.ANS) and the
block (.BIN, 80 columns) to PNG, iCE colours on so that blink shows as a
bright background. The two pictures must agree pixel for pixel over the 25
rows of the screen; where the art is shorter, the rest of the block is black.
The art that has characters beyond ASCII, saved in UTF-8, gives the same
block.

Usage: ansilove_test.py QZ
Exit status 0 on success, 1 on failure, 77 when ansilove or Pillow is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ESC = "\x1b["


def art_files():
    """name -> bytes of art, each made to hit one thing the block must keep."""
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]
    files = {}

    # Every foreground on every background, normal and bold; blink on each.
    s = ESC + "0m" + ESC + "2J"
    for bg in range(8):
        for fg in range(8):
            s += ESC + "0;%d;%dm" % (30 + fg, 40 + bg) + "Ab"
            s += ESC + "0;1;%d;%dm" % (30 + fg, 40 + bg) + "Cd"
        s += ESC + "0m\r\n"
    for bg in range(8):
        s += ESC + "0;5;%d;%dm" % (37 - bg, 40 + bg) + "blink%d" % bg
    s += ESC + "0;1;5;33;41m" + "both" + ESC + "0;7;32;44m" + "reverse" + ESC + "0;1;7;36;40m" + "bold reverse"
    files["COLOURS.ANS"] = (s + ESC + "0m\r\n").encode("latin-1")

    # Cursor moves, positions and saved positions over a drawn frame.
    s = ESC + "0m" + ESC + "2J"
    s += ESC + "1;1H" + "\xc9" + "\xcd" * 78 + "\xbb"
    for row in range(2, 25):
        s += ESC + "%d;1H\xba" % row + ESC + "%d;80H\xba" % row
    s += ESC + "25;1H\xc8" + "\xcd" * 78
    s += ESC + "10;30H" + ESC + "s" + ESC + "1;33;44m" + "saved here" + ESC + "u" + ESC + "B" + "one down"
    s += ESC + "3A" + "three up" + ESC + "12D" + ESC + "0;31m" + "<" + ESC + "5C" + ">"
    s += ESC + "20;5f" + ESC + "0;32m" + "by f" + ESC + "H" + ESC + "2B" + ESC + "4C" + "home, 2 down, 4 right"
    files["CURSOR.ANS"] = s.encode("latin-1")

    # Lines longer than 80 columns wrap; one of exactly 80 then CR LF leaves
    # a blank row, as on the PC.
    s = ESC + "0;36m" + "".join(chr(48 + i % 10) for i in range(130)) + "\r\n"
    s += ESC + "0;35m" + "=" * 80 + "\r\n" + "after the blank row\r\n"
    s += ESC + "0;1;37;41m" + "x" * 200 + ESC + "0m\r\n"
    files["LONG.ANS"] = s.encode("latin-1")

    # More than 25 rows: the block keeps the first 25.
    s = ""
    for row in range(40):
        s += ESC + "0;%d;%dm" % (31 + row % 7, 40 + (row // 7) % 8) + "row %02d " % row + "\xb1" * (row % 30) + "\r\n"
    files["TALL.ANS"] = s.encode("latin-1")

    # A plain text file: line feeds alone, tabs from a tab stop (ansilove
    # moves 8 columns on from anywhere, the PC to the next stop), CP437 bytes,
    # then Ctrl-Z and a SAUCE record that is never drawn.
    text = b"plain text\n\tindented\n12345678\tafter 16\n\xb0\xb1\xb2\xdb\x10\x11 cp437\r\n"
    sauce = bytearray(128)
    sauce[0:7] = b"SAUCE00"
    sauce[7:42] = b"a title".ljust(35)
    files["PLAIN.TXT"] = text + b"\x1a" + bytes(sauce)
    return files


def main():
    qz = sys.argv[1]
    if not shutil.which("ansilove"):
        print("SKIPPED: ansilove not installed")
        return SKIP
    try:
        from PIL import Image
    except ImportError:
        print("SKIPPED: Pillow not installed")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, data in art_files().items():
            src = os.path.join(work, name)
            with open(src, "wb") as f:
                f.write(data)
            base = name.split(".")[0]
            subprocess.run([qz, "ansi", src, base], cwd=work, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            block = os.path.join(work, base + ".BIN")
            if os.path.getsize(block) != 4000:
                failures.append(f"{name}: the block is {os.path.getsize(block)} bytes")
                continue
            a, b = os.path.join(work, base + "-ans.png"), os.path.join(work, base + "-bin.png")
            subprocess.run(["ansilove", "-q", "-i", "-t", "ans", "-o", a, src], check=True)
            subprocess.run(["ansilove", "-q", "-i", "-t", "bin", "-c", "80", "-o", b, block], check=True)
            ia, ib = Image.open(a).convert("RGB"), Image.open(b).convert("RGB")
            if ib.size != (640, 400):
                failures.append(f"{name}: the block renders as {ib.size}")
                continue
            h = min(ia.size[1], 400)
            if ia.size[0] != 640:
                failures.append(f"{name}: the art renders {ia.size[0]} pixels wide")
                continue
            pa, pb = ia.load(), ib.load()
            bad = [(x, y) for y in range(h) for x in range(640) if pa[x, y] != pb[x, y]]
            bad += [(x, y) for y in range(h, 400) for x in range(640) if pb[x, y] != (0, 0, 0)]
            if bad:
                x, y = bad[0]
                failures.append(f"{name}: {len(bad)} pixels differ, the first in cell ({x // 8}, {y // 16})")
            else:
                print(f"{name}: {h // 16} rows agree")
            # The same art saved in UTF-8 (Python's code page 437 codec) gives
            # the same block.
            body = data.split(b"\x1a")[0]
            if any(c >= 0x80 for c in body):
                u8 = os.path.join(work, "U" + name)
                with open(u8, "wb") as f:
                    f.write(body.decode("cp437").encode("utf-8"))
                subprocess.run([qz, "ansi", u8, "U" + base[:7]], cwd=work, check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                with open(block, "rb") as f1, open(os.path.join(work, "U" + base[:7] + ".BIN"), "rb") as f2:
                    if f1.read() != f2.read():
                        failures.append(f"{name}: in UTF-8 it gives another block")
                    else:
                        print(f"{name}: in UTF-8 the same block")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
