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
TARGETS = ["pcx", "projfile", "crdfile", "introread", "sprite", "termkeys", "compile", "program", "machine"]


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


def machine_seeds():
    """Programs for the machine: a kind byte (0 .COM, 1 .EXE of a header and
    its image, 2 the compiled demo with (offset, byte) pairs over it; 80h adds
    a /T:3), then the bytes."""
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
              "program": program_seeds, "machine": machine_seeds}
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
