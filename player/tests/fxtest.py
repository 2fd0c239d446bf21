"""The fade effects on an engine (the machine or DOSBox): every effect of the
four tables, against the model of docs/player.md.

For one effect, four intros are played side by side (one run each): the
default direction, a second direction, grain 4 and delay 2.  Each dumps
frames across its fade (test switch /D) that must match the model; the
dumps show the effect progressing, its last frame is the documented final
state (checked directly, not through the model), and its middle frame is
unlike every other effect of the table (through the model).
"""

import concurrent.futures
import os
import shutil
import struct

import dosbox
import intro
import model
import pfx
import tfx

# The four tables: settings fields, and the numbers that are effects.
TABLES = {
    "pin": dict(number=intro.M_FADEIN, info=intro.M_FADEININFO, numbers=range(2, 14)),
    "pout": dict(number=intro.M_FADEOUT, info=intro.M_FADEOUTINFO, numbers=range(2, 12)),
    "tin": dict(number=intro.M_TFADEIN, info=intro.M_TFADEININFO, numbers=range(2, 14)),
    "tout": dict(number=intro.M_TFADEOUT, info=intro.M_TFADEOUTINFO, numbers=range(2, 14)),
}
KEY = 5  # the picture fade-outs are started by a key after this frame
TEXT_KEY = 60  # the text fade-outs after this one (the text has come in by then)


def key_for(table):
    return {"pout": KEY, "tout": TEXT_KEY}.get(table)

# a second direction of each effect, beside its default
# (None: the effect has no directions; a second one must change nothing)
SECOND = {
    ("pin", 13): b"L", ("pout", 11): b"R",
    ("pin", 2): b"R", ("pout", 2): b"L",
    ("pin", 4): b"DL", ("pout", 4): b"RU",
    ("pin", 7): b"L", ("pout", 6): b"R",
    ("pin", 10): b"D", ("pout", 8): b"L",
    ("pin", 12): b"R", ("pout", 10): b"L",
    ("pin", 3): b"UD", ("pout", 3): b"U", ("pin", 5): b"R", ("pin", 6): b"L", ("pout", 5): b"R",
    ("pin", 8): b"D", ("pin", 9): b"L", ("pout", 7): b"R", ("pin", 11): b"L", ("pout", 9): b"R",
}
TEXT_SECOND = {2: b"L", 3: None, 4: b"U", 5: None, 6: None, 7: None, 8: None, 9: b"R",
               10: b"L", 11: b"R", 12: b"R", 13: b"R"}
for _n, _d in TEXT_SECOND.items():
    SECOND[("tin", _n)] = SECOND[("tout", _n)] = _d
SECOND[("tin", 4)] = b"D"   # the fade-in's default is "U" itself


def settings(base, table, number, dirs=None, grain=1, delay=0):
    """The settings of an intro whose fade `number` of `table` is the one
    under test (the other fades pop)."""
    m = bytearray(base)
    t = TABLES[table]
    for other in TABLES.values():
        m[other["number"]] = 0
    m[t["number"]] = number
    info = t["info"]
    if table in ("pin", "pout"):
        m[info] = delay
        m[info + 1] = grain
        if dirs is not None:
            m[info + 2:info + 4] = (dirs + b"\0")[:2]
    else:
        m[info] = delay
        if dirs is not None:
            m[info + 1] = dirs[0]
    return m


def variants(table, number, second):
    """(label, dirs, grain, delay): the default direction, `second`, a grain
    of 4 and a delay of 2."""
    out = [("default", None, 1, 0), ("dir " + (second or b"L").decode(), second or b"L", 1, 0)]
    if table in ("pin", "pout"):
        out.append(("grain 4", None, 4, 0))
    out.append(("delay 2", None, 1, 2))
    return out


def fade_frames(data, table):
    """The first and the last frame of the fade under test, from the model:
    (start, end), end being the frame of its last move."""
    key = key_for(table)
    p = model.Player(intro.Intro(data))
    start = key + 1 if key else 1
    for f in range(1, 3000):
        p.advance()
        if f == key:
            p.start_exit()
        phase = p.pphase if table in ("pin", "pout") else p.tphase
        if f >= start and phase in ("show", "done"):
            return start, f
    raise AssertionError("the fade does not end")


