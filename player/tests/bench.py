"""Frame budget of the player stub in DOSBox.

    bench.py --player QZ.EXE --work DIR [--cycles "fixed 3000"] [--frames N]

Plays generated intros with a busy module on DOSBox's Sound Blaster 16 with
the test switch /T:N and reads the timing record behind the dump: the frame
period, the longest frame's work and the longest mixing of the music in timer
ticks (1193182 a second), and the frames missed.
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
import machine  # noqa: E402
import modgen  # noqa: E402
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


def busy_module(channels=4, loop=32):
    """Every channel sounding all the time, a note on every row, and an
    effect on every tick: vibrato, volume slide, arpeggio, and on the
    fourth channel a tone portamento to every other row's note (the same
    again on the channels past 4); looped samples of `loop` bytes."""
    m = modgen.Module(channels)
    smp = [m.sample(modgen.sine(loop), loop=(0, loop)),
           m.sample(modgen.square(loop), loop=(0, loop))]
    p = m.pattern()
    notes = ["C-2", "E-2", "G-2", "C-3", "A-1", "D-2", "F-2", "B-2"]
    for r in range(64):
        for c in range(channels):
            cmd, par = [(4, 0x46), (0xA, 0x01), (0, 0x37), (3 * (r % 2), 0x08)][c % 4]
            p[r][c] = modgen.cell(notes[(r + c) % 8], smp[c % 2], cmd, par)
    m.orders = [p]
    return m.bytes()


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
    ("8x8 letter font", 8, 8, stroke_font, 4),
    ("16x16 letter font", 16, 16, stroke_font, 4),
    ("32x32 letter font", 32, 32, stroke_font, 4),
    ("8x8 noise font", 8, 8, test_player.font, 4),
    ("16x16 noise font", 16, 16, test_player.font, 4),
    ("32x32 noise font", 32, 32, test_player.font, 4),
    ("16x16 letter font", 16, 16, stroke_font, 8),
    ("16x16 letter font", 16, 16, stroke_font, 0),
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
    m = with_music(heavy_misc())
    m[intro.M_FADEIN] = m[intro.M_TFADEIN] = 0
    t = fxtest.TABLES[table]
    m[t["number"]] = number
    m[t["info"]] = 0
    if table in ("pin", "pout"):
        m[t["info"] + 1] = 1
    return m


def with_music(misc, channels=4):
    """The settings naming the busy module BUSY.MOD (none for 0 channels)."""
    m = bytearray(misc)
    if channels:
        m[intro.M_MOD:intro.M_MOD + 5] = b"BUSY\0"
    return m


def run_one(stub, work, data, frames, cyc, key=None, channels=4):
    """Play the intro for `frames` frames (a key after frame `key`) with the
    busy module of `channels` channels on a Sound Blaster 16: (period,
    longest frame, longest interval, frames missed, longest mixing), in
    timer ticks, or None."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "B.EXE"), "wb") as f:
        f.write(data)
    if channels:
        with open(os.path.join(work, "BUSY.MOD"), "wb") as f:
            f.write(busy_module(channels))
    sw = (" /K:%d" % key) if key else ""
    engine = machine if machine.available() else dosbox
    rc = engine.run(work, ["B.EXE%s /T:%d" % (sw, frames)], cycles=cyc,
                    limit=frames // 50 + 60, sb="sb16")
    path = os.path.join(work, "QZDUMP.BIN")
    if rc != 0 or not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        r = list(struct.unpack_from("<5H", f.read()[64768:], 6))
    if engine is machine:
        # the machine runs 10 million instructions a second: its work at
        # `cyc` thousand instructions a millisecond
        scale = 10000.0 / int(cyc.split()[-1])
        r[1], r[4] = int(r[1] * scale), int(r[4] * scale)
        r[3] = None     # nothing is missed there
    return tuple(r)


def bench_effects(args, stub, cyc):
    """The longest frame while each effect runs (from its start to its end)."""
    print("cycles=%s, 32x32 letter font, 320-pixel scroller bouncing, 20 cycles, "
          "a busy 4-channel module, one fade:" % cyc)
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
    print("| Fade | Effect | Frames at delay 0, grain 1 | Frames missed | Longest frame | Longest mixing |")
    print("|---|---|---|---|---|---|")
    worst = 0
    for (table, number, _, _, _, _, length), r in zip(jobs, results):
        name = "%s %d %s" % (table, number, NAMES[table][number])
        if r is None:
            print("| %s | no dump |" % name)
            worst = 1
            continue
        period, maxwork, _, missed, mixwork = r
        print("| %s | %s | %d | %s | %.0f %% | %.0f %% |" % (
            table, NAMES[table][number], length, "–" if missed is None else missed, 100.0 * maxwork / period,
            100.0 * mixwork / period))
    return worst


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--cycles", action="append")
    ap.add_argument("--frames", type=int, default=400)
    ap.add_argument("--effects", action="store_true", help="the frame budget of each fade effect")
    ap.add_argument("--machine", help="qzmachine: count the built-in machine's instructions instead "
                    "of DOSBox's time (frames missed are not counted there)")
    args = ap.parse_args()
    machine.tool = args.machine and os.path.abspath(args.machine)
    if not machine.available():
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
        for name, w, h, font, channels in SCENES:
            data = intro.build(stub, {0: test_player.picture(0)}, b"", text, w, h,
                               font(w, h), with_music(heavy_misc(), channels))
            music = "%d-channel module" % channels if channels else "no music"
            jobs.append(("%s, 320-pixel scroller, all effects each frame, %s" % (name, music),
                         data, args.frames, channels))
        # picture changes ("Pop" out and in) with the 32x32 letter font: frames
        # 350 and 700 each bring a new picture
        m = with_music(heavy_misc())
        m[intro.M_FADEIN] = m[intro.M_FADEOUT] = m[intro.M_TFADEIN] = 0
        data = intro.build(stub, {0: test_player.picture(0), 5: test_player.picture(1)}, b"",
                           text, 32, 32, stroke_font(32, 32), m)
        jobs.append(("32x32 letter font, two picture changes (Pop), 4-channel module", data, 760, 4))
        with concurrent.futures.ThreadPoolExecutor(4) as ex:
            results = list(ex.map(lambda j: run_one(
                stub, os.path.abspath(os.path.join(args.work, "s%d" % jobs.index(j))),
                j[1], j[2], cyc, channels=j[3]), jobs))
        for (name, _, frames, channels), r in zip(jobs, results):
            if r is None:
                print("cycles=%s, %s: no dump" % (cyc, name))
                worst = max(worst, 1)
                continue
            period, maxwork, maxint, missed, mixwork = r
            share = 100.0 * maxwork / period if period else 0.0
            mixing = ", longest mixing %.1f %%" % (100.0 * mixwork / period) if channels else ""
            print("cycles=%s, %s: %s of %d frames missed; longest frame %d of %d ticks "
                  "(%.0f %%)%s" % (cyc, name, "–" if missed is None else missed, frames, maxwork,
                                   period, share, mixing))
    return worst


if __name__ == "__main__":
    sys.exit(main())
