"""Measures of recorded and rendered music that survive resampling, mixing
and gain differences: where the sound is, onsets, pitch in a window, the
strongest partials, the envelope.

Needs numpy (Debian package python3-numpy).
"""

import subprocess
import wave

import numpy as np


def read(path):
    """A WAV file (16-bit, mono or stereo) -> (samples as floats in -1..1, rate)."""
    with wave.open(path) as w:
        rate, ch = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
    if ch > 1:
        data = data.reshape(-1, ch).mean(axis=1)
    return data, rate


def render(module, rate=22050):
    """What libopenmpt renders of a module (openmpt123 --render, into
    MODULE.wav beside it): mono, 16-bit, no interpolation and no volume
    ramping, as a player without them mixes; the song once, to where it
    comes back.  A tenth of a second of silence is put before it, as a
    recording has one."""
    r = subprocess.run(["openmpt123", "--render", "--force", "--quiet", "--samplerate", str(rate),
                        "--channels", "1", "--no-float", "--filter", "1", "--ramping", "0",
                        "--stereo", "0", module],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        raise RuntimeError("openmpt123: " + r.stdout.strip())
    x, rate = read(module + ".wav")
    return np.concatenate((np.zeros(rate // 10), x)), rate


def envelope(x, rate, hop=0.002, win=None):
    """RMS over `win` seconds (default: `hop`) every `hop` seconds, each
    window starting at its time."""
    n = max(1, int(rate * hop))
    w = max(n, int(rate * (win or hop)))
    c = np.concatenate(([0.0], np.cumsum(x * x)))
    starts = np.arange(0, max(0, len(x) - w) + 1, n)
    return np.sqrt((c[starts + w] - c[starts]) / w)


def segments(x, rate, gap=0.8, level=0.003):
    """(start, end) in seconds of the stretches that sound, split where
    the sound stays below `level` for at least `gap` seconds."""
    env = envelope(x, rate, 0.01)
    on = np.nonzero(env > level)[0]
    out = []
    for i in on:
        t = i * 0.01
        if out and t - out[-1][1] < gap:
            out[-1][1] = t + 0.01
        else:
            out.append([t, t + 0.01])
    return [tuple(s) for s in out]


def onsets(x, rate, rise=0.25, floor=0.08, hop=0.001, win=0.008):
    """Times (seconds) where the envelope (RMS over `win`, every `hop`)
    rises from below `floor` to above `rise` of the loudest level: the
    starts of notes after a silence."""
    env = envelope(x, rate, hop, win)
    top = env.max() if len(env) else 0.0
    out, low = [], True
    for i, v in enumerate(env):
        if low and v > rise * top:
            j = i
            while j > 0 and env[j - 1] > floor * top:
                j -= 1
            out.append(j * hop)
            low = False
        elif v < floor * top:
            low = True
    return out


def magnitudes(x, rate, t0, t1):
    seg = x[int(t0 * rate):int(t1 * rate)]
    seg = seg - seg.mean()
    n = 1
    while n < 8 * len(seg):
        n *= 2
    mag = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), n))
    return mag, rate / n


def partials(x, rate, t0, t1, count=1, lo=60.0, hi=3000.0, apart=0.06):
    """The `count` strongest peaks (Hz) of the Fourier transform between t0 and t1, at least
    `apart` (relative) from one another, lowest first."""
    mag, df = magnitudes(x, rate, t0, t1)
    a, b = int(lo / df), int(hi / df)
    order = np.argsort(mag[a:b])[::-1] + a
    found = []
    for k in order:
        if not (mag[k] >= mag[k - 1] and mag[k] >= mag[k + 1]):
            continue
        # parabola through the peak's three bins
        y0, y1, y2 = np.log(mag[k - 1] + 1e-12), np.log(mag[k] + 1e-12), np.log(mag[k + 1] + 1e-12)
        d = 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2) if (y0 - 2 * y1 + y2) else 0.0
        f = (k + d) * df
        if all(abs(f - g) > apart * g for g in found):
            found.append(f)
        if len(found) == count:
            break
    return sorted(found)


def pitch(x, rate, t0, t1):
    return partials(x, rate, t0, t1)[0]


def level(x, rate, t0, t1):
    seg = x[int(t0 * rate):int(t1 * rate)]
    return float(np.sqrt((seg ** 2).mean())) if len(seg) else 0.0
