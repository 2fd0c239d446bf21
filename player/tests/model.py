"""What the player must show after frame n, computed from an intro's blocks
by the rules written down in docs/player.md (independently of the player's
code)."""

import struct

from intro import (M_BOUNCEBOTTOM, M_BOUNCEDELAY, M_BOUNCEGRAIN, M_BOUNCETOP,
                   M_FADEIN, M_FADEININFO, M_FADEOUT, M_FADEOUTINFO,
                   M_FONTPAL, M_PALDELAY, M_PALDIR, M_PALEND, M_PALSTART,
                   M_SCRLDELAY, M_SCRLEND, M_SCRLGRAIN, M_SCRLSTART, M_TFADEIN,
                   M_TFADEININFO, M_TFADEOUT, M_TFADEOUTINFO)

HOLD = 350  # frames a picture stays on screen once its fade-in is over


class Ticker:
    """An effect with delay d moves on every (d + 1)-th frame after it starts."""

    def __init__(self, delay):
        self.delay, self.count = delay, 0

    def step(self):
        self.count += 1
        if self.count > self.delay:
            self.count = 0
            return True
        return False


class Fade:
    """Level 0..64 of a group of colours; 64 is the colours as they are."""

    def __init__(self, kind, delay, grain, white):
        self.palette = kind == 1
        self.delay, self.grain, self.white = delay, max(grain, 1), white


def scale(v, level, white):
    if level == 64:
        return v
    if white:
        return 63 - ((63 - v) * level >> 6)
    return v * level >> 6


