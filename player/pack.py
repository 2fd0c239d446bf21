"""Pack the player: QZ.EXE = a small unpacker and the player's image, LZ
compressed (see unpack.asm for the packed form).

    pack.py --nasm NASM --unpacker unpack.asm IMAGE.EXE OUT.EXE

IMAGE.EXE is the player as NASM writes it (a working program itself).
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

WINDOW = 4095
MIN_MATCH, MAX_MATCH = 3, 18


def compress(data):
    """Greedy LZ with hash chains: groups of a flag byte (bit set: literal)
    and eight items; a match is two bytes (distance 1..4095, length 3..18);
    a match of distance 0 ends the data."""
    out = bytearray()
    items = []
    heads = {}
    chain = [-1] * len(data)
    i = 0

    def insert(p):
        if p + MIN_MATCH <= len(data):
            key = data[p:p + MIN_MATCH]
            chain[p] = heads.get(key, -1)
            heads[key] = p

    while i < len(data):
        best_len, best_dist = 0, 0
        if i + MIN_MATCH <= len(data):
            cand = heads.get(data[i:i + MIN_MATCH], -1)
            tries = 0
            while cand >= 0 and i - cand <= WINDOW and tries < 256:
                n = 0
                while n < MAX_MATCH and i + n < len(data) and data[cand + n] == data[i + n]:
                    n += 1
                if n > best_len:
                    best_len, best_dist = n, i - cand
                    if n == MAX_MATCH:
                        break
                cand = chain[cand]
                tries += 1
        if best_len >= MIN_MATCH:
            items.append((best_dist, best_len))
            for p in range(i, i + best_len):
                insert(p)
            i += best_len
        else:
            items.append(data[i])
            insert(i)
            i += 1
    items.append((0, MIN_MATCH))        # the end
    for g in range(0, len(items), 8):
        group = items[g:g + 8]
        flags = 0
        body = bytearray()
        for k, it in enumerate(group):
            if isinstance(it, int):
                flags |= 1 << k
                body.append(it)
            else:
                dist, n = it
                body += bytes([dist & 0xFF, (dist >> 8) << 4 | (n - MIN_MATCH)])
        out.append(flags)
        out += body
    return bytes(out)


def decompress(packed):
    """The unpacker's loop, for the check."""
    out = bytearray()
    i = 0
    while True:
        flags = packed[i]
        i += 1
        for k in range(8):
            if flags >> k & 1:
                out.append(packed[i])
                i += 1
                continue
            lo, hi = packed[i], packed[i + 1]
            i += 2
            dist, n = (hi >> 4) << 8 | lo, (hi & 15) + MIN_MATCH
            if dist == 0:
                return bytes(out)
            for _ in range(n):
                out.append(out[-dist])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nasm", default="nasm")
    ap.add_argument("--unpacker", required=True)
    ap.add_argument("image")
    ap.add_argument("out")
    args = ap.parse_args()
    exe = open(args.image, "rb").read()
    if exe[:2] != b"MZ":
        sys.exit("pack.py: %s is no MZ program" % args.image)
    last, pages, relocs, header, extra, _, ss, sp, _, ip, cs = struct.unpack_from("<11H", exe, 2)
    size = (pages - 1) * 512 + (last or 512)
    if relocs or header != 2 or ss or cs or size != len(exe):
        sys.exit("pack.py: %s is not the player's image (one segment, no relocations)" % args.image)
    image = exe[32:]
    mark = image.find(b"QZSZ")
    if mark < 0:
        sys.exit("pack.py: no stub size mark in %s" % args.image)
    packed = compress(image)
    if decompress(packed) != image:
        sys.exit("pack.py: the packed image does not unpack to itself")
    paras = (len(image) + 15) // 16 + extra
    with tempfile.TemporaryDirectory() as tmp:
        payload = os.path.join(tmp, "payload.bin")
        with open(payload, "wb") as f:
            f.write(packed)
        subprocess.run([args.nasm, "-f", "bin", "-o", args.out,
                        "-DPAYLOAD='%s'" % payload, "-DIMAGE_PARAS=%d" % paras,
                        "-DORIG_IP=%d" % ip, "-DORIG_SP=%d" % sp, "-DSIZE_AT=%d" % (mark + 4),
                        args.unpacker], check=True)
    print("QZ.EXE: %d bytes (the player's image: %d bytes, packed to %d)"
          % (os.path.getsize(args.out), len(image), len(packed)))


if __name__ == "__main__":
    main()
