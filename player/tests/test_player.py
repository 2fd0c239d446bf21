"""The player stub QZ.EXE on the built-in machine or in DOSBox: frame dumps
against the documented rules, the text screen after the exit, damaged files.

    test_player.py --player QZ.EXE --trun TRUN.COM --work DIR
                   [--engine machine --machine QZMACHINE | --engine dosbox] CASE

CASE is one of: frame, edges, exit, errors, breaks, display, fades, pictures,
and demo, which makes
the demo workspace with --make-demo SCRIPT, compiles it with --qz PROGRAM
(`qz compile DEMO.QZ DEMO.EXE`) and plays the result.  Exit code 0 when the
case passes, 1 when it fails, 77 when the engine (or, for demo, the demo's
tools) is not there.  The engines run the same DOS batch lines (machine.py,
dosbox.py); a case that needs what only DOSBox has (other displays, TRUN's
break and error handling) runs in DOSBox whatever the engine.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dosbox  # noqa: E402
import fxtest  # noqa: E402
import intro  # noqa: E402
import machine  # noqa: E402
import model  # noqa: E402

failures = []
engine = dosbox     # the one that runs the batch lines (--engine)


def engine_name(e=None):
    return "DOSBox" if (e or engine) is dosbox else "the machine"


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)
    return cond


# ---------------------------------------------------------------------------
# generated intro content

def picture(seed):
    pixels = bytes((x * 7 + y * 3 + seed * 50) % 236 + 1 if (x + y) % 11 else 0
                   for y in range(200) for x in range(320))
    pal = bytes((c * (5 + seed) + k * 90 + seed * 17) & 255
                for c in range(256) for k in range(3))
    return pixels, pal


def font(w, h):
    """Cells of the colours 240 to 243; the space cell is empty, cell 'A'
    is solid colour 241."""
    cells = bytearray()
    for c in range(32, 127):
        for row in range(h):
            for col in range(w):
                if c == 32:
                    v = 0
                elif c == ord("A"):
                    v = 241
                elif (c * 7 + col * 3 + row * 5 + col * row) % 5 < 2:
                    v = 240 + (c + col + row) % 4
                else:
                    v = 0
                cells.append(v)
    return bytes(cells)


def sparse_font(w, h):
    """Large cells with few opaque pixels (a frame and a diagonal)."""
    cells = bytearray()
    for c in range(32, 127):
        for row in range(h):
            for col in range(w):
                edge = row in (0, h - 1) or col in (0, w - 1)
                diag = (row * w // h + c) % w == col
                cells.append(240 + c % 4 if c != 32 and (edge or diag) else 0)
    return bytes(cells)


def fontpal(m):
    for c in range(256):
        m[intro.M_FONTPAL + 3 * c:intro.M_FONTPAL + 3 * c + 3] = bytes(
            [c % 64, (c * 3) % 64, 63 - c % 64])


def ansi(size):
    return bytes((65 + (i // 2) % 26) if i % 2 == 0 else 0x10 + (i // 160) % 7
                 for i in range(size))


TEXT = b"QZ PLAYER TEST 0123 \xc8ABC~ AAAA"


def scene(stub, pictures=(2,), misc=None, ansi_size=4070, text=TEXT, fw=6, fh=9):
    m = misc if misc is not None else intro.default_misc()
    pics = {slot: picture(k) for k, slot in enumerate(pictures)}
    return intro.build(stub, pics, ansi(ansi_size), text, fw, fh, font(fw, fh), m)


def scroller_misc():
    m = intro.default_misc()
    struct.pack_into("<HH", m, intro.M_SCRLSTART, 17, 300)
    m[intro.M_SCRLGRAIN], m[intro.M_SCRLDELAY] = 3, 1
    m[intro.M_BOUNCETOP], m[intro.M_BOUNCEBOTTOM] = 120, 40   # sorted by the player
    m[intro.M_BOUNCEGRAIN], m[intro.M_BOUNCEDELAY] = 7, 2
    intro.set_cycle(m, 0, 10, 20, 2, 0)     # up, every third frame
    intro.set_cycle(m, 1, 100, 110, 0, 1)   # down, every frame
    intro.set_cycle(m, 2, 50, 60, 0, 5)     # direction 5: held
    intro.set_cycle(m, 3, 90, 80, 0, 0)     # start above end: off
    intro.set_cycle(m, 4, 238, 242, 3, 0)   # across the font colours
    fontpal(m)
    m[intro.M_CSRLINE] = 12
    return m


# ---------------------------------------------------------------------------
# running

class Work:
    def __init__(self, args):
        self.dir = os.path.abspath(args.work)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.stub = open(args.player, "rb").read()
        shutil.copy(args.trun, os.path.join(self.dir, "TRUN.COM"))
        self.lines = []

    def put(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def get(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def dump(self, exe, n, name, key=None):
        keyarg = " /K:%d" % key if key else ""
        self.lines += ["%s%s /T:%d" % (exe, keyarg, n), "REN QZDUMP.BIN %s" % name]

    def trun(self, out, exe, args="", keys=False, option=None, redirect=""):
        """option: "-" and letters F, C, B, E, W (see trun.asm); redirect: a
        redirection of standard output such as "> NUL"."""
        opt = "+ " if keys else (option + " " if option else "")
        self.lines.append("TRUN.COM %s%s %s %s %s" % (opt, out, exe, args, redirect))

    def go(self, limit=90, machine="svga_s3", sb="none", irq=7, record=None, using=None):
        """Run the lines on the engine (`using`: this one instead)."""
        e = using or engine
        rc = e.run(self.dir, self.lines, limit=limit, machine=machine, sb=sb, irq=irq,
                   record=record and os.path.join(self.dir, record))
        check(rc == 0, "%s on %s ended by itself (status %d)" % (engine_name(e), machine, rc))
        self.lines = []


def compare_dump(work, name, data, n, label, key=None):
    d = work.get(name)
    if not check(d is not None and len(d) == 64000 + 768 + 16,
                 "%s: dump of frame %d written" % (label, n)):
        return None
    fb, dac, stats = d[:64000], d[64000:64768], d[64768:]
    check(stats[:4] == b"QZTM" and struct.unpack_from("<H", stats, 4)[0] == n,
          "%s: dump trailer names frame %d" % (label, n))
    efb, edac, state = model.expected(intro.Intro(data), n, key)
    fxtest.against_model(check, label, n, fb, dac, efb, edac)
    return fb, dac, state


def screen(work, name):
    s = work.get(name)
    if not check(s is not None and len(s) == 4016, "%s written by TRUN" % name):
        return None
    mode, row, col, code, term, ran, keys, brk = s[4000:4008]
    check(ran == 1, "%s: the program was started" % name)
    return dict(cells=s[:4000], mode=mode, row=row, col=col, code=code, keys=keys,
                brk=brk, line0=s[0:160:2].decode("latin1").rstrip(),
                masks_before=tuple(s[4008:4010]), masks_after=tuple(s[4010:4012]),
                vectors_changed=s[4012])


# ---------------------------------------------------------------------------
# cases

def case_frame(args):
    work = Work(args)
    data = scene(work.stub, misc=scroller_misc())
    work.put("T.EXE", data)
    frames = (37, 160, 221)   # text clipped right, whole, clipped left
    for n in frames:
        work.dump("T.EXE", n, "D%d.BIN" % n)
    work.go()
    for n in frames:
        got = compare_dump(work, "D%d.BIN" % n, data, n, "scroller")
        if got is None:
            continue
        fb, dac, state = got
        pic = intro.Intro(data).pictures[0]
        # the scroller is on the screen, inside its window, at the bounce row
        glyphs = [i for i in range(64000) if fb[i] != pic[1][i]]
        check(len(glyphs) > 100, "frame %d: scroller pixels drawn" % n)
        check(all(17 <= i % 320 <= 300 and state.y <= i // 320 < state.y + 9
                  for i in glyphs), "frame %d: scroller inside its window and row" % n)
        check(all(fb[i] >= 240 for i in glyphs), "frame %d: only font colours drawn" % n)
        # cycled colours moved away from the picture's palette
        base = [v >> 2 for v in pic[2]]
        check(dac[10 * 3:21 * 3] != bytes(base[10 * 3:21 * 3]),
              "frame %d: cycle 0 has moved" % n)
        check(dac[50 * 3:61 * 3] == bytes(base[50 * 3:61 * 3]),
              "frame %d: a cycle of direction 5 stands still" % n)
        # colour 243 is a font colour outside every cycle: the font palette's
        check(dac[243 * 3:244 * 3] == bytes([51, 25, 12]) != bytes(base[243 * 3:244 * 3]),
              "frame %d: the font colours come from the font palette" % n)


def case_edges(args):
    """Settings out of range or reversed, and the smallest and largest fonts,
    against the documented rules (frame 47, and 300 for the long runs)."""
    work = Work(args)

    def edge(fw=6, fh=9, text=TEXT, window=None, cycles=(), cells=None, **fields):
        m = scroller_misc()
        if window:
            struct.pack_into("<HH", m, intro.M_SCRLSTART, *window)
        for k, c in enumerate(cycles):
            intro.set_cycle(m, k, *c)
        for name, value in fields.items():
            m[getattr(intro, "M_" + name)] = value
        if cells:
            return intro.build(work.stub, {2: picture(0)}, ansi(4070), text, fw, fh,
                               cells(fw, fh), m)
        return scene(work.stub, misc=m, text=text, fw=fw, fh=fh)

    cases = [
        ("REVERSED", edge(window=(300, 20))),                   # start above end: hidden
        ("END999", edge(window=(0, 999))),                      # end past the screen
        ("ONECOL", edge(window=(319, 65535))),                  # a window of one column
        ("BOTTOM", edge(BOUNCETOP=250, BOUNCEBOTTOM=199, BOUNCEGRAIN=255)),
        ("TALL", edge(fh=200, BOUNCETOP=3, BOUNCEBOTTOM=100, BOUNCEGRAIN=1)),
        ("WIDE", edge(fw=255, fh=4, window=(100, 110), SCRLGRAIN=255)),
        ("STILL", edge(SCRLGRAIN=0, BOUNCEGRAIN=0, SCRLDELAY=255, BOUNCEDELAY=255)),
        ("SLOW", edge(SCRLGRAIN=255, SCRLDELAY=255, BOUNCEGRAIN=255, BOUNCEDELAY=0)),
        ("CYCLES", edge(cycles=[(0, 255, 0, 0), (0, 255, 0, 1), (200, 255, 0, 0),
                                (254, 255, 0, 1), (255, 0, 0, 0), (10, 20, 255, 0),
                                (30, 40, 0, 200)])),
        ("NOTEXT", edge(text=b"")),
        ("W0", edge(fw=0)),
        ("H0", edge(fh=0)),
        ("BIG", edge(fw=64, fh=40, BOUNCEBOTTOM=200, BOUNCEGRAIN=13)),
        # a band too large for margins: letters cut at the window's edges,
        # and a text effect drawn from the runs
        ("PLAIN", edge(fw=120, fh=160, cells=sparse_font, window=(0, 319), SCRLGRAIN=9,
                       BOUNCEBOTTOM=40, TFADEIN=6)),
    ]
    frames = {name: (47, 300) if name in ("STILL", "SLOW", "CYCLES", "PLAIN") else (47,)
              for name, _ in cases}
    for name, data in cases:
        work.put(name + ".EXE", data)
        for n in frames[name]:
            work.dump(name + ".EXE", n, "%s%d.BIN" % (name[:4], n))
    work.go(limit=200)
    for name, data in cases:
        for n in frames[name]:
            compare_dump(work, "%s%d.BIN" % (name[:4], n), data, n, name)


def case_exit(args):
    work = Work(args)
    m = scroller_misc()
    work.put("FULL.EXE", scene(work.stub, misc=m, ansi_size=4070))
    m2 = intro.default_misc()
    m2[intro.M_CSRLINE] = 99
    work.put("SHORT.EXE", scene(work.stub, misc=m2, ansi_size=500))
    m3 = intro.default_misc()
    m3[intro.M_FADEOUT] = m3[intro.M_TFADEOUT] = 1
    m3[intro.M_FADEOUTINFO + 1] = 8
    m3[intro.M_CSRLINE] = 0
    work.put("FADE.EXE", scene(work.stub, misc=m3, ansi_size=0))
    work.trun("FULL.BIN", "FULL.EXE", "/K:5")
    work.trun("SHORT.BIN", "SHORT.EXE", "/K:2")
    work.trun("KEY.BIN", "FULL.EXE", keys=True)
    work.trun("FADE.BIN", "FADE.EXE", keys=True)
    work.go()
    a = ansi(4070)
    s = screen(work, "FULL.BIN")
    if s:
        check(s["mode"] == 3, "text mode 3 after the intro")
        check(s["cells"] == a[:4000], "25 whole rows of the ANSI screen on the text screen")
        check((s["row"], s["col"]) == (12, 0), "cursor on line 12 (%d, %d)" % (s["row"], s["col"]))
        check(s["code"] == 0, "exit code 0")
    s = screen(work, "SHORT.BIN")
    if s:
        rows = 500 // 160
        check(s["cells"][:rows * 160] == a[:rows * 160], "3 whole rows of a 500-byte screen")
        check(s["cells"][rows * 160:] == b"\x20\x07" * (2000 - rows * 80),
              "the rest of the text screen blank")
        check(s["row"] == 24, "cursor line 99 kept on the screen (%d)" % s["row"])
    for name in ("KEY.BIN", "FADE.BIN"):
        s = screen(work, name)
        if s:
            check(s["mode"] == 3 and s["code"] == 0, "%s: a key ends the intro" % name)
            check(s["keys"] == 0, "%s: keyboard buffer emptied" % name)
    s = screen(work, "FADE.BIN")
    if s:
        check(s["cells"] == b"\x20\x07" * 2000 and s["row"] == 0,
              "empty ANSI screen, cursor line 0")
    # a key that only the enhanced keyboard has (F11) ends it as well
    work.trun("F11.BIN", "FULL.EXE", option="-F")
    work.go(limit=30)
    s = screen(work, "F11.BIN")
    if s:
        check(s["mode"] == 3 and s["code"] == 0 and s["keys"] == 0,
              "F11 ends the intro and leaves no key behind")


def case_errors(args):
    work = Work(args)
    good = scene(work.stub, misc=scroller_misc())
    stub_size = len(work.stub)
    table_at = len(good) - 256

    def with_entry(index, value, data=good):
        d = bytearray(data)
        struct.pack_into("<I", d, table_at + 4 * index, value)
        return bytes(d)

    tab = struct.unpack("<64I", good[-256:])
    font_at, text_at = tab[intro.T_FONT], tab[intro.T_TEXT]

    def patched(pos, value):
        d = bytearray(good)
        d[pos:pos + len(value)] = value
        return bytes(d)

    rnd = random.Random(7)
    cases = [
        ("STUB", work.stub, 2, "no intro data"),
        ("JUNK", work.stub + bytes(rnd.randrange(256) for _ in range(5000)), 2, "no intro data"),
        ("CUT", good[:len(good) - 3000], 2, "no intro data"),
        ("TEXTPOS", with_entry(intro.T_TEXT, len(good) + 10), 2, "no intro data"),
        ("MISCPOS", with_entry(intro.T_MISC, table_at - 899), 2, "no intro data"),
        ("PICSTUB", with_entry(intro.T_BIN + 5, 100), 2, "no intro data"),
        ("PICEND", with_entry(intro.T_BIN + 3, table_at - 64767), 2, "no intro data"),
        ("ZEROTAB", good[:-256] + bytes(256), 2, "no intro data"),
        ("ANSIPOS", with_entry(intro.T_ANSI, text_at + 1), 2, "no intro data"),
        ("TALL", patched(font_at, bytes([6, 201])), 3, "damaged font block"),
        ("WIDE", patched(font_at, bytes([40, 9])), 3, "damaged font block"),
        ("TEXTN", patched(text_at, struct.pack("<H", 60000)), 4, "damaged text block"),
    ]
    # a font larger than conventional memory, but inside the file
    big = scene(work.stub, misc=intro.default_misc(), fw=255, fh=40, text=b"A")
    cases.append(("BIGFONT", big, 5, "not enough memory"))
    for name, data, _, _ in cases:
        work.put(name + ".EXE", data)
        work.trun(name + ".BIN", name + ".EXE")
    # the message reaches the screen with standard output sent elsewhere
    cases.append(("REDIR", work.stub, 2, "no intro data"))
    work.put("REDIR.EXE", work.stub)
    work.trun("REDIR.BIN", "REDIR.EXE", redirect="> NUL")
    work.go()
    for name, _, code, msg in cases:
        s = screen(work, name + ".BIN")
        if s:
            check(s["code"] == code, "%s: exit code %d (got %d)" % (name, code, s["code"]))
            check(s["mode"] == 3, "%s: ends in text mode" % name)
            check(s["line0"] == "QZ: " + msg or s["line0"].startswith("QZ: " + msg),
                  "%s: message '%s' (got '%s')" % (name, msg, s["line0"]))


def case_breaks(args):
    """Ctrl-C, Ctrl-Break and disk errors as a DOS with BREAK=ON deals them
    (TRUN plays DOS's part): the intro ends as on a key, or with its
    message, never in mode 13h or by DOS's own handlers."""
    work = Work(args)
    good = scene(work.stub, misc=scroller_misc())
    work.put("GOOD.EXE", good)
    m = intro.default_misc()
    work.put("TWO.EXE", scene(work.stub, pictures=(0, 3), misc=m, ansi_size=0))
    cases = [
        # name, option, program, arguments, exit code, first line, keys left
        ("CWAIT", "-C", "GOOD.EXE", "", 0, None),
        ("CDAMAGED", "-C", "STUB.EXE", "", 2, "QZ: no intro data"),
        ("BREAK", "-B", "GOOD.EXE", "/T:5", 0, None),
        ("DISK", "-E", "TWO.EXE", "/K:400", 6, "QZ: read error"),
    ]
    work.put("STUB.EXE", work.stub)
    for name, option, exe, tail, _, _ in cases:
        work.trun(name + ".BIN", exe, tail, option=option)
    work.go()
    a = ansi(4070)
    for name, _, _, _, code, line in cases:
        s = screen(work, name + ".BIN")
        if not s:
            continue
        check(s["mode"] == 3, "%s: ends in text mode (mode %02Xh)" % (name, s["mode"]))
        check(s["code"] == code, "%s: exit code %d (got %d)" % (name, code, s["code"]))
        check(s["keys"] == 0, "%s: no key left in the buffer" % name)
        check(s["brk"] == 1, "%s: break checking given back on" % name)
        if line is None:
            check(s["cells"] == a[:4000] and s["row"] == 12,
                  "%s: ended as on a key: ANSI screen, cursor line 12" % name)
        else:
            check(s["line0"].startswith(line), "%s: message '%s' (got '%s')"
                  % (name, line, s["line0"]))
    check(work.get("QZDUMP.BIN") is not None, "BREAK: the frame dump written past the break")


def case_display(args):
    """No VGA: the message and its exit code, before the mode is changed and
    without waiting for a retrace that never comes."""
    work = Work(args)
    work.put("GOOD.EXE", scene(work.stub, misc=scroller_misc()))
    for display in ("cga", "hercules"):
        out = display.upper() + ".BIN"
        work.trun(out, "GOOD.EXE", "/K:3")
        work.go(limit=30, machine=display)
        s = screen(work, out)
        if s:
            check(s["code"] == 8, "%s: exit code 8 (got %d)" % (display, s["code"]))
            check(s["line0"] == "QZ: needs a VGA display",
                  "%s: message (got '%s')" % (display, s["line0"]))


def case_fades(args):
    work = Work(args)
    m = scroller_misc()
    m[intro.M_FADEIN] = 1
    m[intro.M_FADEININFO:intro.M_FADEININFO + 3] = bytes([1, 4, ord("U")])
    m[intro.M_FADEOUT] = 1
    m[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 3] = bytes([0, 8, ord("U")])
    m[intro.M_TFADEIN] = 1
    m[intro.M_TFADEININFO:intro.M_TFADEININFO + 2] = bytes([0, ord("D")])
    data = scene(work.stub, pictures=(1, 4), misc=m)
    work.put("F.EXE", data)
    frames = (20, 386, 396)
    for n in frames:
        work.dump("F.EXE", n, "D%d.BIN" % n)
    # the end: a key at frame 10, fade-outs to white (pictures) and black (text)
    e = scroller_misc()
    e[intro.M_FADEOUT] = e[intro.M_TFADEOUT] = 1
    e[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 3] = bytes([1, 4, ord("U")])
    e[intro.M_TFADEOUTINFO:intro.M_TFADEOUTINFO + 2] = bytes([0, ord("D")])
    end = scene(work.stub, misc=e)
    work.put("E.EXE", end)
    work.dump("E.EXE", 20, "E20.BIN", key=10)
    work.go()
    got = compare_dump(work, "E20.BIN", end, 20, "fade-outs at the end", key=10)
    if got:
        check((got[2].plevel, got[2].tlevel) == (44, 54),
              "frame 20 mid fade-out: %s" % ((got[2].plevel, got[2].tlevel),))
    levels = {}
    for n in frames:
        got = compare_dump(work, "D%d.BIN" % n, data, n, "fades")
        if got:
            levels[n] = (got[2].plevel, got[2].tlevel, got[2].pic)
    # the cases are meant to be mid-fade; guard the fixture itself
    check(levels.get(20, (0, 0, 0))[:2] == (40, 20), "frame 20 mid fade-in: %s" % (levels.get(20),))
    check(levels.get(386, (0, 0, 0)) == (32, 64, 0), "frame 386 mid fade-out: %s" % (levels.get(386),))
    check(levels.get(396, (0, 0, 0)) == (12, 64, 1), "frame 396 second picture: %s" % (levels.get(396),))


def case_pictures(args):
    work = Work(args)
    m = scroller_misc()
    m[intro.M_FADEIN] = 14          # outside the table: pops
    data = scene(work.stub, pictures=(1, 4, 9), misc=m)
    work.put("P.EXE", data)
    frames = (349, 350)
    for n in frames:
        work.dump("P.EXE", n, "D%d.BIN" % n)
    work.go()
    pics = intro.Intro(data).pictures
    for n, slot in ((349, 0), (350, 1)):
        got = compare_dump(work, "D%d.BIN" % n, data, n, "pictures")
        if got:
            fb = got[0]
            same = sum(1 for i in range(0, 64000, 7) if fb[i] == pics[slot][1][i])
            check(same > 9000 * 0.9, "frame %d shows the picture of slot %d" % (n, pics[slot][0]))


def case_demo(args):
    work = Work(args)
    demo = os.path.join(work.dir, "demo")
    made = subprocess.run(["bash", args.make_demo, demo], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if made.returncode != 0:
        print(made.stdout.strip())
        print("SKIPPED: the demo workspace could not be made")
        raise SystemExit(dosbox.SKIP)
    shutil.copy(args.player, os.path.join(demo, "QZ.EXE"))
    done = subprocess.run([os.path.abspath(args.qz), "compile", "DEMO.QZ", "DEMO.EXE"], cwd=demo,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not check(done.returncode == 0, "qz compile DEMO.QZ DEMO.EXE: %s" % done.stdout.strip()):
        return
    data = open(os.path.join(demo, "DEMO.EXE"), "rb").read()
    check(data[:len(work.stub)] == work.stub, "the compiled intro begins with QZ.EXE")
    work.put("DEMO.EXE", data)
    frames = (30, 200)
    for n in frames:
        work.dump("DEMO.EXE", n, "D%d.BIN" % n)
    work.trun("DEMO.BIN", "DEMO.EXE", "/K:3")
    work.go()
    for n in frames:
        compare_dump(work, "D%d.BIN" % n, data, n, "compiled demo")
    s = screen(work, "DEMO.BIN")
    if s:
        d = intro.Intro(data)
        rows = min(len(d.ansi), 4000) // 160
        check(s["code"] == 0 and s["mode"] == 3, "the demo ends in text mode with code 0")
        check(s["cells"][:rows * 160] == d.ansi[:rows * 160], "the demo's ANSI screen shown")


def case_changes(args):
    """Picture changes between the kinds of fades: a frame-buffer fade after
    each kind of fade-out and before each kind of fade-in, the backdrop put
    up after a "Pop" or "Palette" fade-out, a key during a frame-buffer
    fade-in, and pictures that use every colour."""
    work = Work(args)

    def fades(fin, fout, gin=8, gout=8, din=b"U", dout=b"D"):
        m = scroller_misc()
        m[intro.M_FADEIN], m[intro.M_FADEOUT] = fin, fout
        m[intro.M_FADEININFO:intro.M_FADEININFO + 4] = bytes([0, gin]) + din + b"\0"
        m[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 4] = bytes([0, gout]) + dout + b"\0"
        return m

    full = [(bytes((x + 3 * y) % 256 for y in range(200) for x in range(320)), picture(1)[1]),
            picture(2)]
    cases = [
        # name, settings, frames, key, pictures
        ("FBFB", fades(13, 11), (380, 400, 410, 425), None, None),
        ("FBPOP", fades(13, 0, din=b"D"), (375, 377, 379, 390, 404), None, None),
        ("FBPAL", fades(13, 1), (380, 383, 386, 395), None, None),
        ("POPFB", fades(0, 11, dout=b"L"), (360, 375, 376), None, None),
        ("PALFB", fades(1, 11, dout=b"U"), (370, 383, 385), None, None),
        ("KEYIN", fades(13, 11, gin=1, gout=1, dout=b"R"), (60, 140, 209), 50, None),
        ("FULL", fades(13, 11, gin=4), (20, 50), None, full),
        # a key halfway through a fade-in: the fade-out works on the half-made screen
        ("KEYBLIND", fades(2, 10, gin=1, gout=1, dout=b"L"), (90, 150, 230), 60, None),
        ("KEYWEAVE", fades(12, 6, gin=1, gout=1, din=b"R"), (80, 130, 180), 60, None),
        ("KEYRANDOM", fades(7, 8, gin=1, gout=1, dout=b"R"), (80, 130, 180), 110, None),
        ("KEYSPIRAL", fades(10, 4, gin=1, gout=1, dout=b"L"), (80, 130, 180), 60, None),
        ("KEYDIAG", fades(4, 10, gin=1, gout=1), (80, 130, 180), 60, None),
        # the moving fade-outs in place on a half-revealed screen
        ("KEYCRUSH", fades(3, 3, gin=1, gout=1), (130, 200, 290), 100, None),
        ("KEYEXPLODE", fades(6, 5, gin=1, gout=1, dout=b"L"), (130, 200, 290), 100, None),
        ("KEYSLIDE", fades(9, 7, gin=1, gout=1, dout=b"R"), (130, 200, 290), 100, None),
        ("KEYSPLIT", fades(11, 9, gin=1, gout=1), (130, 200, 290), 100, None),
    ]
    runs = []
    for name, m, frames, key, pics in cases:
        if pics:
            data = intro.build(work.stub, {0: pics[0], 3: pics[1]}, ansi(4070), TEXT, 6, 9,
                               font(6, 9), m)
        else:
            data = scene(work.stub, pictures=(1, 4), misc=m)
        sub = os.path.join(work.dir, name)
        os.makedirs(sub)
        with open(os.path.join(sub, "C.EXE"), "wb") as f:
            f.write(data)
        sw = "".join(" /D:%d" % n for n in frames) + (" /K:%d" % key if key else "")
        runs.append((name, data, frames, key, sub, ["C.EXE%s /T:%d" % (sw, frames[-1] + 1)]))
    import concurrent.futures
    with concurrent.futures.ThreadPoolExecutor(len(runs)) as ex:
        rcs = list(ex.map(lambda r: engine.run(r[4], r[5], limit=90), runs))
    for (name, data, frames, key, sub, _), rc in zip(runs, rcs):
        check(rc == 0, "%s: %s ended by itself (status %d)" % (name, engine_name(), rc))
        for n in frames:
            d = open(os.path.join(sub, "QZ%06d.BIN" % n), "rb").read() \
                if os.path.exists(os.path.join(sub, "QZ%06d.BIN" % n)) else None
            if not check(d is not None, "%s: dump of frame %d" % (name, n)):
                continue
            efb, edac, st = model.expected(intro.Intro(data), n, key)
            fxtest.against_model(check, "%s (phase %s)" % (name, st.pphase), n,
                                 d[:64000], d[64000:64768], efb, edac)


def case_effect(args, table, number):
    work = Work(args)
    base = scroller_misc()
    for k in range(20):
        intro.set_cycle(base, k, 0, 0, 0, 0)
    if table in ("tin", "tout"):
        # the text comes in quickly, so that the fades have letters to show
        base[intro.M_SCRLGRAIN], base[intro.M_SCRLDELAY] = 3, 0

    # text Sand with letters of 16 rows: enough for its grains to be told
    # from rows of the cell falling one by one
    fw, fh = (16, 16) if number == 8 and table in ("tin", "tout") else (6, 9)

    def make(m):
        return scene(work.stub, pictures=(2, 5), misc=m, fw=fw, fh=fh)

    fxtest.check_effect(check, work.dir, work.stub, make, base, table, number,
                        fxtest.SECOND[(table, number)], engine)


def use_engine(args):
    """The engine of --engine, or SKIP when it is not there."""
    global engine
    machine.tool = args.machine and os.path.abspath(args.machine)
    engine = machine if args.engine == "machine" else dosbox
    engine.skip_if_missing()


CASES = {"frame": case_frame, "edges": case_edges, "exit": case_exit, "errors": case_errors,
         "breaks": case_breaks, "display": case_display,
         "fades": case_fades, "pictures": case_pictures, "changes": case_changes, "demo": case_demo}


def outcome(case):
    """The exit code of a case: 1 when a check failed, and a line saying so."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("passed: %s" % case)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--trun", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--qz")
    ap.add_argument("--make-demo")
    ap.add_argument("--engine", choices=("machine", "dosbox"), default="dosbox")
    ap.add_argument("--machine", help="the machine's test tool qzmachine")
    ap.add_argument("case", choices=sorted(CASES) + ["%s%d" % k for k in fxtest.SECOND])
    args = ap.parse_args()
    use_engine(args)
    if args.case in CASES:
        CASES[args.case](args)
    else:
        table = args.case.rstrip("0123456789")
        case_effect(args, table, int(args.case[len(table):]))
    return outcome(args.case)


if __name__ == "__main__":
    sys.exit(main())
