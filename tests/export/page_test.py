#!/usr/bin/python3
"""qz export --html, its page in headless Chromium, one case a run:

  frames   the demo and two intros with fades and music (the player's bench
           intros) at #frame=N for several N: the canvas is qz play --shot N
           pixel for pixel, also when the link's frame is changed in the
           page; frames the player can't have get a message; the
           page on the screen shows a frame scaled at 4:3, each pixel a sharp
           square
  offline  the page with the network off (its own network namespace, and
           the browser told it is offline) plays: nothing but the file itself
           is asked for
  play     the page played: no sound before a click, then the sound through
           its audio graph (an analyser reads it, not silence), sample for
           sample what qz play --wav records, paced (not run ahead at the
           machine's speed); a key ends the intro, its
           ANSI screen shows, Replay plays it again; an intro that asks for
           what the machine lacks: the page names it
  errors   the command's errors: no machine for the web, wrong arguments, no
           intro, an output that can't be written (the old file kept), a
           missing module

usage: page_test.py QZ BUILD DEMODIR CASE      (exit 77: skipped)
"""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(root, "bench"))
import chromium  # noqa: E402

SKIP = 77
qz, build, demodir, case = sys.argv[1:5]
failures = []


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def run(args, cwd, **kw):
    return subprocess.run([qz] + args, cwd=cwd, capture_output=True, text=True, **kw)


if not os.path.exists(os.path.join(build, "QZ.EXE")):
    skip("the player stub is not built")
if not os.path.exists(os.path.join(build, "qzweb.wasm")):
    skip("the machine for the web is not built (the Debian package emscripten, libx86emu's source)")
browser = chromium.find()
if case != "errors" and not browser:
    skip("chromium is not installed (Debian package chromium)")

work = tempfile.mkdtemp(prefix="qz-export-")


def demo_workspace(where, stub_code=None):
    """The demo compiled in where; with stub_code, with a stub of that code (a tiny MZ program)."""
    os.makedirs(where, exist_ok=True)
    for name in os.listdir(demodir):
        shutil.copy(os.path.join(demodir, name), where)
    shutil.copy(os.path.join(build, "QZ.EXE"), where)
    if stub_code:
        size = 32 + len(stub_code)
        head = struct.pack("<2sHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2, 0x40, 0xFFFF, 0, 0x400,
                           0, 0, 0, 0x1C)
        with open(os.path.join(where, "QZ.EXE"), "wb") as f:
            f.write(head.ljust(32, b"\0") + stub_code)
    subprocess.run([qz, "compile", "DEMO"], cwd=where, check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(where, "QZ.EXE"))


def export(where, intro, page):
    r = run(["export", "--html", page, intro], where)
    check(r.returncode == 0, "qz export --html %s %s: %s" % (page, intro, r.stderr.strip() or r.stdout.strip()))
    return "file://" + os.path.join(where, page)


CANVAS_RGB = """(() => {
  const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let s = "";
  for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return [c.width, c.height, btoa(s)];
})()"""


def canvas(b):
    w, h, data = b.evaluate(CANVAS_RGB)
    return w, h, base64.b64decode(data)


