"""Frame budget of the player stub in DOSBox.

    bench.py --player QZ.EXE --work DIR [--cycles "fixed 3000"] [--frames N]

Plays generated intros with the test switch /T:N and reads the timing record
behind the dump: the frame period and the longest frame's work in timer ticks
(1193182 a second), and the frames missed.
"""

import argparse
import concurrent.futures
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dosbox  # noqa: E402
import fxtest  # noqa: E402
import intro  # noqa: E402
import test_player  # noqa: E402


def heavy_misc():
    """Everything moving on every frame: scroller, bounce, twenty cycles,
    both fade-ins (so the colour registers are recomputed each frame)."""
    m = intro.default_misc()
    struct.pack_into("<HH", m, intro.M_SCRLSTART, 0, 319)
    m[intro.M_SCRLGRAIN], m[intro.M_SCRLDELAY] = 2, 0
    m[intro.M_BOUNCETOP], m[intro.M_BOUNCEBOTTOM] = 0, 160
    m[intro.M_BOUNCEGRAIN], m[intro.M_BOUNCEDELAY] = 1, 0
    for i in range(20):
        intro.set_cycle(m, i, i * 12, i * 12 + 11, 0, i % 2)
    m[intro.M_FADEIN] = 1
    m[intro.M_FADEININFO:intro.M_FADEININFO + 3] = bytes([20, 1, ord("U")])
    m[intro.M_TFADEIN] = 1
    m[intro.M_TFADEININFO:intro.M_TFADEININFO + 2] = bytes([20, ord("U")])
    test_player.fontpal(m)
    return m


