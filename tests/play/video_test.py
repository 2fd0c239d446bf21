#!/usr/bin/python3
"""qz play --video on the demo intro, read back with FFmpeg's own tools
(ffprobe, ffmpeg), one case a run:

  probe    each kind of file: its streams, 70 frames a second (a GIF 50),
           its duration, its 4:3 size (also --size)
  content  the .mkv's frames are the --shot frames scaled, pixel for pixel,
           one for one at 70 a second; the .mp4's are close to them (PSNR);
           the .gif's are the .mkv's at 50 a second; the .mkv's sound is
           --wav's samples, the .mp4's has its envelope
  end      an intro ended by --key: its ANSI screen and cursor held for 3 s,
           in silence, and the video ends there; an intro that fails
  errors   options, names, files that can't be written, the progress line
           only on a terminal
  browser  headless Chromium plays the .mp4 and the .webm to their end (every
           frame, the sound decoded) and reads the GIF's 2/100 s delays

usage: video_test.py QZ DEMODIR STUB CASE      (exit 77: skipped)
"""
import json
import os
import pty
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
W, H = 960, 720


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


qz, demodir, stub, case = sys.argv[1:5]
if not os.path.exists(stub):
    skip("the player stub is not built")
for tool in ("ffprobe", "ffmpeg"):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (Debian package ffmpeg)")
import numpy as np  # noqa: E402

work = tempfile.mkdtemp(prefix="qz-video-")


def fail(msg):
    print("FAIL: " + msg)
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(1)


for name in os.listdir(demodir):
    shutil.copy(os.path.join(demodir, name), work)
