#!/usr/bin/python3
"""qz play on the demo intro, one case a run:

  headless  --shot, --dump, --wav, --key and --screen without a display: the
            PNG is 320x200 and shows the dump's pixels through its colour
            registers, the WAV's header and length, a key after frame N ends
            the intro early, its ANSI screen left behind
  errors    option errors, a file that is no intro, a missing one, an intro
            whose stub asks for what the machine does not provide, no display
  window    the built-in machine in a window on Xvfb: the intro's picture
            shows, a key ends it and its ANSI screen stays until the next key;
            Esc ends a play at once; without an audio device it plays silent
            and says so once
  dosbox    --dosbox: the intro in DOSBox's window, ended by a real key,
            qz's priority as it was; stopped by a signal, DOSBox ends and its
            directory goes; without DOSBox the package to install

usage: play_test.py QZ DEMODIR STUB CASE      (exit 77: skipped)
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xdisplay  # noqa: E402

SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


qz, demodir, stub, case = sys.argv[1:5]
if not os.path.exists(stub):
    skip("the player stub is not built")
needs = {"window": (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick")),
         "dosbox": (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick"), ("dosbox", "dosbox"))}
for tool, package in needs.get(case, ()):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (Debian package {package})")

work = tempfile.mkdtemp(prefix="qz-play-")
session = xdisplay.Session(work)
procs, cleanup, fail = session.procs, session.cleanup, session.fail

for name in os.listdir(demodir):
    shutil.copy(os.path.join(demodir, name), work)
shutil.copy(stub, os.path.join(work, "QZ.EXE"))
scratch = os.path.join(work, "tmp")
os.mkdir(scratch)
subprocess.run([qz, "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
headless_env = dict(os.environ, TMPDIR=scratch)
for v in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
    headless_env.pop(v, None)


def play(*args, env=None, timeout=60):
    return subprocess.run([qz, "play", *args], cwd=work, env=env or headless_env, capture_output=True, text=True,
                          timeout=timeout)


def path(name):
    return os.path.join(work, name)


def case_headless():
    from PIL import Image

    r = play("--shot", "150", "f.png", "--dump", "150", "f.bin", "--dump", "40", "e.bin", "--wav", "1.5", "s.wav",
             "DEMO")
    if r.returncode != 0 or r.stderr:
        fail(f"the outputs: status {r.returncode}, {r.stderr!r}")
    with open(path("f.bin"), "rb") as f:
        dump = f.read()
    if len(dump) != 64000 + 768 + 16:
        fail(f"the dump holds {len(dump)} bytes")
    with open(path("e.bin"), "rb") as f:
        if f.read() == dump:
            fail("frames 40 and 150 are the same dump")
    img = Image.open(path("f.png"))
    if img.size != (320, 200) or img.mode != "P":
        fail(f"the PNG is {img.size} {img.mode}")
    dac = dump[64000:64768]
    want = [(dac[3 * p] * 255 // 63, dac[3 * p + 1] * 255 // 63, dac[3 * p + 2] * 255 // 63) for p in dump[:64000]]
    got = list(img.convert("RGB").getdata())
    wrong = sum(1 for a, b in zip(got, want) if a != b)
    if wrong:
        fail(f"{wrong} pixels of the PNG are not the dump's through its colour registers")
    if len(set(dump[:64000])) < 16:
        fail("frame 150 of the demo shows fewer than 16 colours: not its picture")

    with open(path("s.wav"), "rb") as f:
        wav = f.read()
    riff, size, wave, fmt, fmtsize, form, ch, rate, byterate, align, bits, data, datasize = \
        struct.unpack("<4sI4s4sIHHIIHH4sI", wav[:44])
    if (riff, wave, fmt, data, fmtsize, form, ch, bits, align) != (b"RIFF", b"WAVE", b"fmt ", b"data", 16, 1, 1, 16,
                                                                  2):
        fail(f"the WAV header: {wav[:44]!r}")
    if rate != 44100 or byterate != 88200 or datasize != 2 * round(1.5 * 44100) or size != 36 + datasize \
            or len(wav) != 44 + datasize:
        fail(f"the WAV: rate {rate}, {datasize} data bytes, RIFF size {size}, file {len(wav)}")
    samples = struct.unpack(f"<{datasize // 2}h", wav[44:])
    if max(samples) - min(samples) < 1000:
        fail("the demo's music is not in its first 1.5 seconds")

    # A key after frame 60 ends the intro (after its fade-outs) long before
    # frame 3000, which it reaches without one; the ANSI screen it leaves.
    r = play("--dump", "3000", "late.bin", "DEMO")
    if r.returncode != 0:
        fail(f"frame 3000 without a key: {r.returncode} {r.stderr!r}")
    r = play("--key", "60", "--dump", "3000", "late.bin", "DEMO")
    if r.returncode != 1 or "no frame 3000" not in r.stderr:
        fail(f"frame 3000 after a key at 60: status {r.returncode}, {r.stderr!r}")
    r = play("--key", "60", "--dump", "62", "k.bin", "--screen", "k.scr", "DEMO")
    if r.returncode != 0 or r.stderr:
        fail(f"--key 60 --screen: status {r.returncode}, {r.stderr!r}")
    with open(path("k.scr"), "rb") as f:
        scr = f.read()
    with open(path("DEMO.BIN"), "rb") as f:
        ansi = f.read()
    if len(scr) != 4016 or scr[:4000] != ansi[:4000] or scr[4000] != 3 or scr[4003] != 0:
        fail(f"the screen after the key: {len(scr)} bytes, mode {scr[4000]}, exit code {scr[4003]}, "
             f"ANSI screen {'as' if scr[:4000] == ansi[:4000] else 'not as'} DEMO.BIN")

    # Without music (none named, the module missing, one the player refuses)
    # the WAV is silence of its length, and the play ends when it is written.
    def nomod(d):
        with open(os.path.join(d, "DEMO.QZ"), "r+b") as f:
            f.seek(225 + 10)
            f.write(bytes(9))

    for name, edit, after in (("unnamed", nomod, None),
                              ("missing", None, lambda d: os.remove(os.path.join(d, "DEMO.MOD"))),
                              ("refused", None, lambda d: open(os.path.join(d, "DEMO.MOD"), "wb").write(b"no module"))):
        d = demo_copy(name, edit)
        if after:
            after(d)
        r = subprocess.run([qz, "play", "--wav", "2", "q.wav", "DEMO"], cwd=d, env=headless_env, capture_output=True,
                           text=True, timeout=60)
        with open(os.path.join(d, "q.wav"), "rb") as f:
            wav = f.read()
        if r.returncode != 0 or r.stderr or len(wav) != 44 + 2 * 2 * 44100 or any(wav[44:]):
            fail(f"--wav 2 with the music {name}: status {r.returncode}, {r.stderr!r}, {len(wav)} bytes")

    if os.listdir(scratch):
        fail(f"scratch files left: {os.listdir(scratch)}")
    print("headless: PNG = dump through its colours, WAV header and length, --key, --screen, WAV without music")


def demo_copy(name, edit=None, stub_code=None):
    """The demo project in its own directory, edited by edit(dir) and compiled (with a stub of stub_code, a tiny MZ
    program, when given)."""
    d = path(name)
    os.mkdir(d)
    for f in os.listdir(demodir):
        shutil.copy(os.path.join(demodir, f), d)
    if edit:
        edit(d)
    if stub_code is None:
        shutil.copy(stub, os.path.join(d, "QZ.EXE"))
    else:
        size = 32 + len(stub_code)
        head = struct.pack("<2sHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2, 0x40, 0xFFFF, 0, 0x400, 0,
                           0, 0, 0x1C)
        with open(os.path.join(d, "QZ.EXE"), "wb") as f:
            f.write(head.ljust(32, b"\0") + stub_code)
    subprocess.run([qz, "compile", "DEMO"], cwd=d, check=True, stdout=subprocess.DEVNULL)
    return d


def stubbed(name, code):
    """An intro of the demo project compiled with a stub of code (a tiny MZ program) in its own directory."""
    return demo_copy(name, stub_code=code)


def case_errors():
    cases = [
        (("--shot", "0", "x.png", "DEMO"), 2, "a frame is 1 to 65535"),
        (("--dump", "70000", "x.bin", "DEMO"), 2, "a frame is 1 to 65535"),
        (("--key", "x", "DEMO"), 2, "a frame is 1 to 65535"),
        (("--wav", "0", "x.wav", "DEMO"), 2, "more than 0 and at most 3600"),
        (("--wav", "2s", "x.wav", "DEMO"), 2, "more than 0 and at most 3600"),
        (("--shot", "5"), 2, "Usage: qz play"),
        (("--frames", "DEMO"), 2, "Usage: qz play"),
        (("--dosbox", "--shot", "5", "x.png", "DEMO"), 2, "not with --dosbox"),
        (("--timeout", "0", "--shot", "5", "x.png", "DEMO"), 2, "1 to 86400"),
        (("--dosbox", "--timeout", "5", "DEMO"), 2, "not with --dosbox"),
        (("--shot", "5", "nodir/x.png", "DEMO"), 1, "can't write nodir/x.png"),
        (("NOPE",), 1, "can't open NOPE.EXE"),
        (("DEMO.QZ",), 1, "DEMO.QZ is no intro"),
        (("LONGERTHAN8",), 2, "8 characters"),
        # no display: the window can't open, and the options that need none are named
        (("DEMO",), 1, "no display"),
    ]
    for args, status, said in cases:
        r = play(*args)
        if r.returncode != status or said not in r.stderr:
            fail(f"qz play {' '.join(args)}: status {r.returncode}, {r.stderr!r}")
    r = play("DEMO")
    if "--shot" not in r.stderr:
        fail(f"without a display the headless options are not named: {r.stderr!r}")

    # A stub that asks DOS for the date (INT 21h 2Ah): the run ends with the
    # call named, in headless runs as in the window.
    d = stubbed("date", bytes.fromhex("b42acd21b8004ccd21"))
    for args in (("--shot", "1", "x.png", "DEMO"), ("--wav", "1", "x.wav", "DEMO")):
        r = subprocess.run([qz, "play", *args], cwd=d, env=headless_env, capture_output=True, text=True, timeout=30)
        if r.returncode != 1 or "INT 21h function 2Ah" not in r.stderr or "does not provide" not in r.stderr:
            fail(f"a stub that asks for the date, qz play {' '.join(args)}: status {r.returncode}, {r.stderr!r}")
    # A stub that ends with exit code 3 and a message: both passed on.
    d = stubbed("three", bytes.fromhex("0e1fbb0100b90e00ba1400b440cd21b8034ccd21") + b"no card here\r\n")
    r = subprocess.run([qz, "play", "--screen", "s.bin", "DEMO"], cwd=d, env=headless_env, capture_output=True,
                       text=True, timeout=30)
    if r.returncode != 3 or "exit code 3: no card here" not in r.stderr:
        fail(f"a stub that exits with 3: status {r.returncode}, {r.stderr!r}")
    # A stub that never ends: stopped at its limit of real time, with how far it got.
    d = stubbed("forever", bytes.fromhex("ebfe"))
    start = time.monotonic()
    r = subprocess.run([qz, "play", "--dump", "50", "x.bin", "--timeout", "1", "DEMO"], cwd=d, env=headless_env,
                       capture_output=True, text=True, timeout=30)
    took = time.monotonic() - start
    if r.returncode != 1 or "ran 1 s of real time without ending" not in r.stderr or "--timeout" not in r.stderr \
            or took > 10:
        fail(f"a stub that never ends, --timeout 1: status {r.returncode}, {took:.1f} s, {r.stderr!r}")
    print("errors: options, no intro, no file, an unprovided call, an exit code, no display, the real-time limit")


def window_pixels(env, win):
    shot = subprocess.run(["import", "-window", win, "-depth", "8", "ppm:-"], env=env, capture_output=True)
    return shot.stdout.split(maxsplit=4)[4] if shot.returncode == 0 else None


def lit_share(pixels):
    """How much of the window is lit (sampled pixels brighter than dark)."""
    n = len(pixels) // 3
    return sum(1 for i in range(0, len(pixels), 3 * 97) if sum(pixels[i:i + 3]) > 60) / (n / 97)


def wait_lit(env, win, cond, what, timeout=20):
    deadline = time.monotonic() + timeout
    lit = None
    while time.monotonic() < deadline:
        pixels = window_pixels(env, win)
        lit = lit_share(pixels) if pixels else None
        if lit is not None and cond(lit):
            return lit
        time.sleep(0.3)
    fail(f"{what}: {lit if lit is None else f'{lit:.0%}'} of the window lit")


def wait_still(env, win, what, timeout=20):
    """The window lit and standing still: the same picture in two shots a
    while apart (the intro's scroller and fades move every frame)."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        pixels = window_pixels(env, win)
        if pixels and pixels == last and lit_share(pixels) > 0.3:
            return pixels
        last = pixels
        time.sleep(0.5)
    fail(f"{what}: the window did not stand still")


def start_play(env, name, *args):
    p = subprocess.Popen([qz, "play", *args], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    procs.append(p)
    try:
        win = session.xdo("search", "--sync", "--name", name, timeout=30).split()[0]
    except subprocess.TimeoutExpired:
        fail(f"no {name} window appeared: " + (p.stderr.read() if p.poll() is not None else ""))
    return p, win


def wait_end(p, what):
    """qz play's status and its messages (a sanitizer's report left out)."""
    try:
        status = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail(f"qz play did not return {what}")
    return status, "".join(line for line in p.stderr.readlines() if line.startswith("qz:"))


def case_window():
    env = session.start_display(SDL_AUDIODRIVER="dummy", HOME=work, TMPDIR=scratch)
    p, win = start_play(env, "^qz$", "DEMO")
    geometry = session.xdo("getwindowgeometry", win)
    size = geometry.split("Geometry:")[1].split()[0]
    w, h = map(int, size.split("x"))
    if w * 3 != h * 4:
        fail(f"the window is {w}x{h}, not 4:3")
    wait_lit(env, win, lambda lit: lit > 0.5, "the intro's first picture")
    session.xdo("windowfocus", "--sync", win)
    session.xdo("key", "space")
    # The intro fades out and leaves its ANSI screen (blue, with its
    # drawing), which stays until a key.
    pixels = wait_still(env, win, "the ANSI screen after the intro")
    blue = sum(pixels[2::3 * 31]) > 2 * sum(pixels[0::3 * 31]) + 1
    yellow = sum(1 for i in range(0, len(pixels), 3) if pixels[i] > 200 and pixels[i + 1] > 200 and pixels[i + 2] < 120)
    if not blue or yellow < 500:
        fail(f"the ANSI screen: blue {blue}, {yellow} yellow pixels (its title)")
    if p.poll() is not None:
        fail(f"qz play ended with the ANSI screen: {p.stderr.read()!r}")
    session.xdo("key", "x")
    status, said = wait_end(p, "after the key on the ANSI screen")
    if status != 0 or said:
        fail(f"qz play after the intro: status {status}, {said!r}")

    # Esc ends the play at once, in the middle of the intro.
    p, win = start_play(env, "^qz$", "DEMO")
    wait_lit(env, win, lambda lit: lit > 0.5, "the intro's first picture")
    session.xdo("windowfocus", "--sync", win)
    start = time.monotonic()
    session.xdo("key", "Escape")
    status, said = wait_end(p, "after Esc")
    if status != 0 or said or time.monotonic() - start > 2:
        fail(f"qz play after Esc: status {status}, {said!r}, {time.monotonic() - start:.1f} s")

    # Esc, and the window's close, end the play whatever the program does: a
    # busy loop, a wait for a key (INT 16h 00h) taken again and again.
    for name, code, how in (("busy", "ebfe", "Escape"), ("keyloop", "30e4cd16ebfa", "close")):
        d = stubbed(name, bytes.fromhex(code))
        p = subprocess.Popen([qz, "play", "DEMO"], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
        procs.append(p)
        try:
            win = session.xdo("search", "--sync", "--name", "^qz$", timeout=30).split()[0]
        except subprocess.TimeoutExpired:
            fail(f"no window for the {name} stub")
        time.sleep(0.5)
        session.xdo("windowfocus", "--sync", win)
        start = time.monotonic()
        if how == "close":
            if not xdisplay.close_window(env["DISPLAY"], win):
                fail("WM_DELETE_WINDOW could not be sent")
        else:
            session.xdo("key", how)
        status, said = wait_end(p, f"after {how} in the {name} stub")
        if status != 0 or said or time.monotonic() - start > 2:
            fail(f"{how} in the {name} stub: status {status}, {said!r}, {time.monotonic() - start:.1f} s")

    # No audio device: silent, said once, and the intro plays on.
    p, win = start_play(dict(env, SDL_AUDIODRIVER="nosuchdriver"), "^qz$", "DEMO")
    wait_lit(env, win, lambda lit: lit > 0.5, "the intro's first picture without sound")
    time.sleep(1.0)
    session.xdo("windowfocus", "--sync", win)
    session.xdo("key", "Escape")
    status, said = wait_end(p, "after Esc without sound")
    if status != 0 or said.count("no sound") != 1 or "silent" not in said:
        fail(f"without an audio device: status {status}, {said!r}")
    if os.listdir(scratch):
        fail(f"scratch files left: {os.listdir(scratch)}")
    print(f"window: {w}x{h}, the intro, its ANSI screen until a key, Esc and the close (also in a busy loop and a key loop), "
          "silent without an audio device")


def case_dosbox():
    empty = os.path.join(work, "nobin")
    os.mkdir(empty)
    r = play("--dosbox", "DEMO", env=dict(headless_env, PATH=empty))
    if r.returncode != 1 or "package dosbox" not in r.stderr:
        fail(f"without DOSBox: status {r.returncode}, {r.stderr!r}")
    env = session.start_display(SDL_AUDIODRIVER="dummy", HOME=work, TMPDIR=scratch)
    started = os.nice(0)
    p, win = start_play(env, "DOSBox", "--dosbox")
    wait_lit(env, win, lambda lit: lit > 0.5, "the intro's picture in DOSBox")
    session.xdo("windowfocus", "--sync", win)
    time.sleep(1.0)
    # DOSBox sets the priority of its whole process group (when root) as its
    # window gains the focus: ours asks for the normal one, which qz and this
    # test started with.
    if started == 0 and (nice(p.pid), os.nice(0)) != (0, 0):
        fail(f"DOSBox reniced its process group: qz runs at {nice(p.pid)}, this test at {os.nice(0)}")
    session.xdo("key", "space")
    status, said = wait_end(p, "after the key")
    if status != 0:
        fail(f"qz play --dosbox returned {status}: {said}")
    if os.listdir(scratch):
        fail(f"scratch files left: {os.listdir(scratch)}")

    # qz stopped by a signal: passed on to DOSBox, which ends, and its
    # directory is removed; then qz ends by the same signal.
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        p, win = start_play(env, "DOSBox", "--dosbox")
        kids = children(p.pid)
        if len(kids) != 1:
            fail(f"qz play --dosbox runs {len(kids)} programs")
        p.send_signal(sig)
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail(f"{sig.name}: qz play --dosbox still runs")
        if p.returncode != -sig:
            fail(f"{sig.name}: qz play --dosbox ended with {p.returncode}, not by the signal")
        if os.path.exists(f"/proc/{kids[0]}"):
            fail(f"{sig.name}: DOSBox still runs after qz ended")
        if os.listdir(scratch):
            fail(f"{sig.name}: scratch files left: {os.listdir(scratch)}")
    print("dosbox: the intro showed, ended on a key, returned 0; qz's priority kept; "
          "SIGTERM, SIGHUP, SIGINT end DOSBox and leave nothing")


def nice(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[16])


def children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return [int(c) for c in f.read().split()]


{"headless": case_headless, "errors": case_errors, "window": case_window, "dosbox": case_dosbox}[case]()
cleanup()
