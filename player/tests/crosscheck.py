"""The built-in machine against DOSBox.

    crosscheck.py --player QZ.EXE --trun TRUN.COM --qz QZ --make-demo SCRIPT
                  --work DIR frames|sound|memory|real

frames: a table of intros (the demo, every fade of the four tables,
scroller and bounce edges, picture changes, palette cycles, music on and
off), each played by `qz play --dump` at frames across its fades and by the
player's own /D and /T dumps in DOSBox: the frame buffers and colour
registers byte for byte the same, the dumps' trailers naming the same
frame.  (The rest of the trailer is the timing the player measured, which
is each emulator's speed.)

real: real modules (Debian's game data) and busy 6-, 8-channel and 15-sample
ones by `qz play --wav` against libopenmpt (realset.py's measures), two of
them recorded in DOSBox too; `qz check` and the player agree on each.

memory: the demo with a module too large for its memory: the samples that
`qz check` names are the ones the player leaves out in DOSBox.

sound: the music tests' modules, each in an intro played by `qz play --wav`,
against libopenmpt's rendering and against DOSBox's recording of the same
intro, with the music tests' measures and tolerances.

Exit code 0 when it passes, 1 when it fails, 77 when DOSBox (for sound also
Xvfb, xdotool, openmpt123, numpy) or qz is not there.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dosbox  # noqa: E402
import intro  # noqa: E402
import model  # noqa: E402
import realset  # noqa: E402
import test_music  # noqa: E402
import test_player  # noqa: E402
from test_player import check, scene, scroller_misc  # noqa: E402

MAXDUMPS = 17       # the player dumps 16 frames (/D) and ends after one more (/T)


def qzplay(qz, where, name, frames, key=None, wav=None):
    """`qz play` of intro `name` in the directory `where`: dumps of
    `frames` to M<n>.BIN there, or the sound of `wav` = (seconds, file)."""
    argv = [qz, "play"]
    for n in frames:
        argv += ["--dump", str(n), "M%d.BIN" % n]
    if key:
        argv += ["--key", str(key)]
    if wav:
        argv += ["--wav", "%.3f" % wav[0], wav[1]]
    r = subprocess.run(argv + [name], cwd=where, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, timeout=300)
    return r.returncode, r.stdout.strip()


# ---------------------------------------------------------------------------
# frames

def state_frames(data, key, last):
    """Frames inside each stretch of the model's state (picture phase and
    picture, text phase, fade levels moving or not): the middle of every
    stretch, the frame after its start where it is long, and the frame
    after the last of them (up to the last the player shows); at most
    MAXDUMPS."""
    p = model.Player(intro.Intro(data))
    runs = []
    for f in range(1, last + 1):
        p.advance()
        if f == key:
            p.start_exit()
        st = (p.pphase, p.pic, p.tphase)
        if runs and runs[-1][0] == st:
            runs[-1][2] = f
        else:
            runs.append([st, f, f])
        if p.pphase == "done" and p.tphase == "done":
            runs[-1][1:] = [f - 1, f - 1]   # the player ends on this frame
            last = f - 1
            break
    frames = set()
    for _, a, b in runs:
        frames.add((a + b) // 2)
        if b - a > 8:
            frames.add(a + 2)
    frames = sorted(frames)
    while len(frames) > MAXDUMPS - 1:
        frames = frames[::2] + ([frames[-1]] if len(frames) % 2 == 0 else [])
    return sorted(set(frames) | {min(f + 1, last) for f in frames[-1:]})


def fade_misc(k):
    """Fades of row k of the table: picture fade-in k (0 to 14), fade-out
    k % 12, text fade-in and fade-out k % 14, directions and grains that
    change with k; the scroller's cycles on."""
    m = scroller_misc()
    dirs = [b"U", b"D", b"L", b"R", b"UL", b"DR", b"RU", b"LD"]
    m[intro.M_FADEIN], m[intro.M_FADEOUT] = k, k % 12
    m[intro.M_TFADEIN], m[intro.M_TFADEOUT] = k % 14, (k + 5) % 14
    m[intro.M_FADEININFO:intro.M_FADEININFO + 4] = bytes([k % 2, 6 + k % 5]) + (dirs[k % 8] + b"\0")[:2]
    m[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 4] = \
        bytes([(k + 1) % 2, 5 + k % 4]) + (dirs[(k + 3) % 8] + b"\0")[:2]
    m[intro.M_TFADEININFO:intro.M_TFADEININFO + 2] = bytes([k % 2]) + dirs[(k + 1) % 4]
    m[intro.M_TFADEOUTINFO:intro.M_TFADEOUTINFO + 2] = bytes([0]) + dirs[(k + 2) % 4]
    m[intro.M_SCRLGRAIN], m[intro.M_SCRLDELAY] = 3, 0
    return m