class Player:
    def __init__(self, intro):
        self.i = intro
        m = intro.misc
        self.m = m
        xs, xe = struct.unpack_from("<HH", m, M_SCRLSTART)
        xe = min(xe, 319)
        self.xs, self.w = xs, xe - xs + 1
        fw, fh = intro.fw, intro.fh
        self.show = xs <= xe and fw * fh > 0 and len(intro.text) > 0
        self.total = self.w + len(intro.text) * fw
        lo, hi = sorted((m[M_BOUNCETOP], m[M_BOUNCEBOTTOM]))
        lo, hi = min(lo, 200 - fh), min(hi, 200 - fh)
        self.lo, self.hi, self.y, self.up = lo, hi, lo, False
        self.p = 0
        self.scroll = Ticker(m[M_SCRLDELAY])
        self.bounce = Ticker(m[M_BOUNCEDELAY])
        self.used = set()
        for cell in intro.cells:
            self.used.update(cell)
        self.used.discard(0)
        self.cycles = []
        for k in range(20):
            s, e, d = m[M_PALSTART + k], m[M_PALEND + k], m[M_PALDIR + k]
            if s < e and d <= 1:
                self.cycles.append((s, e, d, Ticker(m[M_PALDELAY + k])))
        self.fin = Fade(m[M_FADEIN], m[M_FADEININFO], m[M_FADEININFO + 1],
                        chr(m[M_FADEININFO + 2]).upper() == "D")
        self.fout = Fade(m[M_FADEOUT], m[M_FADEOUTINFO], m[M_FADEOUTINFO + 1],
                         chr(m[M_FADEOUTINFO + 2]).upper() == "U")
        text_fades = self.show   # without a scroller the text fades pop
        self.tin = Fade(m[M_TFADEIN] if text_fades else 0, m[M_TFADEININFO], 1,
                        chr(m[M_TFADEININFO + 1]).upper() == "D")
        self.tout = Fade(m[M_TFADEOUT] if text_fades else 0, m[M_TFADEOUTINFO], 1,
                         chr(m[M_TFADEOUTINFO + 1]).upper() == "U")
        self.pic = -1
        self.exiting = False
        if intro.pictures:
            self.next_picture()
        else:
            self.pixels, self.pal = bytes(64000), bytes(768)
            self.base()
        self.pphase, self.pfade, self.pticker = "in", self.fin, Ticker(self.fin.delay)
        self.plevel = 0 if self.fin.palette else 64
        if not self.fin.palette:
            self.pphase, self.timer = "show", 0
        self.tphase, self.tfade, self.tticker = "in", self.tin, Ticker(self.tin.delay)
        self.tlevel = 0 if self.tin.palette else 64
        if not self.tin.palette:
            self.tphase = "show"

    def next_picture(self):
        self.pic = (self.pic + 1) % len(self.i.pictures)
        _, self.pixels, self.pal = self.i.pictures[self.pic]
        self.base()

    def base(self):
        fp = self.m[M_FONTPAL:M_FONTPAL + 768]
        self.work = []
        for c in range(256):
            if c in self.used:
                self.work.append([fp[3 * c + k] & 63 for k in range(3)])
            else:
                self.work.append([v >> 2 for v in self.pal[3 * c:3 * c + 3]])

    def advance(self):
        if self.show:
            if self.scroll.step():
                self.p = (self.p + self.m[M_SCRLGRAIN]) % self.total
            if self.bounce.step() and self.m[M_BOUNCEGRAIN]:
                g = self.m[M_BOUNCEGRAIN]
                if not self.up:
                    self.y += g
                    if self.y >= self.hi:
                        self.y, self.up = self.hi, True
                else:
                    self.y -= g
                    if self.y <= self.lo:
                        self.y, self.up = self.lo, False
        for s, e, d, t in self.cycles:
            if t.step():
                if d == 0:
                    self.work[s:e + 1] = [self.work[e]] + self.work[s:e]
                else:
                    self.work[s:e + 1] = self.work[s + 1:e + 1] + [self.work[s]]
        self.picture_phase()
        self.text_phase()

    def picture_phase(self):
        while True:
            if self.pphase == "in":
                if self.fin.palette:
                    if not self.pticker.step():
                        return
                    self.plevel = min(64, self.plevel + self.fin.grain)
                    if self.plevel < 64:
                        return
                self.plevel, self.pphase, self.timer = 64, "show", 0
                return
            if self.pphase == "show":
                if len(self.i.pictures) < 2:
                    return
                self.timer += 1
                if self.timer < HOLD:
                    return
                self.pphase, self.pfade, self.pticker = "out", self.fout, Ticker(self.fout.delay)
                if self.fout.palette:
                    return
                continue
            if self.pphase == "out":
                if self.fout.palette:
                    if not self.pticker.step():
                        return
                    self.plevel = max(0, self.plevel - self.fout.grain)
                    if self.plevel > 0:
                        return
                self.plevel = 0
                if self.exiting:
                    self.pphase = "done"
                    return
                self.next_picture()
                self.pphase, self.pfade, self.pticker = "in", self.fin, Ticker(self.fin.delay)
                if self.fin.palette:
                    return
                continue
            return

    def text_phase(self):
        if self.tphase == "in":
            if self.tin.palette:
                if not self.tticker.step():
                    return
                self.tlevel += 1
                if self.tlevel < 64:
                    return
            self.tlevel, self.tphase = 64, "show"
        elif self.tphase == "out":
            if self.tout.palette:
                if not self.tticker.step():
                    return
                self.tlevel = max(0, self.tlevel - 1)
                if self.tlevel > 0:
                    return
            self.tlevel, self.tphase = 0, "done"

    def start_exit(self):
        """A key at the end of a frame: both fade-outs start with the next."""
        self.exiting = True
        if self.pphase != "done":
            self.pphase, self.pfade, self.pticker = "out", self.fout, Ticker(self.fout.delay)
        if self.tphase != "done":
            self.tphase, self.tfade, self.tticker = "out", self.tout, Ticker(self.tout.delay)

    def frame(self):
        fb = bytearray(self.pixels)
        if self.show:
            fw, fh, text = self.i.fw, self.i.fh, self.i.text
            for j in range(self.w):
                t = self.p - self.w + j
                if t < 0 or t >= len(text) * fw:
                    continue
                c = text[t // fw]
                if not 32 <= c <= 126:
                    continue
                cell, col = self.i.cells[c - 32], t % fw
                for row in range(fh):
                    v = cell[row * fw + col]
                    if v:
                        fb[(self.y + row) * 320 + self.xs + j] = v
        return bytes(fb)

    def dac(self):
        out = bytearray()
        for c in range(256):
            if c in self.used:
                level, white = self.tlevel, self.tfade.white
            else:
                level, white = self.plevel, self.pfade.white
            out += bytes(scale(v, level, white) for v in self.work[c])
        return bytes(out)


def expected(intro, n, key=None):
    """(frame buffer, colour registers, state) after frame n; with key, a key
    is noticed at the end of frame `key`."""
    p = Player(intro)
    for f in range(1, n + 1):
        p.advance()
        if f == key:
            p.start_exit()
    return p.frame(), p.dac(), p
