"""Intro executables for the player tests: writing them block by block and
reading them back.

The layout: the player stub, then the background picture blocks (64000
pixels + 768 palette bytes each), the ANSI screen block, the text block
(16-bit count + bytes), the font block (w, h, 95 cells of w*h bytes), the
900-byte settings block and, as the last 256 bytes, the offset table of 64
little-endian 32-bit positions.
"""

import os
import re
import struct

PICBYTES = 64768

def _equates():
    """The settings offsets and table entries of player/settings.inc, the one
    list that the player, these tests and the C++ records share."""
    here = os.path.dirname(os.path.abspath(__file__))
    values = {}
    with open(os.path.join(here, "..", "settings.inc")) as f:
        for line in f:
            m = re.match(r"\s*([MT]_\w+|MISC_SIZE|TABLE_SIZE)\s+equ\s+(\d+)", line)
            if m:
                values[m.group(1)] = int(m.group(2))
    return values


_EQU = _equates()
globals().update({k: v for k, v in _EQU.items() if k.startswith("M_")})
MISC_SIZE = _EQU["MISC_SIZE"]

# offset table entries, as indices of its 32-bit words
T_BIN = _EQU["T_BIN"] // 4
T_TEXT = _EQU["T_TEXT"] // 4
T_FONT = _EQU["T_FONT"] // 4
T_ANSI = _EQU["T_ANSI"] // 4
T_MISC = _EQU["T_MISC"] // 4


def default_misc():
    """The settings record of a fresh project."""
    m = bytearray(MISC_SIZE)
    struct.pack_into("<HH", m, M_SCRLSTART, 0, 319)
    m[M_SCRLGRAIN] = 1
    m[M_FADEININFO:M_FADEININFO + 4] = bytes([0, 1, ord("U"), 0])
    m[M_FADEOUTINFO:M_FADEOUTINFO + 4] = bytes([0, 1, ord("D"), 0])
    m[M_TFADEININFO:M_TFADEININFO + 2] = bytes([0, ord("U")])
    m[M_TFADEOUTINFO:M_TFADEOUTINFO + 2] = bytes([0, ord("D")])
    m[M_CSRLINE] = 24
    return m


def set_cycle(m, i, start, end, delay, direction):
    m[M_PALSTART + i] = start
    m[M_PALEND + i] = end
    m[M_PALDELAY + i] = delay
    m[M_PALDIR + i] = direction


def build(stub, pictures, ansi, text, font_w, font_h, cells, misc):
    """pictures: {slot: (64000 pixel bytes, 768 palette bytes)};
    cells: 95 * w * h bytes.  Returns the intro executable's bytes."""
    assert len(misc) == MISC_SIZE and len(cells) == 95 * font_w * font_h
    out = bytearray(stub)
    table = [0] * 64
    for slot in range(20):
        if slot in pictures:
            pixels, pal = pictures[slot]
            assert len(pixels) == 64000 and len(pal) == 768
            table[T_BIN + slot] = len(out)
            out += pixels + pal
    table[T_ANSI] = len(out)
    out += ansi
    table[T_TEXT] = len(out)
    out += struct.pack("<H", len(text)) + text
    table[T_FONT] = len(out)
    out += bytes([font_w, font_h]) + cells
    table[T_MISC] = len(out)
    out += misc
    out += struct.pack("<64I", *table)
    return bytes(out)


class Intro:
    """The blocks of an intro executable, read through its offset table."""

    def __init__(self, data):
        table = struct.unpack("<64I", data[-256:])
        self.pictures = []  # (slot, pixels, palette) in slot order
        for slot in range(20):
            pos = table[T_BIN + slot]
            if pos:
                block = data[pos:pos + PICBYTES]
                self.pictures.append((slot, block[:64000], block[64000:]))
        ansi_pos, text_pos = table[T_ANSI], table[T_TEXT]
        self.ansi = data[ansi_pos:text_pos]
        n = struct.unpack_from("<H", data, text_pos)[0]
        self.text = data[text_pos + 2:text_pos + 2 + n]
        font_pos = table[T_FONT]
        self.fw, self.fh = data[font_pos], data[font_pos + 1]
        size = self.fw * self.fh
        self.cells = [data[font_pos + 2 + k * size:font_pos + 2 + (k + 1) * size]
                      for k in range(95)]
        misc_pos = table[T_MISC]
        self.misc = data[misc_pos:misc_pos + MISC_SIZE]