shutil.copy(stub, os.path.join(work, "QZ.EXE"))
subprocess.run([qz, "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
env = dict(os.environ)
for v in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
    env.pop(v, None)


def path(name):
    return os.path.join(work, name)


def play(*args, cwd=None, **kw):
    return subprocess.run([qz, "play", *args], cwd=cwd or work, env=env, capture_output=True, text=True,
                          timeout=120, **kw)


def video(seconds, name, *more, status=0):
    r = play("--video", str(seconds), name, *more, "DEMO")
    if r.returncode != status or (status == 0 and r.stderr):
        fail(f"--video {seconds} {name} {' '.join(more)}: status {r.returncode}, {r.stderr!r}")
    return r


def probe(name, *extra):
    r = subprocess.run(["ffprobe", "-v", "error", "-of", "json", "-show_streams", "-show_format", *extra,
                        path(name)], capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"ffprobe {name}: {r.stderr}")
    return json.loads(r.stdout)


def frames(name, w=W, h=H):
    """The video's frames one by one as RGB (h, w, 3), as ffmpeg decodes them."""
    p = subprocess.Popen(["ffmpeg", "-v", "error", "-i", path(name), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         stdout=subprocess.PIPE)
    size = w * h * 3
    while True:
        b = p.stdout.read(size)
        if len(b) < size:
            break
        yield np.frombuffer(b, np.uint8).reshape(h, w, 3)
    p.stdout.close()
    if p.wait() != 0:
        fail(f"ffmpeg can't decode {name}")


def sound(name):
    """The video's sound as 44100 Hz mono 16-bit samples."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path(name), "-vn", "-ac", "1", "-ar", "44100", "-f", "s16le",
                        "-"], capture_output=True)
    if r.returncode != 0:
        fail(f"ffmpeg can't decode the sound of {name}: {r.stderr!r}")
    return np.frombuffer(r.stdout, np.int16)


def wav(seconds):
    r = play("--wav", str(seconds), "s.wav", "DEMO")
    if r.returncode != 0:
        fail(f"--wav: {r.stderr!r}")
    with open(path("s.wav"), "rb") as f:
        return np.frombuffer(f.read()[44:], np.int16)


def scaled_shot(n, w=W, h=H):
    """--shot n as the video shows it: the colour registers widened as the
    window widens them, nearest neighbour at pixel centres to w x h."""
    from PIL import Image
    r = play("--shot", str(n), f"s{n}.png", "DEMO")
    if r.returncode != 0:
        fail(f"--shot {n}: {r.stderr!r}")
    img = Image.open(path(f"s{n}.png"))
    six = np.round(np.array(img.getpalette()[:768]).reshape(256, 3) * 63 / 255).astype(int)
    rgb = ((six << 2) | (six >> 4)).astype(np.uint8)[np.array(img)]
    ys = (2 * np.arange(h) + 1) * 200 // (2 * h)
    xs = (2 * np.arange(w) + 1) * 320 // (2 * w)
    return rgb[ys][:, xs]


def stubbed(name, code):
    """The demo intro in a directory of its own with its player stub replaced
    by code (a tiny MZ program, padded to the stub's size so that the blocks
    stay where the offset table says)."""
    d = path(name)
    os.mkdir(d)
    size = 32 + len(code)
    head = struct.pack("<2sHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2, 0x40, 0xFFFF, 0, 0x400, 0, 0,
                       0, 0x1C)
    with open(path("DEMO.EXE"), "rb") as f:
        intro = f.read()
    stub = os.path.getsize(path("QZ.EXE"))
    with open(os.path.join(d, "DEMO.EXE"), "wb") as f:
        f.write((head.ljust(32, b"\0") + code).ljust(stub, b"\0") + intro[stub:])
    return d


def psnr(a, b):
    mse = np.mean((a.astype(float) - b.astype(float)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255 ** 2 / mse)


def case_probe():
    kinds = {  # name: video codec, audio codec, pixel format, frames a second
        "v.mp4": ("h264", "aac", "yuv420p", "70/1"),
        "v.webm": ("vp9", "opus", "yuv420p", "70/1"),
        "v.mkv": ("ffv1", "flac", "bgr0", "70/1"),
        "v.gif": ("gif", None, None, "50/1"),
    }
    seconds = 1.5
    for name, (vcodec, acodec, pix, rate) in kinds.items():
        video(seconds, name)
        p = probe(name, "-count_frames")
        vs = [s for s in p["streams"] if s["codec_type"] == "video"]
        aus = [s for s in p["streams"] if s["codec_type"] == "audio"]
        if len(vs) != 1 or vs[0]["codec_name"] != vcodec or (pix and vs[0]["pix_fmt"] != pix):
            fail(f"{name}: video streams {[(s['codec_name'], s.get('pix_fmt')) for s in vs]}")
        v = vs[0]
        if (v["width"], v["height"]) != (W, H) or v["r_frame_rate"] != rate or v["avg_frame_rate"] != rate:
            fail(f"{name}: {v['width']}x{v['height']} at {v['r_frame_rate']} ({v['avg_frame_rate']})")
        fps = int(rate.split("/")[0])
        if int(v["nb_read_frames"]) != round(seconds * fps):
            fail(f"{name}: {v['nb_read_frames']} frames for {seconds} s at {fps}")
        if acodec is None:
            if aus:
                fail(f"{name} has sound")
        elif len(aus) != 1 or aus[0]["codec_name"] != acodec or int(aus[0]["channels"]) != 1:
            fail(f"{name}: audio streams {[(s['codec_name'], s['channels']) for s in aus]}")
        if abs(float(p["format"]["duration"]) - seconds) > 0.025:
            fail(f"{name} lasts {p['format']['duration']} s")
        if vcodec == "h264" and (v.get("color_space"), v.get("color_range")) != ("bt709", "tv"):
            fail(f"{name}: colours tagged {v.get('color_space')} {v.get('color_range')}")
    with open(path("v.mp4"), "rb") as f:
        mp4 = f.read()
    if not 0 < mp4.find(b"moov") < mp4.find(b"mdat"):
        fail("the .mp4's index is not before its data (it would not play while it downloads)")
    modes = {name: os.stat(path(name)).st_mode & 0o777 for name in kinds}
    if len(set(modes.values())) != 1:
        fail(f"the files' permissions differ: {modes}")
    # every delay of the GIF 2/100 s: no viewer slows it down
    r = subprocess.run(["ffprobe", "-v", "error", "-of", "json", "-show_packets", path("v.gif")], capture_output=True,
                       text=True)
    delays = {p["duration"] for p in json.loads(r.stdout)["packets"]}
    if delays != {2}:
        fail(f"the GIF's delays: {delays}")
    for size in ("800x600", "1280x960"):
        video(0.5, f"s{size}.mp4", "--size", size)
        v = probe(f"s{size}.mp4")["streams"][0]
        if f"{v['width']}x{v['height']}" != size:
            fail(f"--size {size}: {v['width']}x{v['height']}")
    print("probe: streams, 70 frames a second (GIF 50, delays 2/100 s), duration, 960x720 and --size")


def case_content():
    seconds = 4.7
    video(seconds, "v.mkv")
    video(seconds, "v.mp4")
    video(seconds, "v.gif")
    # The player's frames past its fade-in (which draws into the frame
    # buffer ahead of the retrace) are the video's at a fixed distance: the
    # lead is where frame 200 is found, frames 250 and 300 must be there too.
    shots = {n: scaled_shot(n) for n in (200, 250, 300)}
    lead, count, kept = None, 0, {}
    gif = frames("v.gif")
    j = 0
    for k, f in enumerate(frames("v.mkv")):
        count += 1
        if lead is None and k >= 200 and np.array_equal(f, shots[200]):
            lead = k - 200
        elif lead is not None and k - lead in shots and not np.array_equal(f, shots[k - lead]):
            wrong = np.count_nonzero(np.any(f != shots[k - lead], axis=2))
            fail(f"the .mkv's frame {k} is not frame {k - lead} scaled: {wrong} pixels differ")
        while j * 7 // 5 == k:  # the GIF at 50 frames a second
            g = next(gif, None)
            if g is None or not np.array_equal(g, f):
                fail(f"the GIF's frame {j} is not the .mkv's {k}")
            j += 1
    if lead is None or not 0 < lead < 70:
        fail(f"frame 200 is not in the .mkv (lead {lead})")
    if j != round(seconds * 50) or next(gif, None) is not None:
        fail(f"the GIF has not {round(seconds * 50)} frames")
    near = {n + lead + d: (n, d) for n in shots for d in (0, -15)}
    got = {}
    mp4count = 0
    for k, f in enumerate(frames("v.mp4")):
        mp4count += 1
        if k in near:
            n, d = near[k]
            got[n, d] = psnr(f, shots[n])
    if mp4count != count:
        fail(f"{mp4count} frames in the .mp4, {count} in the .mkv")
    for n in shots:
        if got[n, 0] < 32 or got[n, -15] >= got[n, 0]:
            fail(f"the .mp4's frame {n + lead} against frame {n}: PSNR {got[n, 0]:.1f} dB "
                 f"(15 frames before {got[n, -15]:.1f})")

    want = wav(seconds)
    got = sound("v.mkv")
    if len(got) != len(want) or not np.array_equal(got, want):
        fail(f"the .mkv's sound is not --wav's: {len(got)} samples, {len(want)}")
    if np.ptp(want.astype(int)) < 1000:
        fail("no music in the demo's first seconds")
    aac = sound("v.mp4")
    if abs(len(aac) - len(want)) > 1024:
        fail(f"the .mp4's sound has {len(aac)} samples, --wav {len(want)}")

    def envelope(s):
        n = 882  # 20 ms
        s = s[:len(want) // n * n].astype(float)
        return np.sqrt(np.mean(s.reshape(-1, n) ** 2, axis=1))
    a, b = envelope(want), envelope(aac)
    corr = np.corrcoef(a, b)[0, 1]
    gain = 20 * np.log10(np.sum(b) / np.sum(a))
    if corr < 0.95 or abs(gain) > 1:
        fail(f"the .mp4's envelope: correlation {corr:.3f}, {gain:+.2f} dB")
    print(f"content: .mkv = --shot (frame 0 at {lead}), .mp4 PSNR, GIF = .mkv at 50/s, FLAC = --wav, "
          f"AAC envelope (r {corr:.3f}, {gain:+.2f} dB)")


def case_end():
    # A key after frame 30: the fade-outs, the ANSI screen, then 3 s of it.
    with open(path("DEMO.BIN"), "rb") as f:
        ansi = f.read(4000)
    play("--key", "30", "--screen", "k.scr", "DEMO")
    with open(path("k.scr"), "rb") as f:
        scr = f.read()
    cury, curx = scr[4001], scr[4002]
    w, h = 640, 480  # small, for speed: the text screen's columns one to one, its rows 1.2 high
    video(10, "e.mkv", "--key", "30", "--size", f"{w}x{h}")
    count, held, last = 0, 0, None
    for f in frames("e.mkv", w, h):
        count += 1
        if last is not None and np.array_equal(f, last):
            held += 1
        else:
            last, held = f, 1
    if not 300 < count < 700:
        fail(f"the video of an intro ended by a key has {count} frames")
    if held < 210 or held > 230:
        fail(f"the end screen is held {held} frames")
    # The ANSI screen in 8x16 cells at 640x400, scaled: each pixel its
    # cell's foreground or background colour, a blank cell all background,
    # the cursor's cell with its two bottom rows in the foreground.
    rgb = np.array([[c >> 16, c >> 8 & 255, c & 255] for c in (
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF)],
        np.uint8)
    cells = np.frombuffer(ansi, np.uint8).reshape(25, 80, 2)
    ys = (2 * np.arange(h) + 1) * 400 // (2 * h)
    xs = (2 * np.arange(w) + 1) * 640 // (2 * w)
    at = cells[ys // 16][:, xs // 8]  # each pixel's cell
    fg, bg = rgb[at[..., 1] & 15], rgb[at[..., 1] >> 4]
    isfg, isbg = np.all(last == fg, axis=2), np.all(last == bg, axis=2)
    if not np.all(isfg | isbg):
        fail(f"{np.count_nonzero(~(isfg | isbg))} pixels of the end screen are neither their cell's colours")
    cursor = (ys // 16 == cury)[:, None] & (xs // 8 == curx)[None, :]
    blank = np.isin(at[..., 0], (0, 32, 255)) & ~cursor
    if np.any(isfg & ~isbg & blank) or not np.any(~blank & isfg & ~isbg):
        fail("the end screen's blank cells show a glyph, or no glyph shows")
    under = cursor & (ys % 16 >= 14)[:, None]
    if not np.all(isfg[under]) or np.all(isbg[under]):
        fail(f"no cursor at column {curx}, row {cury}")
    s = sound("e.mkv")
    if len(s) != count * 630 or s[-210 * 630:].any() or not s[:-210 * 630].any():
        fail(f"the sound: {len(s)} samples for {count} frames, the held screen "
             f"{'silent' if not s[-210 * 630:].any() else 'not silent'}")

    # An intro that ends at once with a message: its text screen for 3 s,
    # its exit code and message passed on.
    d = stubbed("three", bytes.fromhex("0e1fbb0100b90e00ba1400b440cd21b8034ccd21") + b"no card here\r\n")
    r = play("--video", "10", "t.mkv", "DEMO", cwd=d)
    n = int(probe(os.path.join(d, "t.mkv"), "-count_frames")["streams"][0]["nb_read_frames"])
    if r.returncode != 3 or "exit code 3: no card here" not in r.stderr or not 210 <= n <= 212:
        fail(f"an intro that exits with 3: status {r.returncode}, {r.stderr!r}, {n} frames")
    # One that loops for ever, never waiting for the retrace nor making a
    # sound: the whole video all the same, its sound silence.
    d = stubbed("loop", bytes.fromhex("ebfe"))
    r = play("--video", "2", "l.mkv", "DEMO", cwd=d)
    p = probe(os.path.join(d, "l.mkv"), "-count_frames")
    if r.returncode != 0 or r.stderr or int(p["streams"][0]["nb_read_frames"]) != 140 \
            or abs(float(p["format"]["duration"]) - 2) > 0.001:
        fail(f"an intro that loops: status {r.returncode}, {r.stderr!r}, {p['streams'][0]['nb_read_frames']} frames")
    print(f"end: the ANSI screen and the cursor held {held} frames in silence; an exit code passed on; "
          "a program that never waits")


def case_errors():
    cases = [
        (("--video", "0", "x.mp4", "DEMO"), 2, "more than 0 and at most 900"),
        (("--video", "1", "x.avi", "DEMO"), 2, "give a .mp4, .webm, .mkv or .gif file"),
        (("--video", "1", "x", "DEMO"), 2, "give a .mp4"),
        (("--video", "1", "x.mp4", "--size", "1000x720", "DEMO"), 2, "4:3"),
        (("--video", "1", "x.mp4", "--size", "600x450", "DEMO"), 2, "multiple of 200 or 240"),
        (("--video", "1", "x.mp4", "--size", "960x720x", "DEMO"), 2, "--size"),
        (("--size", "960x720", "DEMO"), 2, "--size is the size of --video"),
        (("--video", "1", "x.mp4", "--wav", "1", "x.wav", "DEMO"), 2, "a run of its own"),
        (("--video", "1", "nodir/x.mp4", "DEMO"), 1, "can't write nodir/x.mp4"),
        (("--video", "1", "nodir/x.gif", "DEMO"), 1, "can't write nodir/x.gif"),
    ]
    for args, status, said in cases:
        r = play(*args)
        if r.returncode != status or said not in r.stderr:
            fail(f"qz play {' '.join(args)}: status {r.returncode}, {r.stderr!r}")
    left = [f for f in os.listdir(work) if f.startswith("x.")]
    if left:
        fail(f"files left by failed runs: {left}")
    # A full disk: the message, and the device the name led to stays.
    for name in ("full.mkv", "full.gif"):
        os.symlink("/dev/full", path(name))
        r = play("--video", "1", name, "DEMO")
        if r.returncode != 1 or f"can't write {name}: No space left on device" not in r.stderr \
                or not os.path.exists("/dev/full"):
            fail(f"--video to /dev/full: status {r.returncode}, {r.stderr!r}")
    # Without the FFmpeg libraries (one of them replaced by an empty file in
    # a mount namespace of its own): what to install, status 2; a GIF needs none.
    lib = "/usr/lib/x86_64-linux-gnu/libavcodec.so.59"
    if os.getuid() == 0 and os.path.exists(lib) and shutil.which("unshare"):
        r = subprocess.run(["unshare", "-m", "sh", "-c", f'mount --bind /dev/null {lib} && "$@"', "sh", qz, "play",
                            "--video", "1", "nolib.mp4", "DEMO"], cwd=work, env=env, capture_output=True, text=True,
                           timeout=60)
        if r.returncode != 2 or "needs the FFmpeg libraries" not in r.stderr or "libavcodec59" not in r.stderr \
                or os.path.exists(path("nolib.mp4")):
            fail(f"without libavcodec: status {r.returncode}, {r.stderr!r}")
        r = subprocess.run(["unshare", "-m", "sh", "-c", f'mount --bind /dev/null {lib} && "$@"', "sh", qz, "play",
                            "--video", "1", "nolib.gif", "DEMO"], cwd=work, env=env, capture_output=True, text=True,
                           timeout=60)
        if r.returncode != 0 or not os.path.getsize(path("nolib.gif")):
            fail(f"a GIF without libavcodec: status {r.returncode}, {r.stderr!r}")
    else:
        print("(the run without the FFmpeg libraries needs root and unshare: left out)")
    # A name is a file's name, never one of FFmpeg's protocols.
    video(0.2, "pipe:1.mkv")
    if not os.path.getsize(path("pipe:1.mkv")):
        fail("pipe:1.mkv is not a file")
    # The progress line: on a terminal, not on a pipe.
    r = video(1, "p.mkv")
    if "frame" in r.stderr:
        fail(f"progress on a pipe: {r.stderr!r}")
    master, slave = pty.openpty()
    p = subprocess.run([qz, "play", "--video", "1", "p.mkv", "DEMO"], cwd=work, env=env, stderr=slave,
                       stdout=subprocess.DEVNULL, timeout=60)
    os.close(slave)
    out = b""
    try:
        while True:
            chunk = os.read(master, 4096)
            if not chunk:
                break
            out += chunk
    except OSError:
        pass
    if p.returncode != 0 or b"frame 70 of 70" not in out:
        fail(f"progress on a terminal: status {p.returncode}, {out!r}")
    print("errors: seconds, kinds, sizes, mixed outputs, unwritable names, protocol names, the progress line")


def case_browser():
    import functools
    import http.server
    import threading
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export"))
    import chromium
    exe = chromium.find()
    if not exe:
        skip("Chromium is not installed (Debian package chromium)")
    seconds = 1.5
    for name in ("v.mp4", "v.webm", "v.gif"):
        video(seconds, name)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=work))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(path("index.html"), "w") as f:
        f.write("<!DOCTYPE html><title>videos</title>")
    browser = chromium.Browser(exe)
    try:
        browser.open(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        if not browser.waitfor("document.title == 'videos'"):
            fail("Chromium did not open the page")
        for name in ("v.mp4", "v.webm"):
            got = json.loads(browser.evaluate("""(async () => {
              const v = document.createElement('video');
              v.muted = true;
              v.src = '%s';
              document.body.appendChild(v);
              await new Promise((ok, no) => { v.onloadedmetadata = ok; v.onerror = () => no(String(v.error.message)); });
              await v.play();
              await new Promise(ok => { v.onended = ok; });
              return JSON.stringify({duration: v.duration, w: v.videoWidth, h: v.videoHeight,
                                     frames: v.getVideoPlaybackQuality().totalVideoFrames,
                                     sound: v.webkitAudioDecodedByteCount});
            })()""" % name, timeout=60))
            if abs(got["duration"] - seconds) > 0.025 or (got["w"], got["h"]) != (W, H) \
                    or got["frames"] != round(seconds * 70) or not got["sound"]:
                fail(f"Chromium plays {name}: {got}")
        got = json.loads(browser.evaluate("""(async () => {
          const data = await (await fetch('v.gif')).arrayBuffer();
          const d = new ImageDecoder({data, type: 'image/gif'});
          await d.tracks.ready;
          const durations = new Set();
          for (let i = 0; i < d.tracks.selectedTrack.frameCount; i++) {
            const f = await d.decode({frameIndex: i});
            durations.add(f.image.duration);
            f.image.close();
          }
          return JSON.stringify({frames: d.tracks.selectedTrack.frameCount, durations: [...durations]});
        })()""", timeout=60))
        if got != {"frames": round(seconds * 50), "durations": [20000]}:
            fail(f"Chromium reads the GIF: {got}")
    finally:
        browser.close()
        server.shutdown()
    print("browser: Chromium plays the .mp4 and the .webm (every frame, the sound), the GIF's delays 20 ms")


try:
    {"probe": case_probe, "content": case_content, "end": case_end, "errors": case_errors,
     "browser": case_browser}[case]()
finally:
    shutil.rmtree(work, ignore_errors=True)
