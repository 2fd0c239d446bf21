"""Music modules for the player tests, written from scratch: the 31-sample
ProTracker layout (title, 31 sample headers, song length, restart, 128
orders, signature, patterns of 64 rows, sample data), or the older one of
15 samples without a signature.

    m = Module(channels=4)
    s = m.sample(sine(32), volume=64, loop=(0, 32))
    p = m.pattern()
    p[0][0] = cell("C-2", s, 0xF, 6)       # row 0, channel 0
    m.orders = [p]
    data = m.bytes()
"""

import math
import struct

# periods of finetune 0, C-1 to B-3
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]
PAL = 3546895.0
SIGNATURES = {4: b"M.K.", 6: b"6CHN", 8: b"8CHN"}


def period(note):
    """'C-2' -> 428; a number is taken as a period."""
    if isinstance(note, int):
        return note
    return PERIODS[(int(note[2]) - 1) * 12 + NAMES.index(note[:2])]


def freq(per, cycle):
    """Pitch of a period for a sample whose waveform repeats every `cycle` bytes."""
    return PAL / per / cycle


def cell(note=None, sample=0, cmd=0, param=0):
    return (period(note) if note else 0, sample, cmd, param)


def sine(n, amp=100):
    return bytes(int(round(amp * math.sin(2 * math.pi * i / n))) & 255 for i in range(n))


def square(n, amp=90):
    return bytes((amp if i < n // 2 else -amp) & 255 for i in range(n))


class Module:
    def __init__(self, channels=4, signature=None, samples=31):
        """samples=15: the older form, without a signature."""
        self.channels = channels
        self.nsamples = samples
        self.signature = b"" if samples == 15 else signature or SIGNATURES[channels]
        self.samples = []   # (data, finetune, volume, loop start, loop length)
        self.patterns = []
        self.orders = []
        self.restart = 0
        self.title = b"qz test"

    def sample(self, data, volume=64, finetune=0, loop=None):
        """Returns the sample's number (1 to 31, or 15)."""
        start, length = loop if loop else (0, 0)
        self.samples.append((bytes(data), finetune & 15, volume, start, length))
        return len(self.samples)

    def pattern(self):
        """64 rows of empty cells; returns them for filling, rows[r][c]."""
        rows = [[cell() for _ in range(self.channels)] for _ in range(64)]
        self.patterns.append(rows)
        return rows

    def bytes(self):
        out = bytearray(self.title.ljust(20, b"\0")[:20])
        for i in range(self.nsamples):
            if i < len(self.samples):
                data, fine, vol, start, length = self.samples[i]
                assert len(data) % 2 == 0 and start % 2 == 0 and length % 2 == 0
                out += b"sample".ljust(22, b"\0")
                out += struct.pack(">HBBHH", len(data) // 2, fine, vol, start // 2,
                                   length // 2 if length else 1)
            else:
                out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
        order = [self.patterns.index(p) if not isinstance(p, int) else p for p in self.orders]
        out += bytes([len(order), self.restart]) + bytes(order).ljust(128, b"\0")
        out += self.signature
        for rows in self.patterns:
            for row in rows:
                for per, smp, cmd, par in row:
                    out += bytes([(smp & 0xF0) | (per >> 8), per & 255,
                                  ((smp & 15) << 4) | cmd, par])
        for data, *_ in self.samples:
            out += data
        return bytes(out)