def frames_case():
    from PIL import Image
    import benchintros
    names = dict(benchintros.write(build, work))
    # The demo, the 8x8 letter font with a 4-channel module and the 16x16
    # one with 8 channels: fade-ins of picture and text, cycles, scroller.
    intros = {"DEMO.EXE": (1, 40, 120, 400, 640), "B0.EXE": (1, 10, 30, 90, 300), "B6.EXE": (2, 25, 60, 200)}
    for intro in intros:
        print("%s: %s" % (intro, names[intro]))
    b = chromium.Browser(browser)
    try:
        for intro, frames in intros.items():
            args = ["play"]
            for n in frames:
                args += ["--shot", str(n), "%s-%d.png" % (intro, n)]
            r = run(args + [intro], work)
            check(r.returncode == 0, "qz play --shot of %s: %s" % (intro, r.stderr.strip()))
            url = export(work, intro, intro + ".html")
            for n in frames:
                b.open("%s#frame=%d" % (url, n))
                state = b.waitfor("window.qz && qz.state !== 'loading' && qz.state !== 'running' && qz.state", 60)
                if state != "frame":
                    check(False, "%s#frame=%d: the page's state is %s (%s)" % (intro, n, state,
                                                                            b.evaluate("qz.message")))
                    continue
                w, h, px = canvas(b)
                ref = Image.open(os.path.join(work, "%s-%d.png" % (intro, n))).convert("RGB")
                differ = sum(px[i:i + 3] != ref.tobytes()[i:i + 3] for i in range(0, len(px), 3))
                check((w, h) == (320, 200) and differ == 0,
                      "%s#frame=%d: %dx%d, %d pixels unlike qz play --shot %d" % (intro, n, w, h, differ, n))
                check(b.evaluate("qz.samples") == 0, "%s#frame=%d: no sound" % (intro, n))
        # Another frame typed over the shown one's: the page shows that one.
        demo_url = "file://" + os.path.join(work, "DEMO.EXE.html")
        b.open(demo_url + "#frame=120")
        b.waitfor("window.qz && qz.state === 'frame'", 60)
        b.evaluate("window.before = true; location.hash = '#frame=40'")
        b.waitfor("!window.before && window.qz && qz.state === 'frame'", 60)
        w, h, px = canvas(b)
        ref = Image.open(os.path.join(work, "DEMO.EXE-40.png")).convert("RGB").tobytes()
        check(px == ref, "#frame=120 changed to #frame=40 in the page: frame 40 shown")
        # Frames the player can't have: a message, nothing run.
        for n in ("0", "65536", "99999999999"):
            b.open("%s#frame=%s" % (demo_url, n))
            state = b.waitfor("window.qz && qz.state !== 'loading' && qz.state", 30)
            note = b.evaluate("document.getElementById('note').textContent")
            check(state == "error" and "1 to 65535" in note, "#frame=%s: %s, %r" % (n, state, note))
        # On the screen (1280x960): the picture fills the window at 4:3,
        # each of its pixels a 4x4 square of its colour.
        b.open("%s#frame=%d" % (demo_url, 400))
        b.waitfor("window.qz && qz.state === 'frame'", 60)
        shot = b.page("Page.captureScreenshot", format="png")["data"]
        path = os.path.join(work, "screen.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot))
        screen = Image.open(path).convert("RGB")
        ref = Image.open(os.path.join(work, "DEMO.EXE-400.png")).convert("RGB")
        sharp = screen.size == (1280, 960) and screen.tobytes() == ref.resize((1280, 960), Image.NEAREST).tobytes()
        check(sharp, "the page on a 1280x960 screen: frame 400 scaled 4 times, sharp (%dx%d)" % screen.size)
    finally:
        b.close()


def offline_case():
    demo_workspace(work)
    url = export(work, "DEMO", "demo.html")
    prefix = []
    if os.geteuid() == 0 and shutil.which("unshare") and \
            subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0:
        prefix = ["unshare", "--net"]
    print("network namespace of its own: %s" % ("yes" if prefix else "no (not root)"))
    b = chromium.Browser(browser, prefix=prefix)
    try:
        b.page("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
               uploadThroughput=-1)
        b.events.clear()
        b.open(url)
        ok = b.waitfor("window.qz && qz.state === 'running' && qz.frames > 20", 30)
        check(ok is True, "the page plays offline (state %s)" % b.evaluate("window.qz && qz.state"))
        asked = sorted({e["params"]["request"]["url"] for e in b.events
                        if e.get("method") == "Network.requestWillBeSent"})
        asked = [u for u in asked if u not in (url, "about:blank")]
        check(asked == [], "nothing asked for but the page: %s" % asked)
        errors = [e for e in b.events if e.get("method") == "Runtime.exceptionThrown"]
        check(errors == [], "no script errors: %s" % [str(e)[:200] for e in errors])
    finally:
        b.close()


def play_case():
    demo_workspace(work)
    url = export(work, "DEMO", "demo.html")
    r = run(["play", "--wav", "10", "demo.wav", "DEMO"], work)
    check(r.returncode == 0, "qz play --wav: %s" % r.stderr.strip())
    wav = open(os.path.join(work, "demo.wav"), "rb").read()[44:]
    b = chromium.Browser(browser)
    try:
        # What the page hands Web Audio, kept by the test: every buffer it makes.
        b.page("Page.addScriptToEvaluateOnNewDocument", source="""
          window.qzHeard = [];
          const make = BaseAudioContext.prototype.createBuffer;
          BaseAudioContext.prototype.createBuffer = function (...a) {
            const buf = make.apply(this, a); qzHeard.push(buf); return buf; };""")
        b.open(url)
        check(b.waitfor("window.qz && qz.state === 'running' && qz.frames > 10", 30) is True, "the page plays")
        time.sleep(0.3)
        check(b.evaluate("qz.samples") == 0 and b.evaluate("document.getElementById('note').hidden") is False,
              "no sound before a click, and the note says so")
        b.click(640, 480)
        check(b.waitfor("qz.analyser && qz.analyser.context.state === 'running'", 10) is True, "a click starts it")
        t0, s0, f0 = time.time(), b.evaluate("qz.samples"), b.evaluate("qz.frames")
        time.sleep(2.0)
        t1, s1, f1 = time.time(), b.evaluate("qz.samples"), b.evaluate("qz.frames")
        rate, fps = (s1 - s0) / (t1 - t0), (f1 - f0) / (t1 - t0)
        # Paced by the page's clock, not run at the machine's speed (16 times
        # faster): a busy host may hold it back and let it catch up a little
        # (bench/page_cpu.py measures the rate).
        check(0 < rate < 1.25 * 44100, "the sound at about the line out's rate: %.0f samples a second" % rate)
        check(0 < fps < 1.25 * 70, "about 70 frames a second: %.1f" % fps)
        level = b.evaluate("""(() => {
          const a = new Float32Array(qz.analyser.fftSize);
          qz.analyser.getFloatTimeDomainData(a);
          let s = 0; for (const v of a) s += v * v;
          return Math.sqrt(s / a.length); })()""")
        check(level > 0.01, "the analyser hears the music: RMS %.3f" % level)
        check(b.evaluate("document.getElementById('note').hidden") is True, "the note is gone")
        # The samples played are the line out's, as qz play --wav writes them:
        # one run of them from where the click came.
        heard = base64.b64decode(b.evaluate("""(() => {
          const s = new Int16Array(qzHeard.reduce((n, b) => n + b.length, 0)); let at = 0;
          for (const b of qzHeard) { const d = b.getChannelData(0);
            for (let i = 0; i < d.length; ++i) s[at++] = Math.round(d[i] * 32768); }
          const u = new Uint8Array(s.buffer); let t = "";
          for (let i = 0; i < u.length; ++i) t += String.fromCharCode(u[i]);
          return btoa(t); })()"""))
        start = wav.find(heard[:2000]) if len(heard) >= 2000 else -1
        while start >= 0 and start % 2:
            start = wav.find(heard[:2000], start + 1)
        same = start >= 0 and wav[start:start + len(heard)] == heard
        check(same and len(heard) > 44100 // 2,
              "the page played %.2f s of the line out, from %.2f s on, as qz play --wav has it" %
              (len(heard) / 88200, max(start, 0) / 88200))
        b.key("Escape", "Escape", 27)
        check(b.waitfor("qz.state === 'exited'", 10) is True, "Esc ends the intro as on a PC")
        w, h, px = canvas(b)
        lit = sum(1 for i in range(0, len(px), 3) if px[i:i + 3] != b"\0\0\0")
        check((w, h) == (640, 400) and lit > 10000, "its ANSI screen: %dx%d, %d pixels lit" % (w, h, lit))
        check(b.evaluate("document.getElementById('replay').hidden") is False, "Replay shows")
        box = b.evaluate("(() => { const r = document.getElementById('replay').getBoundingClientRect();"
                         " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        f2 = b.evaluate("qz.frames")
        b.click(*box)
        again = b.waitfor("qz.state === 'running' && qz.frames > %d + 20 && "
                          "document.getElementById('screen').width === 320" % f2, 20)
        check(again is True, "Replay plays it again")
        # A program that asks for what the machine does not provide (the
        # date): the page says what, and offers Replay.
        odd = os.path.join(work, "odd")
        demo_workspace(odd, stub_code=bytes.fromhex("b42acd21b8004ccd21"))
        b.open(export(odd, "DEMO", "odd.html"))
        end = b.waitfor("window.qz && qz.state !== 'loading' && qz.state !== 'running' && qz.state", 30)
        note = b.evaluate("document.getElementById('note').textContent")
        check(end == "unprovided" and "INT 21h function 2Ah" in note and
              b.evaluate("document.getElementById('replay').hidden") is False,
              "an intro that asks for the date: %s, %r" % (end, note))
    finally:
        b.close()


def errors_case():
    demo_workspace(work)
    out = os.path.join(work, "out.html")
    for args, status, says in [
            (["export"], 2, "Usage"),
            (["export", "--html"], 2, "Usage"),
            (["export", "--bogus", "x.html"], 2, "Usage"),
            (["export", "--html", out, "NOSUCH"], 1, "can't open NOSUCH.EXE"),
            (["export", "--html", out, "DEMO.QZ"], 1, "is no intro"),
            (["export", "--html", out, "../DEMO"], 2, "give a file name of the current directory"),
            (["export", "--html", os.path.join(work, "nodir", "x.html"), "DEMO"], 1, "can't write")]:
        r = run(args, work)
        check(r.returncode == status and says in r.stderr,
              "qz %s: status %d, %r" % (" ".join(args[1:]), r.returncode, r.stderr.strip()))
    check(not os.path.exists(out), "no page after the errors")
    # The page over the files it is made of: refused, both kept.
    before = {n: open(os.path.join(work, n), "rb").read() for n in ("DEMO.EXE", "DEMO.MOD")}
    for target in ("DEMO.EXE", "DEMO.MOD", os.path.join(work, "DEMO.EXE")):
        r = run(["export", "--html", target, "DEMO"], work)
        check(r.returncode == 2 and "name another file" in r.stderr, "--html %s: %s" % (target, r.stderr.strip()))
    check(all(open(os.path.join(work, n), "rb").read() == d for n, d in before.items()), "the intro and module kept")
    # An output that can't be replaced: the old file stays as it was.
    old = os.path.join(work, "old.html")
    with open(old, "w") as f:
        f.write("old")
    os.mkdir(old + ".part")
    r = run(["export", "--html", old, "DEMO"], work)
    check(r.returncode == 1 and open(old).read() == "old", "a failed write keeps the old page: %s" % r.stderr.strip())
    if os.path.isdir(old + ".part"):
        os.rmdir(old + ".part")
    # The module missing: the page plays silent, and the command says so.
    os.rename(os.path.join(work, "DEMO.MOD"), os.path.join(work, "GONE.MOD"))
    r = run(["export", "--html", out, "DEMO"], work)
    check(r.returncode == 0 and "DEMO.MOD" in r.stderr and "silent" in r.stderr and os.path.getsize(out) > 100000,
          "without its module: %s" % r.stderr.strip())
    # A qz without the machine for the web (none beside it, none installed).
    lone = os.path.join(work, "bin")
    os.mkdir(lone)
    shutil.copy(qz, lone)
    r = subprocess.run([os.path.join(lone, "qz"), "export", "--html", out, "DEMO"], cwd=work, capture_output=True,
                       text=True)
    check(r.returncode == 2 and "Emscripten" in r.stderr, "no machine for the web: %s" % r.stderr.strip())


try:
    {"frames": frames_case, "offline": offline_case, "play": play_case, "errors": errors_case}[case]()
finally:
    shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
