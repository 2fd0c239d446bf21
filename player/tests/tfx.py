"""The text effects of docs/player.md (Fades, Text effects): how each one
draws a letter of the scroller at unit u of N.

`draw(fb, p, glyph, k, gx)` draws letter k of the text (cell `glyph`, 0 to
94) whose window column without the fade is gx, into the frame buffer fb,
cut to the band: the window's columns and the rows of the bounce position.
"""

GOLD = 2654435761
SIN = [0, 6, 12, 19, 24, 30, 36, 41, 45, 49, 53, 56, 59, 61, 63, 64, 64, 64, 63, 61, 59, 56,
       53, 49, 45, 41, 36, 30, 24, 19, 12, 6, 0, -6, -12, -19, -24, -30, -36, -41, -45, -49,
       -53, -56, -59, -61, -63, -64, -64, -64, -63, -61, -59, -56, -53, -49, -45, -41, -36,
       -30, -24, -19, -12, -6]


def key(k):
    return (k * GOLD & 0xFFFFFFFF) >> 26


def key8(k):
    return (k * GOLD & 0xFFFFFFFF) >> 29


def pixel_key(glyph, row, col):
    return ((glyph << 16 | row << 8 | col) * GOLD & 0xFFFFFFFF) >> 26


def signed(sign, a, b, c):
    """sign * (a * b // c), rounded on the magnitude."""
    return sign * (a * b // c)


VERTICAL = (2, 4, 6, 10)    # Fall, Weave (letters), Explode, Spiral


class Text:
    """One text fade: number, fade-out or not, direction character."""

    def __init__(self, number, out, direction, p):
        self.number, self.out = number, out
        self.dir = chr(direction).upper() if direction else ""
        self.p = p
        h = p.i.fh
        self.n = {2: 60, 3: 64, 4: 32, 5: h + 14, 6: 48, 7: 64, 8: h + 7, 9: 32, 10: 64,
                  11: 32, 12: 32, 13: 64}[number]
        self.u = 0

    def f(self):
        """How far the letters are from their places: N - u coming in, u
        going out."""
        return self.u if self.out else self.n - self.u

    def glyph(self, fb, glyph, gx, dx=0, dy=0, rows=None, cols=None, keylim=64):
        p = self.p
        w, h = p.i.fw, p.i.fh
        cell = p.i.cells[glyph]
        # the band: the cells' rows and, for the effects that move letters
        # up and down, the room above and below them
        room = p.room if self.number in VERTICAL else 0
        lo, hi = max(0, p.y - room) - p.y, min(200, p.y + h + room) - p.y
        for r in range(h):
            if rows is not None and r not in rows:
                continue
            y = dy + r
            if not lo <= y < hi:
                continue
            for c in range(w):
                x = gx + dx + c
                if not 0 <= x < p.w or (cols is not None and x not in cols):
                    continue
                v = cell[r * w + c]
                if v and (keylim >= 64 or pixel_key(glyph, r, c) < keylim):
                    fb[(p.y + y) * 320 + p.xs + x] = v

    def draw(self, fb, glyph, k, gx):
        getattr(self, "e%d" % self.number)(fb, glyph, k, gx)

    # Fall
    def e2(self, fb, g, k, gx):
        h, u = self.p.i.fh, self.u
        order = {"R": k % 8, "L": 7 - k % 8}.get(self.dir, key8(k))
        lag = 4 * order
        q = max(0, min(32, u - lag)) if self.out else max(0, min(32, lag + 32 - u))
        dy = h * q * q // 1024
        self.glyph(fb, g, gx, dy=dy if self.out else -dy)

    # Random (pixels)
    def e3(self, fb, g, k, gx):
        self.glyph(fb, g, gx, keylim=64 - self.u if self.out else self.u)

    # Weave (letters)
    def e4(self, fb, g, k, gx):
        h = self.p.i.fh
        s = -1 if k % 2 == 0 else 1
        if self.dir == "U":
            s = -s
        self.glyph(fb, g, gx, dy=signed(s, h, self.f(), self.n))

    # xxxDrip
    def e5(self, fb, g, k, gx):
        h = self.p.i.fh
        v = self.n - self.u if self.out else self.u
        r = max(0, min(h, v - 2 * key8(k)))
        self.glyph(fb, g, gx, rows=range(0, r))
        if 0 < r < h:
            for d in (1, 2, 3):
                self.glyph(fb, g, gx, dy=d, rows=range(r - 1, r))

    # Explode
    def e6(self, fb, g, k, gx):
        p, u, n = self.p, self.u, self.n
        w, h = p.i.fw, p.i.fh
        c = max(0, p.w - w) // 2
        d = gx - c
        s = 1 if d >= 0 else -1
        if self.out:
            x = gx + signed(s, 2 * abs(d), u, n)
            dy = h * u // n
        else:
            x = c + signed(s, abs(d), u, n)
            dy = h * (n - u) // n
        self.glyph(fb, g, gx, dx=x - gx, dy=-dy if k % 2 == 0 else dy)

    # Random (letters)
    def e7(self, fb, g, k, gx):
        if key(k) < (64 - self.u if self.out else self.u):
            self.glyph(fb, g, gx)

    # Sand
    def e8(self, fb, g, k, gx):
        p, u = self.p, self.u
        w, h = p.i.fw, p.i.fh
        gh, v = max(1, h // 4), (w + 1) // 2
        for c in range(2):
            cols = range(gx + c * v, gx + min(w, (c + 1) * v))
            o = key8(2 * k + c) * gh // 8
            l = 0
            while l * gh < h:
                y0, y1 = max(0, h - (l + 1) * gh), h - l * gh
                s = u - min(h - 1, l * gh + o)
                dy = None
                if not self.out:
                    if s >= 8:
                        dy = 0
                    elif s > 0:
                        dy = -((y0 + y1 - y0) * (64 - s * s) // 64)
                else:
                    if s <= 0:
                        dy = 0
                    elif s < 8:
                        dy = (h - y0) * s * s // 64
                if dy is not None:
                    self.glyph(fb, g, gx, dy=dy, rows=range(y0, y1), cols=cols)
                l += 1

    # Slide
    def e9(self, fb, g, k, gx):
        s = -1 if self.dir == "R" else 1
        if self.out:
            s = -s
        self.glyph(fb, g, gx, dx=signed(s, self.p.w, self.f(), self.n))

    # Spiral
    def e10(self, fb, g, k, gx):
        w, h = self.p.i.fw, self.p.i.fh
        f = self.f()
        a = (2 * f + 8 * k) % 64
        if self.dir == "L":
            a = (64 - a) % 64
        cos, sin = SIN[(a + 16) % 64], SIN[a]
        dx = signed(1 if cos >= 0 else -1, w * f, abs(cos), 4096)
        dy = signed(1 if sin >= 0 else -1, h * f, abs(sin), 4096)
        self.glyph(fb, g, gx, dx=dx, dy=dy)

    # Split
    def e11(self, fb, g, k, gx):
        h = self.p.i.fh
        s = 1 if self.dir == "R" else -1
        dx = signed(1, self.p.w, self.f(), self.n)
        self.glyph(fb, g, gx, dx=s * dx, rows=range(0, h // 2))
        self.glyph(fb, g, gx, dx=-s * dx, rows=range(h // 2, h))

    # Weave (rows)
    def e12(self, fb, g, k, gx):
        h = self.p.i.fh
        s = 1 if self.dir == "R" else -1
        dx = signed(1, self.p.w, self.f(), self.n)
        self.glyph(fb, g, gx, dx=s * dx, rows=range(0, h, 2))
        self.glyph(fb, g, gx, dx=-s * dx, rows=range(1, h, 2))

    # Wipe
    def e13(self, fb, g, k, gx):
        p, u, n = self.p, self.u, self.n
        ww, h = p.w, p.i.fh
        e_cols, e_rows = ww * u // n, h * u // n
        d = self.dir
        if not self.out:
            if d == "R":
                self.glyph(fb, g, gx, cols=range(0, e_cols))
            elif d == "L":
                self.glyph(fb, g, gx, cols=range(ww - e_cols, ww))
            elif d == "D":
                self.glyph(fb, g, gx, rows=range(0, e_rows))
            else:
                self.glyph(fb, g, gx, rows=range(h - e_rows, h))
        else:
            if d == "R":
                self.glyph(fb, g, gx, cols=range(e_cols, ww))
            elif d == "L":
                self.glyph(fb, g, gx, cols=range(0, ww - e_cols))
            elif d == "U":
                self.glyph(fb, g, gx, rows=range(0, h - e_rows))
            else:
                self.glyph(fb, g, gx, rows=range(e_rows, h))