def edge_misc(**fields):
    m = scroller_misc()
    for name, value in fields.items():
        m[getattr(intro, "M_" + name)] = value
    return m


def table(work, args):
    """(name, intro bytes, files beside it, runs): runs are (key, last frame)."""
    stub = work.stub
    rows = []
    for k in range(15):
        data = scene(stub, pictures=(1, 4), misc=fade_misc(k))
        # without a key across two picture changes; with one, the fade-outs at the end
        rows.append(("FADE%d" % k, data, {}, [(None, 900), (60 + 7 * k, 60 + 7 * k + 400)]))
    edges = [
        ("BOTTOM", dict(BOUNCETOP=250, BOUNCEBOTTOM=199, BOUNCEGRAIN=255), {}),
        ("TALL", dict(BOUNCETOP=3, BOUNCEBOTTOM=100, BOUNCEGRAIN=1), dict(fh=200)),
        ("WIDE", dict(SCRLGRAIN=255), dict(fw=255, fh=4)),
        ("STILL", dict(SCRLGRAIN=0, BOUNCEGRAIN=0, SCRLDELAY=255, BOUNCEDELAY=255), {}),
        ("BIG", dict(BOUNCEBOTTOM=200, BOUNCEGRAIN=13), dict(fw=64, fh=40)),
    ]
    for name, fields, font in edges:
        rows.append((name, scene(stub, misc=edge_misc(**fields), **font), {}, [(None, 300)]))
    m = scroller_misc()
    for c, cyc in enumerate([(0, 255, 0, 0), (0, 255, 1, 1), (200, 255, 0, 0), (254, 255, 0, 1),
                             (255, 0, 0, 0), (10, 20, 255, 0), (30, 40, 0, 200), (238, 250, 2, 1)]):
        intro.set_cycle(m, c, *cyc)
    rows.append(("CYCLES", scene(stub, misc=m), {}, [(None, 400)]))
    # music on (a module and the card) and off, the same pictures and fades
    song = test_music.song_effects().module.bytes()
    on = test_music.with_music(fade_misc(13), "SONG")
    rows.append(("MUSIC", scene(stub, pictures=(1, 4), misc=on), {"SONG.MOD": song},
                 [(None, 700), (200, 450)]))
    rows.append(("QUIET", scene(stub, pictures=(1, 4), misc=fade_misc(13)), {}, [(None, 700)]))
    demo = os.path.join(work.dir, "demo")
    made = subprocess.run(["bash", args.make_demo, demo], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if check(made.returncode == 0, "the demo workspace made: %s" % made.stdout.strip()[-200:]):
        shutil.copy(args.player, os.path.join(demo, "QZ.EXE"))
        done = subprocess.run([args.qz, "compile", "DEMO.QZ", "DEMO.EXE"], cwd=demo,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if check(done.returncode == 0, "qz compile DEMO: %s" % done.stdout.strip()):
            files = {f: open(os.path.join(demo, f), "rb").read()
                     for f in os.listdir(demo) if f.upper().endswith(".MOD")}
            data = open(os.path.join(demo, "DEMO.EXE"), "rb").read()
            rows.append(("DEMO", data, files, [(None, 900), (300, 700)]))
    return rows


def case_frames(args):
    dosbox.skip_if_missing()
    work = test_player.Work(args)
    jobs = []
    for name, data, files, runs in table(work, args):
        for r, (key, last) in enumerate(runs):
            frames = state_frames(data, key, last)
            for engine in ("dosbox", "machine"):
                d = os.path.join(work.dir, "%s_%d_%s" % (name, r, engine))
                os.makedirs(d)
                for f, b in dict(files, **{name + ".EXE": data}).items():
                    with open(os.path.join(d, f), "wb") as out:
                        out.write(b)
            jobs.append((name, r, key, frames, bool(files)))

    def dosbox_run(job):
        name, r, key, frames, music = job
        d = os.path.join(work.dir, "%s_%d_dosbox" % (name, r))
        sw = "".join(" /D:%d" % n for n in frames[:-1]) + (" /K:%d" % key if key else "")
        return dosbox.run(d, ["%s.EXE%s /T:%d" % (name, sw, frames[-1])], sb="sb16",
                          limit=frames[-1] // 50 + 60)

    def machine_run(job):
        name, r, key, frames, _ = job
        return qzplay(args.qz, os.path.join(work.dir, "%s_%d_machine" % (name, r)), name + ".EXE",
                      frames, key)

    # DOSBox runs in real time and mostly waits: many at once; the machine
    # meanwhile, a few at a time
    with concurrent.futures.ThreadPoolExecutor(len(jobs)) as ex, \
            concurrent.futures.ThreadPoolExecutor(4) as mx:
        boxes = ex.map(dosbox_run, jobs)
        ours = list(mx.map(machine_run, jobs))
        boxes = list(boxes)
    same = dumps = 0
    intros = set()
    for job, rc, (qrc, qout) in zip(jobs, boxes, ours):
        name, r, key, frames, _ = job
        what = "%s%s" % (name, " /K:%d" % key if key else "")
        check(rc == 0, "%s: DOSBox ended by itself (status %d)" % (what, rc))
        check(qrc == 0, "%s: qz play ended with status 0 (%d: %s)" % (what, qrc, qout))
        intros.add(name)
        for n in frames:
            a = test_player_file(work, "%s_%d_dosbox" % (name, r),
                                 "QZDUMP.BIN" if n == frames[-1] else "QZ%06d.BIN" % n)
            b = test_player_file(work, "%s_%d_machine" % (name, r), "M%d.BIN" % n)
            if not check(a is not None and len(a) == 64784, "%s: DOSBox's dump of frame %d" % (what, n)) \
                    or not check(b is not None and len(b) == 64784,
                                 "%s: qz play's dump of frame %d" % (what, n)):
                continue
            dumps += 1
            if compare(what, n, a, b):
                same += 1
    print("%d of %d dumps of %d intros byte for byte as DOSBox's" % (same, dumps, len(intros)))


def test_player_file(work, sub, name):
    path = os.path.join(work.dir, sub, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def compare(what, n, box, ours):
    ok = check(box[64768:64774] == ours[64768:64774],
               "%s: frame %d: the trailers name the same frame" % (what, n))
    bad = [i for i in range(64000) if box[i] != ours[i]]
    if not check(not bad, "%s: frame %d: the frame buffer as DOSBox's" % (what, n)):
        i = bad[0]
        print("  %d pixels differ; first at x=%d y=%d: %d, DOSBox %d"
              % (len(bad), i % 320, i // 320, ours[i], box[i]))
    bad_dac = [i for i in range(768) if box[64000 + i] != ours[64000 + i]]
    if not check(not bad_dac, "%s: frame %d: the colour registers as DOSBox's" % (what, n)):
        i = bad_dac[0]
        print("  %d values differ; first colour %d component %d: %d, DOSBox %d"
              % (len(bad_dac), i // 3, i % 3, ours[64000 + i], box[64000 + i]))
    return ok and not bad and not bad_dac


# ---------------------------------------------------------------------------
# sound

def case_sound(args):
    test_player.engine = dosbox
    test_music.skip_if_missing()
    work = test_player.Work(args)
    songs = [test_music.song_notes(), test_music.song_slides(), test_music.song_order(),
             test_music.song_effects(), test_music.song_channels(8)]
    for k, song in enumerate(songs):
        name = "M%d" % k
        work.put(name + ".MOD", song.module.bytes())
        misc = test_music.with_music(scroller_misc(), name)
        work.put(name + ".EXE", scene(work.stub, misc=misc))
        song.frames = test_music.frames(song.seconds)
        work.trun(name + ".BIN", name + ".EXE", "/K:%d" % song.frames, option="-W")
    total = sum(s.seconds for s in songs) + 2 * len(songs) + 60
    lines = work.lines
    work.lines = []

    def record():
        return dosbox.run(work.dir, lines, sb="sb16", limit=int(total),
                          record=os.path.join(work.dir, "REC.WAV"))

    def machine_run(k):
        song = songs[k]
        return qzplay(args.qz, work.dir, "M%d.EXE" % k, [], song.frames,
                      wav=(song.seconds + 1.5, os.path.join(work.dir, "Q%d.WAV" % k)))

    with concurrent.futures.ThreadPoolExecutor(len(songs) + 1) as ex:
        box = ex.submit(record)
        ours = list(ex.map(machine_run, range(len(songs))))
        rc = box.result()
    check(rc == 0, "DOSBox ended by itself (status %d)" % rc)
    path = os.path.join(work.dir, "REC.WAV")
    if not check(os.path.exists(path), "DOSBox's wave capture written"):
        return
    rec, rate = test_music.sound.read(path)
    segs = test_music.sound.segments(rec, rate)
    if not check(len(segs) == len(songs), "%d stretches of sound recorded in DOSBox for %d songs"
                 % (len(segs), len(songs))):
        return
    sound = test_music.sound
    theirs = {}
    for k, (song, (qrc, qout)) in enumerate(zip(songs, ours)):
        check(qrc == 0, "%s: qz play --wav ended with status 0 (%d: %s)" % (song.name, qrc, qout))
        y, yr = sound.read(os.path.join(work.dir, "Q%d.WAV" % k))
        mine = sound.segments(y, yr)
        if not check(len(mine) == 1, "%s: one stretch of sound from qz play (%d)" % (song.name, len(mine))):
            continue
        ref = sound.render(os.path.join(work.dir, "M%d.MOD" % k), yr)
        test_music.compare_song(song, y, yr, mine[0], ref)
        # DOSBox's stretch, from a tenth of a second before it as a rendering begins
        a, b = segs[k]
        theirs[k] = (rec[int(max(0, a - 0.1) * rate):int((b + 0.5) * rate)], rate, mine[0], y, yr)
    test_music.print_worst("libopenmpt")
    for key in test_music.worst:
        test_music.worst[key] = 0.0
    for k, (x, xr, seg, y, yr) in theirs.items():
        test_music.compare_song(songs[k], y, yr, seg, (x, xr), against="DOSBox")
    test_music.print_worst("DOSBox")


# ---------------------------------------------------------------------------
# memory

def big_module():
    """Ten samples of 131070 bytes (the largest a module holds), named
    BIG1 to BIG10: more than the memory an intro with two pictures leaves."""
    m = test_music.modgen.Module()
    data = test_music.modgen.sine(32) * (131070 // 32) + bytes(131070 % 32)
    smp = [m.sample(data) for _ in range(10)]
    p = m.pattern()
    p[0][0] = test_music.cell("C-2", smp[0])
    m.orders = [p]
    b = bytearray(m.bytes())
    for n in range(10):
        b[20 + 30 * n:42 + 30 * n] = ("BIG%d" % (n + 1)).encode().ljust(22, b"\0")
    return bytes(b)


def make_demo(args, work):
    """The demo workspace in work/demo with the player under test: its
    directory, or None (the failure checked)."""
    demo = os.path.join(work.dir, "demo")
    made = subprocess.run(["bash", args.make_demo, demo], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if not check(made.returncode == 0, "the demo workspace made: %s" % made.stdout.strip()[-200:]):
        return None
    shutil.copy(args.player, os.path.join(demo, "QZ.EXE"))
    return demo


def case_memory(args):
    """The demo with a module too large for its memory: the samples that
    `qz check` names (the player's account on qz's own PC) are the ones the
    player leaves out in DOSBox (its switch /M there)."""
    dosbox.skip_if_missing()
    work = test_player.Work(args)
    demo = make_demo(args, work)
    if not demo:
        return
    with open(os.path.join(demo, "DEMO.MOD"), "wb") as f:
        f.write(big_module())
    said = subprocess.run([args.qz, "check", "DEMO.QZ"], cwd=demo, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    named = re.findall(r'(\d+) "BIG\d+"', said.stdout)
    check(said.returncode == 0 and named, "qz check names samples left out: %s" % said.stdout.strip())
    done = subprocess.run([args.qz, "compile", "DEMO.QZ", "DEMO.EXE"], cwd=demo,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(done.returncode == 0 and said.stdout.strip() in done.stdout,
          "qz compile DEMO warns the same: %s" % done.stdout.strip())
    rc = dosbox.run(demo, ["DEMO.EXE /M /K:1"], sb="sb16", limit=60)
    check(rc == 0, "DOSBox ended by itself (status %d)" % rc)
    path = os.path.join(demo, "QZMUSIC.BIN")
    rep = open(path, "rb").read() if os.path.exists(path) else b""
    if not check(len(rep) == 42 and rep[:4] == b"QZMU",
                 "the player's report in DOSBox (%d bytes)" % len(rep)):
        return
    left = [str(n + 1) for n in range(31) if rep[8 + n] == 2]
    check(left == named, "left out in DOSBox: %s; qz check named %s" % (left, named))
    print("left out: %s of 10 samples, in %d KB" % (", ".join(left), (rep[6] | rep[7] << 8) * 16 // 1024))


# ---------------------------------------------------------------------------
# real modules

REAL_TOL = dict(similarity=0.95, pitch=0.97, onsets=0.7, clipped=0.001, loudness=(-6.0, 3.0))


def within(name, f, dosbox_=False):
    """The figures of one module against the tolerances; DOSBox's mixer has
    a gain of its own, so its loudness and clipping are not compared."""
    ok = check(f["similarity"] >= REAL_TOL["similarity"], "%s: similarity %.3f" % (name, f["similarity"]))
    ok &= check(f["pitch"] >= REAL_TOL["pitch"], "%s: pitch classes %.3f" % (name, f["pitch"]))
    ok &= check(f["onsets"] >= REAL_TOL["onsets"], "%s: onsets %.3f" % (name, f["onsets"]))
    if not dosbox_:
        ok &= check(f["clipped"] <= REAL_TOL["clipped"], "%s: %.3f %% clipped" % (name, 100 * f["clipped"]))
        lo, hi = REAL_TOL["loudness"]
        ok &= check(lo <= f["loudness"] <= hi, "%s: loudness %+.2f dB" % (name, f["loudness"]))
    return ok


def row(name, f):
    print("%-34s %6.3f %6.3f %6.3f %7.3f%% %+7.2f" % (name, f["similarity"], f["pitch"], f["onsets"],
                                                      100 * f["clipped"], f["loudness"]))


def case_real(args):
    """Real modules from Debian's game data (4 channels; the 6- and 8-channel
    and 15-sample ones made here, busy) played by `qz play --wav` against
    libopenmpt; two of them recorded in DOSBox against libopenmpt and
    against `qz play`; and for every one, with the extended module under a
    .MOD name, `qz check` and the player (its /M in DOSBox) agree on
    whether it plays."""
    test_player.engine = dosbox
    test_music.skip_if_missing()
    found, missing = realset.real_modules()
    if missing:
        print("note: not installed, their modules left out: %s (scripts/packages.txt)" % ", ".join(missing))
    if not found:
        print("SKIPPED: no real modules (Debian packages %s)" % ", ".join(p for p, _, _ in realset.REAL))
        raise SystemExit(dosbox.SKIP)
    work = test_player.Work(args)
    mods = list(found)
    for name, data in (("busy6.mod", realset.busy(6)), ("busy8.mod", realset.busy(8, 2)),
                       ("busy15.mod", realset.busy(4, 3, m15=True))):
        mods.append(os.path.join(work.dir, name))
        with open(mods[-1], "wb") as f:
            f.write(data)
    stub = open(args.player, "rb").read()
    print("%-34s %6s %6s %6s %8s %7s" % ("module", "simil", "pitch", "onsets", "clipped", "loud"))
    ours = {}
    for path in mods:
        name = os.path.basename(path)
        f = realset.figures(args.qz, stub, os.path.join(work.dir, "q"), path, 20.0)
        row(name, f)
        within(name, f)
        ours[name] = f

    # the same two in DOSBox, recorded
    two = [p for p in mods if os.path.basename(p) in ("fridge-in-space_from_reg-zbb.mod", "busy8.mod")]
    seconds = 10.0

    def record(k):
        d = os.path.join(work.dir, "box%d" % k)
        os.makedirs(d, exist_ok=True)
        shutil.copy(two[k], os.path.join(d, "SONG.MOD"))
        misc = test_music.with_music(scroller_misc(), "SONG")
        with open(os.path.join(d, "SONG.EXE"), "wb") as f:
            f.write(scene(stub, misc=misc))
        rc = dosbox.run(d, ["SONG.EXE /K:%d" % int((seconds + 1.5) * 70)], sb="sb16", limit=60,
                        record=os.path.join(d, "REC.WAV"))
        return d, rc

    with concurrent.futures.ThreadPoolExecutor(2) as ex:
        boxes = list(ex.map(record, range(len(two))))
    for path, (d, rc) in zip(two, boxes):
        name = os.path.basename(path)
        wav = os.path.join(d, "REC.WAV")
        if not check(rc == 0 and os.path.exists(wav), "%s: recorded in DOSBox (status %d)" % (name, rc)):
            continue
        raw, rate = realset.read_raw(wav)
        rec = raw / 32768.0
        shutil.copy(path, os.path.join(d, "REF.MOD"))
        ref, _ = test_music.sound.render(os.path.join(d, "REF.MOD"), rate)
        f = realset.measure(rec, rate, raw, ref, seconds)
        row(name + " (DOSBox)", f)
        within(name + " in DOSBox against libopenmpt", f, dosbox_=True)
        mine, _, mr = realset.play_module(args.qz, stub, os.path.join(d, "q"), path, seconds)
        mine = mine[:len(mine) // 2 * 2].reshape(-1, 2).mean(axis=1) if mr == 2 * rate else mine
        f = realset.measure(rec, rate, raw, mine, seconds)
        row(name + " (DOSBox against qz play)", f)
        within(name + " in DOSBox against qz play", f, dosbox_=True)

    # qz check and the player agree on whether each plays
    demo = make_demo(args, work)
    if not demo:
        return
    every = mods + ([realset.FOREIGN[1]] if os.path.exists(realset.FOREIGN[1]) else [])
    # qz check on the demo project, the player's /M in DOSBox on a short intro
    lines, says = [], []
    box = os.path.join(work.dir, "agree")
    os.makedirs(box, exist_ok=True)
    with open(os.path.join(box, "ONE.EXE"), "wb") as f:
        f.write(scene(stub, misc=test_music.with_music(scroller_misc(), "ONE")))
    for k, path in enumerate(every):
        shutil.copy(path, os.path.join(box, "M%d.MOD" % k))
        shutil.copy(path, os.path.join(demo, "DEMO.MOD"))
        r = subprocess.run([args.qz, "check", "DEMO.QZ"], cwd=demo, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        says.append("can't play it" not in r.stdout)
        lines += ["COPY M%d.MOD ONE.MOD" % k, "ONE.EXE /M /K:1", "REN QZMUSIC.BIN R%d.BIN" % k,
                  "DEL ONE.MOD"]
    rc = dosbox.run(box, lines, sb="sb16", limit=120)
    check(rc == 0, "DOSBox ended by itself (status %d)" % rc)
    for k, path in enumerate(every):
        rp = os.path.join(box, "R%d.BIN" % k)
        rep = open(rp, "rb").read() if os.path.exists(rp) else b""
        if not check(len(rep) == 42, "%s: the player's report in DOSBox" % os.path.basename(path)):
            continue
        check((rep[4] != 0) == says[k], "%s: qz check says it %s, the player %s it" % (
            os.path.basename(path), "plays" if says[k] else "does not play",
            "plays" if rep[4] else "does not play"))


CASES = {"frames": case_frames, "sound": case_sound, "memory": case_memory, "real": case_real}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--trun", required=True)
    ap.add_argument("--qz", required=True)
    ap.add_argument("--make-demo", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("case", choices=sorted(CASES))
    args = ap.parse_args()
    args.qz = os.path.abspath(args.qz)
    CASES[args.case](args)
    return test_player.outcome(args.case)


if __name__ == "__main__":
    sys.exit(main())