def dump_frames(start, end):
    """Frames across a fade: a quarter, half, three quarters, the end."""
    span = end - start
    frames = sorted({start + span // 4, start + span // 2, start + 3 * span // 4, end})
    return frames, start + span // 2


def run_variant(engine, base_dir, label, data, frames, key):
    work = os.path.join(base_dir, label.replace(" ", "_"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "E.EXE"), "wb") as f:
        f.write(data)
    sw = "".join(" /D:%d" % n for n in frames)
    keysw = " /K:%d" % key if key else ""
    rc = engine.run(work, ["E.EXE%s%s /T:%d" % (keysw, sw, frames[-1] + 1)],
                    limit=frames[-1] // 40 + 60)
    dumps = {}
    for n in frames:
        path = os.path.join(work, "QZ%06d.BIN" % n)
        if os.path.exists(path):
            with open(path, "rb") as f:
                dumps[n] = f.read()
    return rc, dumps


def against_model(check, what, n, fb, dac, efb, edac):
    """A dumped frame buffer and colour registers against the model's,
    with the first difference of each printed."""
    bad = [i for i in range(64000) if fb[i] != efb[i]]
    if not check(not bad, "%s: frame %d as documented" % (what, n)):
        i = bad[0]
        print("  %d pixels differ; first at x=%d y=%d: %d, expected %d"
              % (len(bad), i % 320, i // 320, fb[i], efb[i]))
    bad = [i for i in range(768) if dac[i] != edac[i]]
    if not check(not bad, "%s: frame %d colour registers as documented" % (what, n)):
        i = bad[0]
        print("  %d values differ; first colour %d component %d: %d, expected %d"
              % (len(bad), i // 3, i % 3, dac[i], edac[i]))


def frame_of(data, n, key):
    efb, edac, state = model.expected(intro.Intro(data), n, key)
    return efb, edac, state


def check_effect(check, work_dir, stub, scene, base, table, number, second, engine=dosbox):
    """Play effect `number` of `table` on the engine (the four variants) and
    check it.  scene(misc) -> intro bytes; base: the settings to start from;
    second: a second direction the effect knows (bytes)."""
    name = "%s %d" % (table, number)
    runs = []
    for label, dirs, grain, delay in variants(table, number, second):
        data = scene(settings(base, table, number, dirs, grain, delay))
        start, end = fade_frames(data, table)
        frames, mid = dump_frames(start, end)
        runs.append((label, data, start, end, frames, mid, (dirs, grain, delay)))
    key = key_for(table)
    with concurrent.futures.ThreadPoolExecutor(len(runs)) as ex:
        futures = [ex.submit(run_variant, engine, work_dir, label, data, frames, key)
                   for label, data, _, _, frames, _, _ in runs]
        results = [f.result() for f in futures]
    lengths = {}
    mids = {}
    for (label, data, start, end, frames, mid, how), (rc, dumps) in zip(runs, results):
        what = "%s, %s" % (name, label)
        check(rc == 0, "%s: the run ended by itself (status %d)" % (what, rc))
        lengths[label] = end - start + 1
        got = []
        for n in frames:
            d = dumps.get(n)
            if not check(d is not None and len(d) == 64000 + 768 + 16,
                         "%s: dump of frame %d written" % (what, n)):
                got.append(None)
                continue
            fb, dac = d[:64000], d[64000:64768]
            efb, edac, state = frame_of(data, n, key)
            against_model(check, what, n, fb, dac, efb, edac)
            got.append((n, fb, dac, state))
        shown = [g for g in got if g]
        # it progresses: the dumps across the fade all differ
        fbs = [g[1] for g in shown]
        check(len(set(fbs)) == len(fbs) or table in ("tin", "tout") and len(set(fbs)) > 1,
              "%s: the dumps across the fade differ from each other" % what)
        if shown and shown[-1][0] == end:
            final_state(check, what, table, data, shown[-1])
        mids[label] = next((g[1] for g in shown if g[0] == mid), None)
        if label == "default" and mids[label] is not None:
            unlike_others(check, what, table, number, data, mid, key, mids[label])
            look = HALFWAY.get((table, number))
            if look:
                look(check, what, table, data, next(g for g in shown if g[0] == mid))
    # direction, grain and delay count
    d, s = mids.get("default"), mids.get("dir " + (second or b"L").decode())
    if second:
        check(d is None or s is None or d != s, "%s: the second direction looks different" % name)
    else:
        check(d is None or s is None or d == s, "%s: a direction changes nothing" % name)
    if "grain 4" in lengths:
        check(lengths["grain 4"] < lengths["default"],
              "%s: grain 4 is quicker (%d frames against %d)"
              % (name, lengths["grain 4"], lengths["default"]))
    check(lengths["delay 2"] >= 2 * lengths["default"],
          "%s: delay 2 is slower (%d frames against %d)"
          % (name, lengths["delay 2"], lengths["default"]))
    return lengths


def final_state(check, what, table, data, dump):
    """The last frame of a fade, checked on its own terms: a picture fade-in
    leaves exactly the picture (outside the scroller's rows), a fade-out
    only the backdrop colour there, with its register black or white."""
    n, fb, dac, state = dump
    i = intro.Intro(data)
    band = set()
    if state.show:
        for y in range(state.y, state.y + i.fh):
            band.update(range(y * 320 + state.xs, y * 320 + state.xs + state.w))
    rest = [k for k in range(64000) if k not in band]
    if table == "pin":
        pic = i.pictures[0][1]
        check(all(fb[k] == pic[k] for k in rest),
              "%s: frame %d is exactly the picture" % (what, n))
    elif table in ("tin", "tout"):
        # a text fade-in ends with the scroller as it is without a fade, a
        # fade-out with no letters
        plain = bytearray(data)
        pos = struct.unpack_from("<I", data, len(data) - 4)[0]
        plain[pos + TABLES[table]["number"]] = 0
        start = model.Player(i).p       # a text fade-in starts on a full window
        want = model.expected(intro.Intro(bytes(plain)), n, key_for(table), start)[0]
        if table == "tin":
            check(fb == want, "%s: frame %d is the scroller without a fade" % (what, n))
        else:
            pic = state.bg
            check(all(fb[k] == pic[k] for k in band),
                  "%s: frame %d shows no letters" % (what, n))
    elif table == "pout":
        colours = {fb[k] for k in rest}
        check(len(colours) == 1, "%s: frame %d is only the backdrop colour (%d colours)"
              % (what, n, len(colours)))
        c = colours.pop() if len(colours) == 1 else 0
        check(dac[3 * c:3 * c + 3] in (b"\0\0\0", b"\x3f\x3f\x3f"),
              "%s: the backdrop colour's register is black or white" % what)


def unlike_others(check, what, table, number, data, mid, key, fb):
    """The dump in the middle of the fade is not what any other effect of
    the table would show there."""
    t = TABLES[table]
    built = set(pfx.EFFECTS) if table in ("pin", "pout") else None
    for other in t["numbers"]:
        if other == number or same_name(table, number, other):
            continue
        effect = other if table == "pin" else model.OUT_EFFECT.get(other) if table == "pout" else None
        if built is not None and effect not in built:
            continue    # not built yet: played as Wipe
        m = bytearray(intro.Intro(data).misc)
        m[t["number"]] = other
        d = bytearray(data)
        pos = struct.unpack_from("<I", data, len(data) - 4)[0]
        d[pos:pos + intro.MISC_SIZE] = m
        efb = model.expected(intro.Intro(bytes(d)), mid, key)[0]
        check(efb != fb, "%s: unlike effect %d of its table at frame %d" % (what, other, mid))


def outside_band(state, fh):
    """The screen offsets outside the scroller's band at that frame."""
    if not state.show:
        return range(64000)
    band = set()
    for y in range(state.y, state.y + fh):
        band.update(range(y * 320 + state.xs, y * 320 + state.xs + state.w))
    return [k for k in range(64000) if k not in band]


def sand_in_flight(check, what, table, data, dump):
    """Halfway through Sand, grains in the air over 40 rows or more: rows
    with picture pixels away from their places (neither the picture's own
    pixel there nor the backdrop)."""
    n, fb, _, state = dump
    i = intro.Intro(data)
    pic = i.pictures[0][1]
    rows = {k // 320 for k in outside_band(state, i.fh) if fb[k] != pic[k] and fb[k] != state.fill}
    check(len(rows) >= 40, "%s: halfway (frame %d) grains in the air in %d rows (40 or more)"
          % (what, n, len(rows)))


def crush_not_wipe(check, what, table, data, dump):
    """Halfway through Crush, the screen unlike Wipe's (the same direction)
    in 30 % of the pixels or more."""
    n, fb, _, state = dump
    d = bytearray(data)
    pos = struct.unpack_from("<I", data, len(data) - 4)[0]
    d[pos + TABLES[table]["number"]] = 13 if table == "pin" else 11
    wipe = model.expected(intro.Intro(bytes(d)), n, key_for(table))[0]
    rest = outside_band(state, intro.Intro(data).fh)
    share = sum(fb[k] != wipe[k] for k in rest) / float(len(rest))
    check(share >= 0.3, "%s: halfway (frame %d) unlike Wipe in %.0f %% of the pixels (30 %% or more)"
          % (what, n, 100 * share))


def letters_outside(check, what, table, data, dump):
    """Halfway through a text fade that moves letters up and down, letter
    pixels above or below the cells' rows (the band's room)."""
    n, fb, _, state = dump
    i = intro.Intro(data)
    colours = {c for cell in i.cells for c in cell} - {0}
    rows = [y for y in range(200) if not state.y <= y < state.y + i.fh
            and any(fb[y * 320 + x] in colours for x in range(state.xs, state.xs + state.w))]
    check(rows, "%s: halfway (frame %d) letters outside the cells' rows %d to %d (%d rows)"
          % (what, n, state.y, state.y + i.fh - 1, len(rows)))


def grains_in_flight(state, fb):
    """The rows in which a frame shows letter grains away from their places:
    pixels unlike the background where no letter of the window lies in
    place."""
    still = tfx.Text(7, False, 0, state)     # every letter whole, in place
    still.u = still.n
    mask = bytearray(64000)
    for k, c in enumerate(state.i.text):
        gx = k * state.i.fw + state.w - state.p
        if -state.i.fw < gx < state.w and 32 <= c <= 126:
            still.glyph(mask, c - 32, gx)
    return {k // 320 for k in range(64000) if fb[k] != state.bg[k] and not mask[k]}


def text_sand_in_flight(check, what, table, data, dump):
    """Halfway through text Sand, grains in the air over h / 2 rows or more
    at once (with letters of 16 rows, a row of the cell falling at a time
    gave 4)."""
    n, fb, _, state = dump
    fh = intro.Intro(data).fh
    rows = grains_in_flight(state, fb)
    check(len(rows) >= fh // 2, "%s: halfway (frame %d) grains in the air in %d rows (%d or more)"
          % (what, n, len(rows), fh // 2))


# what the middle of a fade must show besides, by effect
HALFWAY = {("pin", 8): sand_in_flight, ("pin", 3): crush_not_wipe, ("pout", 3): crush_not_wipe}
for _t in ("tin", "tout"):
    for _n in tfx.VERTICAL:     # Fall, Weave (letters), Explode, Spiral
        HALFWAY[(_t, _n)] = letters_outside
    HALFWAY[(_t, 8)] = text_sand_in_flight


def same_name(table, a, b):
    """Text fades 3 and 7 are both "Random", 4 and 12 both "Weave"."""
    if table in ("tin", "tout"):
        return {a, b} in ({3, 7}, {4, 12})
    return False
