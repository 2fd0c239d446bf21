"""What the player must show after frame n, computed from an intro's blocks
by the rules written down in docs/player.md (independently of the player's
code)."""

import struct

import pfx
import tfx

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


# the fade-out numbers 2 to 11 are these effects of the fade-in table
OUT_EFFECT = {2: 2, 3: 3, 4: 4, 5: 6, 6: 7, 7: 9, 8: 10, 9: 11, 10: 12, 11: 13}


class Fade:
    """One of the four fades: "pop", "palette" (levels 0..64, 64 is the
    colours as they are) or "fx", an effect in the frame buffer (number
    `effect` of the fade-in table)."""

    def __init__(self, number, table, delay, grain, white, dirs=b""):
        self.kind, self.effect = "pop", None
        if number == 1:
            self.kind = "palette"
        elif table is not None and number in table:
            self.kind, self.effect = "fx", table[number]
        self.palette = self.kind == "palette"
        self.delay, self.grain, self.white = delay, max(grain, 1), white
        self.dirs = bytes(dirs)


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
        # the band's room above and below the cells while a text fade moves
        # letters up and down: h / 2 rows where the band then fits a segment
        stride = self.w + 2 * fw if (2 * fw + self.w) * fh <= 0xFFFF else self.w
        fx_text = any(m[f] in tfx.VERTICAL for f in (M_TFADEIN, M_TFADEOUT))
        self.room = fh // 2 if fx_text and (fh + 2 * (fh // 2)) * stride <= 0xFFF0 else 0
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
        self.fin = Fade(m[M_FADEIN], {n: n for n in range(2, 14)}, m[M_FADEININFO],
                        m[M_FADEININFO + 1], chr(m[M_FADEININFO + 2]).upper() == "D",
                        m[M_FADEININFO + 2:M_FADEININFO + 4])
        self.fout = Fade(m[M_FADEOUT], OUT_EFFECT, m[M_FADEOUTINFO], m[M_FADEOUTINFO + 1],
                         chr(m[M_FADEOUTINFO + 2]).upper() == "U",
                         m[M_FADEOUTINFO + 2:M_FADEOUTINFO + 4])
        text_fades = self.show   # without a scroller the text fades pop
        text_table = {n: n for n in range(2, 14)}
        self.tin = Fade(m[M_TFADEIN] if text_fades else 0, text_table, m[M_TFADEININFO], 1,
                        chr(m[M_TFADEININFO + 1]).upper() == "D", m[M_TFADEININFO + 1:M_TFADEININFO + 2])
        self.tout = Fade(m[M_TFADEOUT] if text_fades else 0, text_table, m[M_TFADEOUTINFO], 1,
                         chr(m[M_TFADEOUTINFO + 1]).upper() == "U",
                         m[M_TFADEOUTINFO + 1:M_TFADEOUTINFO + 2])
        self.tfx, self.text_gone = None, False
        self.colours = [set(px) for _, px, _ in intro.pictures]
        self.pic = 0
        self.exiting = False
        self.forced = False     # the backdrop colour's register shows black or white
        self.fill = 0
        if intro.pictures:
            self.pixels, self.pal = intro.pictures[0][1], intro.pictures[0][2]
            self.colours_now = self.colours[0]
        else:
            self.pixels, self.pal = bytes(64000), bytes(768)
            self.colours_now = {0}
        self.base()
        self.bg = bytearray(self.pixels)
        self.pphase, self.pfade, self.pticker = "in", self.fin, Ticker(self.fin.delay)
        self.pwhite = self.fin.white
        self.plevel = 0 if self.fin.palette else 64
        if self.fin.kind == "pop":
            self.pphase, self.timer = "show", 0
        elif self.fin.kind == "fx":
            self.fill = self.choose_fill([self.colours_now])
            self.bg = bytearray([self.fill]) * 64000
            self.fx_begin(self.fin, False)
        self.tphase, self.tfade, self.tticker = "in", self.tin, Ticker(self.tin.delay)
        self.tlevel = 0 if self.tin.palette else 64
        if self.tin.kind == "pop":
            self.tphase = "show"
        elif self.tin.kind == "fx":
            self.p = self.w % self.total     # the window full from the start
            self.tfx = tfx.Text(self.tin.effect, False, self.tin.dirs[0], self)

    def next_picture(self):
        """The next picture becomes the current one (its palette the base);
        the background is left as it is."""
        self.pic = (self.pic + 1) % len(self.i.pictures)
        _, self.pixels, self.pal = self.i.pictures[self.pic]
        self.colours_now = self.colours[self.pic]
        self.base()

    def choose_fill(self, sets):
        """The highest colour that is no font colour and in none of the
        sets; else the highest that is no font colour."""
        free = [c for c in range(255, -1, -1) if c not in self.used]
        for c in free:
            if all(c not in s for s in sets):
                return c
        return free[0]

    def fx_begin(self, fade, out):
        self.fx = pfx.make(fade.effect, out, fade.dirs, self)
        self.fx_u, self.fx_grain = 0, fade.grain
        self.forced, self.fill_white = True, fade.white
        self.pticker = Ticker(fade.delay)

    def fx_move(self):
        """One move of the effect; True when the fade is over."""
        new = min(self.fx_u + self.fx_grain, self.fx.n)
        self.fx.to(self.fx_u, new)
        self.fx_u = new
        return new == self.fx.n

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
                if self.fin.kind == "palette":
                    if not self.pticker.step():
                        return
                    self.plevel = min(64, self.plevel + self.fin.grain)
                    if self.plevel < 64:
                        return
                elif self.fin.kind == "fx":
                    if not self.pticker.step() or not self.fx_move():
                        return
                    self.forced = False
                self.plevel, self.pphase, self.timer = 64, "show", 0
                return
            if self.pphase == "prep":
                k = self.prep
                self.bg[k * 16000:(k + 1) * 16000] = bytes([self.fill]) * 16000
                self.prep += 1
                if self.prep == 4:
                    self.plevel, self.pphase = 64, "in"
                    self.fx_begin(self.fin, False)
                return
            if self.pphase == "show":
                if len(self.i.pictures) < 2:
                    return
                self.timer += 1
                if self.timer < HOLD:
                    return
                self.picture_out()
                if self.fout.kind != "pop":
                    return
                continue
            if self.pphase == "out":
                if self.fout.kind == "palette":
                    if not self.pticker.step():
                        return
                    self.plevel = max(0, self.plevel - self.fout.grain)
                    if self.plevel > 0:
                        return
                elif self.fout.kind == "fx":
                    if not self.pticker.step() or not self.fx_move():
                        return
                if self.fout.kind != "fx":
                    self.plevel = 0
                if self.exiting:
                    self.pphase = "done"
                    return
                self.next_picture()
                self.pphase, self.pticker = "in", Ticker(self.fin.delay)
                self.pfade, self.pwhite = self.fin, self.fin.white
                if self.fin.kind != "fx":
                    self.bg = bytearray(self.pixels)
                    self.forced = False
                    if self.fin.kind == "palette":
                        self.plevel = 0
                        return
                    continue
                if self.fout.kind == "fx":
                    self.plevel = 64
                    self.fx_begin(self.fin, False)
                    return
                self.fill = self.choose_fill([self.colours_now])
                self.plevel, self.pphase, self.prep = 0, "prep", 0
                return
            return

    def picture_out(self):
        self.pphase, self.pfade, self.pticker = "out", self.fout, Ticker(self.fout.delay)
        self.pwhite = self.fout.white
        if self.fout.kind == "fx":
            if not self.forced:
                sets = [self.colours_now]
                if not self.exiting:
                    sets.append(self.colours[(self.pic + 1) % len(self.i.pictures)])
                self.fill = self.choose_fill(sets)
            self.fx_begin(self.fout, True)

    def text_phase(self):
        if self.tphase == "in":
            if self.tin.kind == "palette":
                if not self.tticker.step():
                    return
                self.tlevel += 1
                if self.tlevel < 64:
                    return
            elif self.tin.kind == "fx":
                if not self.tticker.step():
                    return
                self.tfx.u += 1
                if self.tfx.u < self.tfx.n:
                    return
                self.tfx = None
            self.tlevel, self.tphase = 64, "show"
        elif self.tphase == "out":
            if self.tout.kind == "palette":
                if not self.tticker.step():
                    return
                self.tlevel = max(0, self.tlevel - 1)
                if self.tlevel > 0:
                    return
            elif self.tout.kind == "fx":
                if not self.tticker.step():
                    return
                self.tfx.u += 1
                if self.tfx.u < self.tfx.n:
                    return
                self.tfx, self.text_gone = None, True
                self.tphase = "done"
                return
            self.tlevel, self.tphase = 0, "done"

    def start_exit(self):
        """A key at the end of a frame: both fade-outs start with the next."""
        self.exiting = True
        if self.pphase == "prep":
            self.pphase = "done"
        elif self.pphase not in ("done", "out"):
            self.picture_out()
        if self.tphase != "done":
            self.tphase, self.tfade, self.tticker = "out", self.tout, Ticker(self.tout.delay)
            self.tfx = None
            if self.tout.kind == "fx":
                self.tfx = tfx.Text(self.tout.effect, True, self.tout.dirs[0], self)

    def frame(self):
        fb = bytearray(self.bg)
        if self.show and self.tfx:
            fw, text = self.i.fw, self.i.text
            # the letters the window would show, each drawn by the effect
            for k in range(len(text)):
                gx = k * fw + self.w - self.p
                if -fw < gx < self.w and 32 <= text[k] <= 126:
                    self.tfx.draw(fb, text[k] - 32, k, gx)
        elif self.show and not self.text_gone:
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
            elif c == self.fill and self.forced:
                v = 63 if self.fill_white else 0
                out += bytes([scale(v, self.plevel, self.pwhite)] * 3)
                continue
            else:
                level, white = self.plevel, self.pwhite
            out += bytes(scale(v, level, white) for v in self.work[c])
        return bytes(out)


def expected(intro, n, key=None, start=None):
    """(frame buffer, colour registers, state) after frame n; with key, a key
    is noticed at the end of frame `key`; start: the scroller's position at
    frame 0 instead of its own."""
    p = Player(intro)
    if start is not None:
        p.p = start
    for f in range(1, n + 1):
        p.advance()
        if f == key:
            p.start_exit()
    return p.frame(), p.dac(), p