def stroke_font(w, h):
    """Cells drawn like letters: bars and posts of a sixth of the cell,
    chosen by the bits of the character code, in the colours 240 to 243."""
    t = max(1, min(w, h) // 6)
    cells = bytearray()
    for c in range(32, 127):
        bits = 0 if c == 32 else (c * 37) | 1
        for row in range(h):
            for col in range(w):
                on = ((bits & 1 and row < t) or (bits & 2 and h // 2 - t // 2 <= row < h // 2 + (t + 1) // 2)
                      or (bits & 4 and row >= h - t) or (bits & 8 and col < t and row < h // 2)
                      or (bits & 16 and col < t and row >= h // 2) or (bits & 32 and col >= w - t and row < h // 2)
                      or (bits & 64 and col >= w - t and row >= h // 2) or (bits & 128 and w // 2 - t // 2 <= col < w // 2 + (t + 1) // 2))
                cells.append(240 + row % 4 if on and col < w - 1 else 0)
    return bytes(cells)


SCENES = [
    ("8x8 letter font", 8, 8, stroke_font),
    ("16x16 letter font", 16, 16, stroke_font),
    ("32x32 letter font", 32, 32, stroke_font),
    ("8x8 noise font", 8, 8, test_player.font),
    ("16x16 noise font", 16, 16, test_player.font),
    ("32x32 noise font", 32, 32, test_player.font),
]


TEXT = b"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 " * 4

# (label, table, number); the fade under test plays at delay 0, grain 1
EFFECTS = [("pin", n) for n in range(2, 14)] + [("pout", n) for n in range(2, 12)] + \
    [("tin", n) for n in range(2, 14)] + [("tout", n) for n in range(2, 14)]
NAMES = {
    "pin": ["Pop", "Palette", "Blind", "Crush", "Diagonal", "Drip", "Explode", "Random",
            "Sand", "Slide", "Spiral", "Split", "Weave", "Wipe"],
    "pout": ["Pop", "Palette", "Blind", "Crush", "Diagonal", "Explode", "Random", "Slide",
             "Spiral", "Split", "Weave", "Wipe"],
    "tin": ["Pop", "Palette", "Fall", "Random", "Weave", "xxxDrip", "Explode", "Random",
            "Sand", "Slide", "Spiral", "Split", "Weave", "Wipe"],
}
NAMES["tout"] = NAMES["tin"]


def effect_misc(table, number):
    """The 32x32 letter scene of the frame budget with one fade effect in
    progress instead of the two "Palette" fade-ins."""
    m = heavy_misc()
    m[intro.M_FADEIN] = m[intro.M_TFADEIN] = 0
    t = fxtest.TABLES[table]
    m[t["number"]] = number
    m[t["info"]] = 0
    if table in ("pin", "pout"):
        m[t["info"] + 1] = 1
    return m


def run_one(stub, work, data, frames, cyc, key=None):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "B.EXE"), "wb") as f:
        f.write(data)
    sw = (" /K:%d" % key) if key else ""
    rc = dosbox.run(work, ["B.EXE%s /T:%d" % (sw, frames)], cycles=cyc,
                    limit=frames // 50 + 60)
    path = os.path.join(work, "QZDUMP.BIN")
    if rc != 0 or not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return struct.unpack_from("<4H", f.read()[64768:], 6)


def bench_effects(args, stub, cyc):
    """The longest frame while each effect runs (from its start to its end)."""
    print("cycles=%s, 32x32 letter font, 320-pixel scroller bouncing, 20 cycles, one fade:" % cyc)
    jobs = []
    for table, number in EFFECTS:
        m = effect_misc(table, number)
        data = intro.build(stub, {0: test_player.picture(0), 3: test_player.picture(1)}, b"",
                           TEXT, 32, 32, stroke_font(32, 32), m)
        start, end = fxtest.fade_frames(data, table)
        key = fxtest.key_for(table)
        work = os.path.abspath(os.path.join(args.work, "%s%d" % (table, number)))
        jobs.append((table, number, data, end, key, work, end - start + 1))
    with concurrent.futures.ThreadPoolExecutor(4) as ex:
        results = list(ex.map(lambda j: run_one(stub, j[5], j[2], j[3], cyc, j[4]), jobs))
    print("| Fade | Effect | Frames at delay 0, grain 1 | Frames missed | Longest frame |")
    print("|---|---|---|---|---|")
    worst = 0
    for (table, number, _, _, _, _, length), r in zip(jobs, results):
        name = "%s %d %s" % (table, number, NAMES[table][number])
        if r is None:
            print("| %s | no dump |" % name)
            worst = 1
            continue
        period, maxwork, _, missed = r
        print("| %s | %s | %d | %d | %.0f %% |" % (table, NAMES[table][number], length, missed,
                                                  100.0 * maxwork / period))
    return worst


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--cycles", action="append")
    ap.add_argument("--frames", type=int, default=400)
    ap.add_argument("--effects", action="store_true", help="the frame budget of each fade effect")
    args = ap.parse_args()
    dosbox.skip_if_missing()
    cycles = args.cycles or ["fixed 3000"]
    stub = open(args.player, "rb").read()
    print("QZ.EXE: %d bytes (limit 16384)" % len(stub))
    text = TEXT
    worst = 0
    if args.effects:
        for cyc in cycles:
            worst = max(worst, bench_effects(args, stub, cyc))
        return worst
    for cyc in cycles:
        jobs = []
        for name, w, h, font in SCENES:
            data = intro.build(stub, {0: test_player.picture(0)}, b"", text, w, h,
                               font(w, h), heavy_misc())
            jobs.append((name + ", 320-pixel scroller, all effects each frame", data, args.frames))
        # picture changes ("Pop" out and in) with the 32x32 letter font: frames
        # 350 and 700 each bring a new picture
        m = heavy_misc()
        m[intro.M_FADEIN] = m[intro.M_FADEOUT] = m[intro.M_TFADEIN] = 0
        data = intro.build(stub, {0: test_player.picture(0), 5: test_player.picture(1)}, b"",
                           text, 32, 32, stroke_font(32, 32), m)
        jobs.append(("32x32 letter font, two picture changes (Pop)", data, 760))
        with concurrent.futures.ThreadPoolExecutor(4) as ex:
            results = list(ex.map(lambda j: run_one(
                stub, os.path.abspath(os.path.join(args.work, "s%d" % jobs.index(j))),
                j[1], j[2], cyc), jobs))
        for (name, _, frames), r in zip(jobs, results):
            if r is None:
                print("cycles=%s, %s: no dump" % (cyc, name))
                worst = max(worst, 1)
                continue
            period, maxwork, maxint, missed = r
            share = 100.0 * maxwork / period if period else 0.0
            print("cycles=%s, %s: %d of %d frames missed; longest frame %d of %d ticks "
                  "(%.0f %%), margin %.0f %%"
                  % (cyc, name, missed, frames, maxwork, period, share, 100.0 - share))
    return worst


if __name__ == "__main__":
    sys.exit(main())
