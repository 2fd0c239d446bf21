"""Real modules (from Debian's game data packages) played by `qz play --wav`
against libopenmpt's rendering (openmpt123), by measures that hold for a
whole tune rather than a note:

- similarity: the band spectrogram (24 bands from 80 Hz to 5 kHz, 93 ms
  windows every 46 ms), frame by frame the cosine of the two band vectors,
  the mean over the frames where the rendering sounds;
- pitch: the same for the 12 pitch classes (chroma) of 80 Hz to 4 kHz;
- onsets: the correlation of the two onset strength curves (the rise of
  the log band spectrum every 6 ms, 80 Hz to 2.5 kHz, smoothed over 20 ms),
  at the best lag within 30 ms;
- clipped: the share of the recording's samples at the limits of the
  player's 8-bit output;
- loudness: the recording's RMS against the rendering's, in dB.

The recording is aligned to the rendering where each first sounds, to
the millisecond by the cross-correlation of their envelopes.  Needs numpy and openmpt123.

    realset.py --qz QZ --player QZ.EXE --work DIR [--seconds S] MODULE...
prints a line of figures for each module.
"""

import argparse
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sound  # noqa: E402

WIN, HOP = 4096, 2048               # at 44100 Hz


def bands(x, rate, edges, win=WIN, hop=HOP):
    """|STFT| summed into the bands between `edges` (Hz): frames x bands."""
    w = np.hanning(win)
    n = max(0, (len(x) - win) // hop + 1)
    if n == 0:
        return np.zeros((0, len(edges) - 1))
    idx = np.arange(win)[None, :] + hop * np.arange(n)[:, None]
    mag = np.abs(np.fft.rfft(x[idx] * w, axis=1))
    f = np.fft.rfftfreq(win, 1.0 / rate)
    out = np.zeros((n, len(edges) - 1))
    for k in range(len(edges) - 1):
        sel = (f >= edges[k]) & (f < edges[k + 1])
        out[:, k] = mag[:, sel].sum(axis=1)
    return out


def chroma(x, rate):
    w = np.hanning(WIN)
    n = max(0, (len(x) - WIN) // HOP + 1)
    idx = np.arange(WIN)[None, :] + HOP * np.arange(n)[:, None]
    mag = np.abs(np.fft.rfft(x[idx] * w, axis=1))
    f = np.fft.rfftfreq(WIN, 1.0 / rate)
    sel = (f >= 80) & (f <= 4000)
    pc = np.round(12 * np.log2(f[sel] / 440.0)).astype(int) % 12
    out = np.zeros((n, 12))
    for c in range(12):
        out[:, c] = mag[:, sel][:, pc == c].sum(axis=1)
    return out


def cosine(a, b, live):
    num = (a * b).sum(axis=1)
    den = np.sqrt((a * a).sum(axis=1) * (b * b).sum(axis=1)) + 1e-12
    c = num / den
    return float(c[live].mean()) if live.any() else 0.0


def onset_strength(x, rate, hop=256):
    """The positive change of the log band spectrum (1024 samples every
    `hop`, 80 Hz to 2.5 kHz, where the 11 kHz mixing aliases least), summed
    over the bands and smoothed over 20 ms."""
    power = bands(x, rate, np.geomspace(80, 2500, 19), 1024, hop)
    lg = np.log1p(power / (power.max() + 1e-12) * 1000)
    fl = np.maximum(0, np.diff(lg, axis=0)).sum(axis=1)
    k = max(1, int(0.02 * rate / hop))
    return np.convolve(fl, np.ones(k) / k, mode="same")


def onset_match(y, x, rate, most=0.03, hop=256):
    """The correlation of the two onset strength curves, at the best lag
    within `most` seconds (what is left of the alignment's 10 ms)."""
    a, b = onset_strength(y, rate, hop), onset_strength(x, rate, hop)
    n = min(len(a), len(b))
    a, b = a[:n] - a[:n].mean(), b[:n] - b[:n].mean()
    best = -1.0
    m = int(most * rate / hop)
    for k in range(-m, m + 1):
        p, q = (a[k:], b[:n - k]) if k >= 0 else (a[:n + k], b[-k:])
        d = np.sqrt((p * p).sum() * (q * q).sum())
        if d > 0:
            best = max(best, float((p * q).sum() / d))
    return best


def align(y, x, rate):
    """Samples by which y (recording) lags x (rendering): from where each
    first sounds, then the best lag of their 1 ms envelopes within 30 ms of
    that (a tune repeats itself, so a search over seconds may land a beat
    off)."""
    def first(z):
        on = np.nonzero(np.abs(z) > 0.002)[0]
        return int(on[0]) if len(on) else 0
    start = max(0, (first(y) - first(x)) * 1000 // rate)
    ey = sound.envelope(y, rate, 0.001, 0.01)
    ex = sound.envelope(x, rate, 0.001, 0.01)
    n = min(len(ey) - start - 31, len(ex))
    if n <= 0:
        return start * rate // 1000
    ey, ex = ey - ey.mean(), ex - ex.mean()
    lags = range(max(0, start - 30), start + 31)
    return max(lags, key=lambda k: float((ey[k:k + n] * ex[:n]).sum())) * rate // 1000


def measure(rec, rate, raw, ref, seconds):
    """Figures of the recording `rec` (floats, with its 16-bit samples `raw`)
    against the rendering `ref`, both at `rate`."""
    lag = align(rec, ref, rate)
    y = rec[lag:]
    n = min(len(y), len(ref), int(seconds * rate))
    y, x = y[:n], ref[:n]
    edges = np.geomspace(80, 5000, 25)
    by, bx = bands(y, rate, edges), bands(x, rate, edges)
    live = bx.sum(axis=1) > 0.01 * bx.sum(axis=1).max()
    sim = cosine(by, bx, live)
    cy, cx = chroma(y, rate), chroma(x, rate)
    pit = cosine(cy, cx, live)
    ons = onset_match(y, x, rate)
    r = raw[lag:lag + n]
    # the player's 8-bit output: a byte b sounds as (b - 128) * 256
    b8 = np.round(r / 256.0)
    clipped = float(np.mean((b8 <= -128) | (b8 >= 127)))
    ly = np.sqrt((y ** 2).mean())
    lx = np.sqrt((x ** 2).mean())
    loud = 20 * np.log10((ly + 1e-12) / (lx + 1e-12))
    return dict(similarity=sim, pitch=pit, onsets=ons, clipped=clipped, loudness=float(loud),
                seconds=n / rate)


# The real set: Debian's game data packages (scripts/packages.txt installs
# them); a module missing is left out with a word.
REAL = [("tecnoballz-data", "/usr/share/games/tecnoballz/musics",
         ["area1-game.mod", "area2-game.mod", "area3-game.mod", "area4-game.mod", "area5-game.mod",
          "fridge-in-space_from_reg-zbb.mod", "gardien-go.mod", "high-score.mod",
          "in-game-music-1_reg.mod", "mon-lapin_reg-zbb.mod", "over-theme.mod", "tecno-winn.mod",
          "tecnoballz.mod", "termigator_reg-zbb.mod"]),
        ("circuslinux-data", "/usr/share/games/circuslinux/data/music",
         ["finally.mod", "hiscore.mod", "hiscreen.mod", "kaupunki.mod", "klovninarki.mod"])]
# Not a module the player plays: an extended module under a .MOD name.
FOREIGN = ("tecnoballz-data", "/usr/share/games/tecnoballz/musics/area1-game2.mod")


def real_modules():
    """(paths found, packages missing)"""
    found, missing = [], []
    for pkg, d, names in REAL:
        paths = [os.path.join(d, n) for n in names]
        have = [p for p in paths if os.path.exists(p)]
        found += have
        if len(have) < len(paths):
            missing.append(pkg)
    return found, missing


def busy(channels, seed=1, m15=False):
    """A module as busy as real ones get: every other row a note of one of
    four 1024-byte looped waveforms (a partial with noise) on every channel,
    at random pitches over the three octaves and volumes, two patterns."""
    import random
    import modgen
    rnd = random.Random(seed)
    m = modgen.Module(channels, samples=15 if m15 else 31)
    smp = []
    for k in range(4):
        data = bytes(int(90 * np.sin(2 * np.pi * i * (k + 1) / 64) + rnd.randint(-20, 20)) & 255
                     for i in range(1024))
        smp.append(m.sample(data, loop=(0, 1024)))
    for _ in range(2):
        p = m.pattern()
        for r in range(0, 64, 2):
            for c in range(channels):
                p[r][c] = modgen.cell(modgen.PERIODS[rnd.randint(0, 35)], rnd.choice(smp), 0xC,
                                      rnd.randint(32, 64))
    m.orders = [0, 1]
    if m15:
        m.restart = 100
    return m.bytes()


def read_raw(path):
    import wave
    with wave.open(path) as w:
        rate, ch = w.getframerate(), w.getnchannels()
        d = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)
    if ch > 1:
        d = d.reshape(-1, ch).mean(axis=1)
    return d, rate


def play_module(qz, stub, work, path, seconds):
    """`qz play --wav` of an intro with the module -> (floats, raw, rate)."""
    import test_music
    import test_player
    os.makedirs(work, exist_ok=True)
    with open(path, "rb") as f:
        data = f.read()
    with open(os.path.join(work, "SONG.MOD"), "wb") as f:
        f.write(data)
    misc = test_music.with_music(test_player.scroller_misc(), "SONG")
    with open(os.path.join(work, "SONG.EXE"), "wb") as f:
        f.write(test_player.scene(stub, misc=misc))
    out = os.path.join(work, "OUT.WAV")
    # the key ends the intro once the seconds wanted are recorded
    key = int((seconds + 2) * 70)
    r = subprocess.run([qz, "play", "--wav", "%.1f" % (seconds + 3), out, "--key", str(key), "SONG.EXE"],
                       cwd=work,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, timeout=300)
    if r.returncode != 0:
        raise RuntimeError("qz play: " + r.stdout.strip())
    raw, rate = read_raw(out)
    return raw / 32768.0, raw, rate


def figures(qz, stub, work, path, seconds=20.0):
    rec, raw, rate = play_module(qz, stub, work, path, seconds)
    ref_path = os.path.join(work, "REF.MOD")
    with open(path, "rb") as f, open(ref_path, "wb") as g:
        g.write(f.read())
    ref, rr = sound.render(ref_path, rate)
    return measure(rec, rate, raw, ref, seconds)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qz", required=True)
    ap.add_argument("--player", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("modules", nargs="+")
    args = ap.parse_args()
    args.qz = os.path.abspath(args.qz)
    stub = open(args.player, "rb").read()
    print("%-36s %6s %6s %6s %8s %8s" % ("module", "simil", "pitch", "onsets", "clipped", "loud dB"))
    for m in args.modules:
        try:
            f = figures(args.qz, stub, args.work, m, args.seconds)
        except RuntimeError as e:
            print("%-36s %s" % (os.path.basename(m), e))
            continue
        print("%-36s %6.3f %6.3f %6.3f %7.3f%% %+8.2f" % (os.path.basename(m), f["similarity"], f["pitch"],
                                                         f["onsets"], 100 * f["clipped"], f["loudness"]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
