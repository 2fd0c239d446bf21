#!/usr/bin/env python3
"""Seed corpora of the fuzz targets, made from the demo workspace and from
byte strings written here, plus the reproducers of earlier findings kept in
tests/fuzz/repro/TARGET/.

Usage: seeds.py OUTDIR      (writes OUTDIR/TARGET/NAME)
"""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "examples", "demo")
TARGETS = ["pcx", "projfile", "crdfile", "introread", "sprite", "termkeys", "compile", "program", "machine",
           "picture", "font", "text", "modcheck"]


def demo(name):
    with open(os.path.join(DEMO, name), "rb") as f:
        return f.read()


def stub(n=2048):
    """A DOS program: an MZ header of two paragraphs, the load image the file."""
    body = bytes((i * 13 + 7) & 255 for i in range(n))
    head = b"MZ" + struct.pack("<HHHH", n % 512, (n + 511) // 512, 0, 2)
    return head + body[len(head):]


def pcx(rows, palette=bytes(768)):
    return bytes(128) + rows + b"\x0c" + palette


def pcx_seeds():
    run_across_rows = bytes([0xC0 + 63, 5]) * 6 + bytes([0xC0 + 2, 9])  # 380 pixels: the walk ends, the rule goes on
    exact_rows = (bytes([0xC0 + 40, 1]) * 8) * 3                       # three rows of 320, then the data end
    return {
        "back1.pcx": demo("BACK1.PCX"),
        "font.pcx": demo("FONT.PCX"),
        "empty": b"",
        "header_only": bytes(128),
        "short_header": bytes(60),
        "runs_across_rows": pcx(run_across_rows),
        "exact_rows": pcx(exact_rows),
        "run_without_value": bytes(128) + b"\x01\x02\xc5",
        "single_pixels": pcx(bytes(range(192)) * 3),
    }


def project_seeds():
    p = demo("DEMO.QZ")
    return {"demo.qz": p, "short": p[:300], "names_only": p[:225], "long": p + b"\x55" * 100, "empty": b"",
            "odd_names": b"AB\0CDEFGH" * 25 + p[225:]}


def module(samples=31, sig=b"M.K.", channels=4, lengths=(100, 0, 50)):
    """A module of two patterns and short samples, of either form."""
    out = bytearray(b"seed".ljust(20, b"\0"))
    for i in range(samples):
        n = lengths[i] if i < len(lengths) else 0
        out += bytes(22) + struct.pack(">HBBHH", n, 0, 64, 0, 1)
    out += bytes([2, 0, 0, 1]) + bytes(126) + (sig if samples == 31 else b"")
    out += bytes((i * 7) & 255 for i in range(2 * 64 * 4 * channels))
    return bytes(out) + bytes(2 * sum(lengths))


def modcheck_seeds():
    return {"mk.mod": module(), "8chn.mod": module(sig=b"8CHN", channels=8), "m15.mod": module(15, b""),
            "demo.mod": demo("DEMO.MOD"), "empty": b""}


def crd_seeds():
    c = demo("FONT.CRD")
    return {"font.crd": c, "short": c[:10], "long": c + b"\xff" * 20, "empty": b"", "sizes_only": c[:2]}


def intro(pictures=0, ansi=b"", text=b"HELLO", w=1, h=1, stubsize=2048):
    """An intro laid out as the compile writes it."""
    out = bytearray(stub(stubsize))
    table = [0] * 64
    for i in range(pictures):
        table[i] = len(out)
        out += bytes(64000) + bytes(range(256)) * 3
    table[62] = len(out)  # ansi
    out += ansi
    table[40] = len(out)  # text
    out += struct.pack("<H", len(text)) + text
    table[41] = len(out)  # font
    out += bytes([w, h]) + bytes(95 * w * h)
    table[63] = len(out)  # misc
    out += bytes(900)
    out += struct.pack("<64I", *table)
    return bytes(out)


def introread_seeds():
    return {"plain": intro(), "pictures": intro(2, demo("DEMO.BIN"), b"X" * 300, 8, 16),
            "empty_ansi_text": intro(0, b"", b""), "no_table": stub() + bytes(100), "empty": b""}


def sprite_seeds():
    rec = lambda w, h, seed: bytes([w - 1, h - 1]) + bytes((seed + i) & 255 for i in range(w * h)) + b"\1\2\3\0"
    two = rec(3, 2, 10) + rec(1, 1, 99)
    damaged = two + bytes([9, 9, 1, 2])
    ops = bytes([0, 0, 4, 3, 7, 8, 9, 1, 0,    # set a 5 x 4 sprite
                 1, 1,                          # save it as record 1
                 3, 0, 3, 2,                    # insert at the front and behind record 2
                 2, 3,                          # delete record 3
                 4, 1, 4, 2,                    # single files 1 and 2 saved and read back
                 5, 3, 8, 1, 1, 1, 2, 3, 4, 5, 6])  # single file 3: a 2 x 2 record read
    return {"two_records": struct.pack("<H", len(two)) + two + ops,
            "damaged_tail": struct.pack("<H", len(damaged)) + damaged + ops,
            "no_file": struct.pack("<H", 0x8000) + ops}


def termkeys_seeds():
    E = b"\x1b"
    streams = {
        "typing": b"hello world\r\x7f\t",
        "alt_keys": E + b"s" + E + b"l" + E + b"c" + E + b"x" + E + E + b"y" + E + E,
        "cursor": E + b"[A" + E + b"[1;5B" + E + b"OC" + E + b"O5D" + E + E + b"[A" + E + b"[H",
        "function_keys": E + b"OP" + E + b"[15~" + E + b"[24;2~" + E + b"[[A" + E + b"[25~",
        "kitty": E + b"[115;3u" + E + b"[27u" + E + b"[57399;129u" + E + b"[97;5:3u",
        "xterm_other": E + b"[27;5;105~" + E + b"[I" + E + b"[?1;2c" + E + b"[5;10R",
        "mouse_sgr": E + b"[<0;10;5M" + E + b"[<0;10;5m" + E + b"[<35;11;6M" + E + b"[<64;1;1M",
        "mouse_x10": E + b"[M !!" + E + b"[M#!!" + E + b"[M@))",
        "paste": E + b"[200~ab\r\ncd\xc3\xa9" + E + b"[A" + E + b"[201~x",
        "utf8": "é→░".encode() + b"\xc3" + b"\x80\xff",
        "long_csi": E + b"[" + b"1;" * 60 + b"A" + b"b",
        "long_ss3": E + b"O" + b"1" * 200 + b"P" + b"c",
    }
    out = {}
    for name, s in streams.items():
        for cut in (0, 1, 2):  # the first byte chooses how reads are cut
            out["%s_%d" % (name, cut)] = bytes([cut]) + s
    return out


def compile_seeds():
    """Flags, 26 name selectors, the project image, files F1 to F7."""
    project = demo("DEMO.QZ")
    files = [demo("BACK1.PCX"), demo("FONT.PCX"), demo("DEMO.BIN"), demo("DEMO.TXT"), demo("FONT.CRD"),
             demo("BACK2.PCX")]
    sel = [0] * 26
    sel[0], sel[1] = 1, 6            # backpict A and B: BACK1, BACK2
    sel[20], sel[21] = 2, 0          # fontpictx FONT, fontpicty as the project has it (empty)
    sel[22], sel[23], sel[24] = 5, 4, 3
    body = b"@@@@".join(files)

    def seed(flags, selectors, files_body, proj=project):
        return bytes([flags]) + bytes(selectors) + proj + files_body

    missing = list(sel)
    missing[2] = 7  # backpict C names F7, which is not there
    return {
        "demo": seed(2, sel, body),
        "demo_no_earlier": seed(0, sel, body),
        "missing_picture": seed(2, missing, body),
        "bad_stub": seed(3, sel, b"not a program@@@@" + body),
        "empty_stub": seed(3, sel, b"@@@@" + body),
        "second_font": seed(2, sel[:21] + [2] + sel[22:], body),
        "long_text": seed(2, sel, b"@@@@".join(files[:3] + [b"x" * 70000] + files[4:])),
    }


def program_seeds():
    def keys(*words):
        return b"".join(bytes([7, w & 255, w >> 8]) for w in words)

    def text(s):
        return keys(*[ord(c) for c in s])

    esc, enter, f2, f3, f9 = 0x011B, 0x1C0D, 0x3C00, 0x3D00, 0x4300
    alt_s, alt_l, alt_z, alt_y, pgdn = 0x1F00, 0x2600, 0x2C00, 0x1500, 0x51E0

    def mouse(x, y, down):
        return bytes([5, x, y]) + bytes([6, 2 if down else 0])

    return {
        "load_compile_save": text("A") + keys(f3) + text("demo") + keys(enter, f9) + text("out") + keys(enter, f2)
        + text("new") + keys(enter, esc, esc),
        "edit_fields": text("A") + keys(f3) + text("demo") + keys(enter) + text("bxyz") + keys(enter) + text("g12")
        + keys(enter, enter, enter, enter) + text("lU") + keys(enter, enter, enter) + text("a") + text("cq")
        + keys(enter, esc) + text("j") + text("b1") + keys(enter, enter, enter, enter, esc, esc),
        "coordinates": text("1font") + keys(enter, alt_l) + text("font") + keys(enter, pgdn) + text("y")
        + keys(alt_s) + text("new") + keys(enter, esc),
        "picking": text("1font") + keys(enter, alt_z) + mouse(20, 20, True) + mouse(40, 40, False) + text("A")
        + mouse(60, 30, True) + mouse(60, 30, False) + keys(alt_y) + text("back1") + keys(enter) + text("b")
        + mouse(100, 100, True) + mouse(100, 100, False) + keys(esc),
    }


def picture_seeds():
    """Small pictures of every kind qz picture reads: BMP and PCX written
    here, PNG, JPEG and GIF by Pillow where it is there."""
    seeds = {"demo.pcx": demo("BACK1.PCX")}
    w, h = 3, 2
    rows = b"".join(bytes([0, 0, 255, 0, 255, 0, 255, 0, 0]) + b"\0\0\0" for _ in range(h))
    head = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    seeds["small.bmp"] = b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + head + rows
    pcxhead = bytearray(128)
    pcxhead[0:4] = bytes([10, 5, 1, 8])
    pcxhead[8:12] = struct.pack("<HH", w - 1, h - 1)
    pcxhead[65] = 3
    pcxhead[66:68] = struct.pack("<H", w)
    seeds["truecolour.pcx"] = bytes(pcxhead) + bytes([0xC3, 200, 1, 2, 3, 0xC3, 9]) * 2
    try:
        import io
        from PIL import Image
        im = Image.new("RGB", (5, 4), (10, 200, 30))
        im.putpixel((1, 1), (250, 0, 0))
        for kind, opts in [("PNG", {}), ("JPEG", {"quality": 50}), ("GIF", {}), ("JPEG", {"progressive": True})]:
            b = io.BytesIO()
            (im if kind != "GIF" else im.convert("P")).save(b, kind, **opts)
            seeds[f"small{len(seeds)}.{kind.lower()}"] = b.getvalue()
        exif = Image.Exif()
        exif[0x0112] = 6  # turned a quarter
        b = io.BytesIO()
        im.save(b, "JPEG", exif=exif)
        seeds["exif.jpeg"] = b.getvalue()
    except ImportError:
        pass
    return seeds


def font_seeds():
    """Console fonts (PSF 1, PSF 2, gzip-compressed or not) and a small BDF,
    each after the byte that picks the size and the styles."""
    seeds = {}
    bdf = (b"STARTFONT 2.1\nFONT -qz-test-medium-r-normal--4-40-75-75-c-30-iso10646-1\nSIZE 4 75 75\n"
           b"FONTBOUNDINGBOX 3 4 0 0\nCHARS 2\nSTARTCHAR exclam\nENCODING 33\nSWIDTH 750 0\nDWIDTH 3 0\n"
           b"BBX 3 4 0 0\nBITMAP\n40\n40\n00\n40\nENDCHAR\nSTARTCHAR A\nENCODING 65\nSWIDTH 750 0\n"
           b"DWIDTH 3 0\nBBX 3 4 0 0\nBITMAP\n40\nA0\nE0\nA0\nENDCHAR\nENDFONT\n")
    seeds["small.bdf"] = b"\x04" + bdf
    psf1 = bytes([0x36, 0x04, 0, 4]) + bytes((i * 37) & 0xFF for i in range(256 * 4))
    seeds["small.psf1"] = b"\xc5" + psf1
    psf2 = struct.pack("<4sIIIIIII", b"\x72\xb5\x4a\x86", 0, 32, 1, 128, 3, 3, 5)
    psf2 += bytes((i * 11) & 0xFF for i in range(128 * 3))
    psf2 += b"".join(bytes([c, 0xFF]) for c in range(128))
    seeds["table.psf2"] = b"\x08" + psf2
    import gzip
    seeds["small.psf.gz"] = b"\x02" + gzip.compress(psf1)
    for name in ["/usr/share/consolefonts/lat1-16.psf.gz", "/usr/share/consolefonts/Lat15-Terminus16.psf.gz"]:
        if os.path.exists(name):
            with open(name, "rb") as f:
                seeds[os.path.basename(name)] = b"\x10" + f.read()
    return seeds


def text_seeds():
    """UTF-8 texts and art, code page 437 art, broken sequences."""
    return {
        "utf8.txt": "Caf\u00e9 \u2013 \u201cquoted\u201d\r\nline \u2026 \u20ac5 \u0142\u00f3d\u017a\ttab\n".encode(),
        "box.ans": "\x1b[1;34m\u250c\u2500\u2510\r\n\u2502\u263a\u2502\r\n\u2514\u2500\u2518\x1a".encode(),
        "cp437.ans": bytes([0xC9, 0xCD, 0xBB, 13, 10, 0xBA, 0x01, 0xBA, 26]),
        "broken.txt": b"ok \xc3 \xe2\x80 \xf0\x9f\x98\x80 \xed\xa0\x80 \xc0\xaf \xef\xbb\xbf",
    }


def machine_seeds():
    """Programs for the machine: a kind byte (its low bits 0 .COM, 1 .EXE of
    a header and its image, 2 and 3 the compiled demo with (offset, byte)
    pairs over it; 40h: played in a window with the 4 key bytes that follow;
    80h: with /T:3), then the bytes."""
    exit0 = bytes.fromhex("b8004ccd21")
    def com(code):
        return b"\x00" + bytes.fromhex(code) + exit0
    # open NAME for reading, read 100 bytes to 300h, write them to handle 1
    def readout(name):
        return (b"\x00" + bytes.fromhex("ba4001b8003dcd2172118bc3b43fb96400ba0003cd2191b440bb0100cd21")
                + exit0).ljust(0x40, b"\x90") + name + b"\x00"
    header = b"MZ" + struct.pack("<HHHHHHHHHHHH", 100, 1, 0, 2, 0x10, 0xFFFF, 0, 0x100, 0, 0, 0, 0x1C)
    return {
        "exit": com(""),
        "aam0": com("d400"),
        "idiv": com("66ba0000008066 31c0 66bbffffffff 66f7fb".replace(" ", "")),
        "prefixes": com("66" * 52 + "90"),
        "far": com("66b8e0e6ffff66ffe0"),
        "cr0": com("0f20c00c010f22c0"),
        "lgdt": com("0f01160000"),
        "mcbcycle": com("8cc8488ec026c60600004d26c7060300ffffb448bb1000cd21"),
        "rep32": com("66b9ffffffff6631f667f3ac"),
        "jmpself": com("ebfe"),
        "keys": com("b90100b405cd16ebf8"),
        "console": com("b440bb0100b9ffff31d2cd21ebf2"),
        "seekwrite": com("b43cba2001cd218bd8b80242b9ff7fbaffffcd21b440b90100cd21ebec"),
        "link": readout(b"LINK.TXT"),
        "inside": readout(b"INSIDE.TXT"),
        "nul": readout(b"NUL"),
        "exe": b"\x01" + header + bytes.fromhex("b8004ccd21"),
        "window_keywait": b"\x40abcd" + bytes.fromhex("b400cd16ebfa"),
        "window_keypoll": b"\x40ab\x04d" + bytes.fromhex("b401cd1674fab400cd16ebf4"),
        "window_busy": b"\x40\x01\x02\x03\x04" + bytes.fromhex("ebfe"),
        "window_demo": b"\x42ab\x04c",
        "demo": b"\x02",
        "demo_dumped": b"\x82",
        "demo_header": b"\x02" + bytes.fromhex("000004ff0000080000"),
    }


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = sys.argv[1]
    makers = {"pcx": pcx_seeds, "projfile": project_seeds, "crdfile": crd_seeds, "introread": introread_seeds,
              "sprite": sprite_seeds, "termkeys": termkeys_seeds, "compile": compile_seeds,
              "program": program_seeds, "machine": machine_seeds, "picture": picture_seeds, "font": font_seeds,
              "text": text_seeds, "modcheck": modcheck_seeds}
    for target in TARGETS:
        d = os.path.join(out, target)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for name, data in makers[target]().items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        repro = os.path.join(HERE, "repro", target)
        if os.path.isdir(repro):
            for name in os.listdir(repro):
                shutil.copy(os.path.join(repro, name), os.path.join(d, "repro-" + name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
