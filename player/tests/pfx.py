"""The picture effects of docs/player.md (Fades in the frame buffer), each
as the documentation describes it: a number of units, and what a move from
unit u to unit v does to the background.

Every effect gets the player model `p`: `p.bg` is the background as shown
(a bytearray of 64000 pixels), `p.pixels` the incoming picture, `p.fill`
the backdrop colour.  A fade-in writes picture pixels, a fade-out the
backdrop colour (or moves the background).
"""


def direction(dirs, out, allowed, default_in, default_out):
    """The first direction character in upper case, if the effect knows it;
    else the effect's default."""
    d = chr(dirs[0]).upper() if dirs else ""
    if d in allowed:
        return d
    return default_out if out else default_in


class Rand:
    """The fades' generator: seed 1, seed = seed * 1103515245 + 12345, the
    number is bits 16 to 30."""

    def __init__(self):
        self.seed = 1

    def __call__(self):
        self.seed = (self.seed * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.seed >> 16) & 0x7FFF


def ease(m, big_m):
    """The easing table: 0 to 4096 along 3x^2 - 2x^3 for m = 0 to M."""
    return 4096 * m * m * (3 * big_m - 2 * m) // big_m ** 3


class Effect:
    def __init__(self, out, dirs, p):
        self.out, self.dirs, self.p = out, dirs, p

    def put_rect(self, y0, y1, x0, x1):
        """Rows y0..y1-1, columns x0..x1-1 take their final pixels."""
        bg, p = self.p.bg, self.p
        for y in range(y0, y1):
            a, b = y * 320 + x0, y * 320 + x1
            bg[a:b] = bytes([p.fill]) * (b - a) if self.out else p.pixels[a:b]


class Wipe(Effect):
    """A straight edge sweeps across: U up from the bottom, D down, L left
    from the right edge, R right; a unit is a row or two columns."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UDLR", "U", "D")
        self.n = 160 if self.d in "LR" else 200

    def to(self, u, v):
        # eased: u moves' units reach unit E(u)
        u, v = self.n * ease(u, self.n) // 4096, self.n * ease(v, self.n) // 4096
        if self.d == "U":
            self.put_rect(200 - v, 200 - u, 0, 320)
        elif self.d == "D":
            self.put_rect(u, v, 0, 320)
        elif self.d == "L":
            self.put_rect(0, 200, 320 - 2 * v, 320 - 2 * u)
        else:
            self.put_rect(0, 200, 2 * u, 2 * v)


class Blind(Effect):
    """Ten slats opening at once, taking turns: a unit is a row of one slat
    (slats of 20 rows) or two columns (slats of 32 columns)."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UDLR", "U", "D")
        self.n = 160 if self.d in "LR" else 200

    def to(self, u, v):
        for k in range(self.n * ease(u, self.n) // 4096, self.n * ease(v, self.n) // 4096):
            j, r = k % 10, k // 10
            if self.d == "D":
                self.put_rect(20 * j + r, 20 * j + r + 1, 0, 320)
            elif self.d == "U":
                y = 199 - 20 * j - r
                self.put_rect(y, y + 1, 0, 320)
            elif self.d == "R":
                self.put_rect(0, 200, 32 * j + 2 * r, 32 * j + 2 * r + 2)
            else:
                self.put_rect(0, 200, 318 - 32 * j - 2 * r, 320 - 32 * j - 2 * r)


def corner(dirs, out):
    """The corner a Diagonal moves towards, as (vertical, horizontal)."""
    d1 = chr(dirs[0]).upper() if dirs else ""
    d2 = chr(dirs[1]).upper() if len(dirs) > 1 else ""
    if d1 not in "UDLR" or not d1:
        d1, d2 = ("D", "") if out else ("U", "")
    nxt = {"U": "L", "L": "D", "D": "R", "R": "U"}
    if (d1 in "UD") == (d2 in "UD") or d2 not in "UDLR" or not d2:
        d2 = nxt[d1]
    return (d1, d2) if d1 in "UD" else (d2, d1)


class Diagonal(Effect):
    """A 45-degree edge from a corner to the opposite one; unit k is the
    pixels with 3k <= x' + y' <= 3k + 2."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.v, self.h = corner(dirs, out)
        self.n = 173

    def to(self, u, v):
        for y in range(200):
            yy = y if self.v == "D" else 199 - y
            a, b = max(0, 3 * u - yy), min(320, 3 * v - yy)   # x' from a to b - 1
            if a >= b:
                continue
            if self.h == "L":
                a, b = 320 - b, 320 - a
            self.put_rect(y, y + 1, a, b)


class Random(Effect):
    """Pixels in random order: 500 cells of 16 x 8, each running through
    one shuffled order of its 128 pixels from its own shift; bands of cells
    start 4 units apart in the direction."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UDLR", "U", "D")
        rand = Rand()
        self.order = list(range(128))
        for i in range(127, 0, -1):
            j = rand() % (i + 1)
            self.order[i], self.order[j] = self.order[j], self.order[i]
        self.shift = [0] * 500
        bands = 20 if self.d in "LR" else 25
        for i in range(bands):
            for a, b in self.cells(i):
                self.shift[20 * b + a] = rand() % 128
        self.n = 4 * (bands - 1) + 128

    def band(self, a, b):
        return {"D": b, "U": 24 - b, "R": a, "L": 19 - a}[self.d]

    def cells(self, i):
        """The cells (a, b) of band i in order."""
        if self.d in "UD":
            b = i if self.d == "D" else 24 - i
            return [(a, b) for a in range(20)]
        a = i if self.d == "R" else 19 - i
        return [(a, b) for b in range(25)]

    def to(self, u, v):
        bg, p = self.p.bg, self.p
        for k in range(u, v):
            for b in range(25):
                for a in range(20):
                    s = k - 4 * self.band(a, b)
                    if 0 <= s <= 127:
                        q = self.order[(s + self.shift[20 * b + a]) % 128]
                        i = (8 * b + q // 16) * 320 + 16 * a + q % 16
                        bg[i] = p.fill if self.out else p.pixels[i]


def spiral_blocks():
    """The 1000 blocks of 8 x 8 in the inward order: rings walked
    clockwise from their top left block."""
    order = []
    for r in range(13):
        x0, y0, x1, y1 = r, r, 39 - r, 24 - r
        order += [(a, y0) for a in range(x0, x1 + 1)]
        if y1 > y0:
            order += [(x1, b) for b in range(y0 + 1, y1 + 1)]
            order += [(a, y1) for a in range(x1 - 1, x0 - 1, -1)]
            order += [(x0, b) for b in range(y1 - 1, y0, -1)]
    assert len(order) == 1000 and len(set(order)) == 1000
    return order


class Spiral(Effect):
    """A rectangular spiral of 8 x 8 blocks, five blocks a unit: U in
    clockwise, L in counter-clockwise, D and R play U and L backwards."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UDLR", "U", "D")
        order = spiral_blocks()
        if self.d in "LR":
            order = [(39 - a, b) for a, b in order]
        if self.d in "DR":
            order.reverse()
        self.order = order
        self.n = 200

    def to(self, u, v):
        for a, b in self.order[5 * u:5 * v]:
            self.put_rect(8 * b, 8 * b + 8, 8 * a, 8 * a + 8)


class Weave(Effect):
    """Strips of 8 rows (or columns) sliding in from opposite sides, every
    other one from the other side, one after another."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UDLR", "U", "D")
        self.rows = self.d in "UD"
        self.count, self.gap, self.steps, self.step = \
            (25, 6, 40, 8) if self.rows else (40, 5, 20, 10)
        self.n = self.gap * (self.count - 1) + self.steps
        self.start = bytes(p.bg)

    def stage(self, m, u):
        return min(self.steps, max(0, u - self.gap * m))

    def to(self, u, v):
        bg, p = self.p.bg, self.p
        src = self.start if self.out else p.pixels
        for i in range(self.count):
            m = i if self.d in "DR" else self.count - 1 - i
            s = self.stage(m, v)
            if s == self.stage(m, u):
                continue
            d = self.steps * self.step * ease(s, self.steps) // 4096
            lead = i % 2 == 0      # from the left (top), else from the right (bottom)
            if self.rows:
                gone = bytes([p.fill]) * d
                for r in range(8 * i * 320, (8 * i + 8) * 320, 320):
                    if self.out and lead:       # column x shows x + d
                        bg[r:r + 320] = src[r + d:r + 320] + gone
                    elif self.out:              # column x shows x - d
                        bg[r:r + 320] = gone + src[r:r + 320 - d]
                    elif lead:                  # the picture's last d columns at the left
                        bg[r:r + d] = src[r + 320 - d:r + 320]
                    else:                       # its first d columns at the right
                        bg[r + 320 - d:r + 320] = src[r:r + d]
            else:
                for y in range(200):
                    if self.out:
                        sy = y + d if lead else y - d
                    else:
                        sy = y + 200 - d if lead else y - 200 + d
                    for x in range(8 * i, 8 * i + 8):
                        if 0 <= sy < 200:
                            bg[y * 320 + x] = src[sy * 320 + x]
                        elif self.out:
                            bg[y * 320 + x] = p.fill


def tdiv(a, b):
    """a / b rounded towards zero (b > 0)."""
    return -(-a // b) if a < 0 else a // b


def upper(dirs, k):
    return chr(dirs[k]).upper() if len(dirs) > k else ""


class Crush(Effect):
    """Four slabs of 50 rows under presses of their own, pressed together a
    step each in turn, rows dropping out of a slab in the order 31 j mod
    50; U, D, or U and D together: towards (from) the middle line."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        if {upper(dirs, 0), upper(dirs, 1)} == {"U", "D"}:
            self.down = [out, out, not out, not out]
        else:
            self.down = [direction(dirs, out, "UD", "U", "D") == "D"] * 4
        self.n = 200
        self.src = bytes(p.bg) if out else p.pixels

    def to(self, u, v):
        for k in range(u, v):
            i, j = k % 4, k // 4
            self.band(50 * i, 50, 31, self.down[i], j + 1)

    def band(self, b0, b, c, down, j):
        def row(num):  # numbered from the side the press comes from
            return b0 + num if down else b0 + b - 1 - num
        t = {c * k % b: k for k in range(b)}     # the step of each row
        if self.out:
            kept = [r for r in range(b) if t[r] >= j]
            first = b - len(kept)
        else:
            kept = [r for r in range(b) if t[r] < j]
            first = 0
        bg, f = self.p.bg, bytes([self.p.fill]) * 320
        for pos in range(b):
            y = row(pos)
            if first <= pos < first + len(kept):
                ys = row(kept[pos - first])
                bg[y * 320:y * 320 + 320] = self.src[ys * 320:ys * 320 + 320]
            else:
                bg[y * 320:y * 320 + 320] = f


class Drip(Effect):
    """80 drips four columns wide run down, each with its own time T
    (100 + r mod 101; L, R: 100 + r mod 51 plus a slant across the
    screen), their ends at floor(206 k / T), a drop of 6 in the colour of
    the last row above it."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        d = direction(dirs, out, "LR", "D", "D")
        rand = Rand()
        self.t = []
        for i in range(80):
            r = rand()
            if d == "D":
                self.t.append(100 + r % 101)
            else:
                self.t.append(100 + r % 51 + 5 * (i if d == "R" else 79 - i) // 8)
        self.n = 200

    def end(self, i, k):
        return min(206, 206 * k // self.t[i])

    def to(self, u, v):
        bg, pic = self.p.bg, self.p.pixels
        for i in range(80):
            f0, f1 = self.end(i, u), self.end(i, v)
            if f0 == f1:
                continue
            for c in range(4):
                x = 4 * i + c
                drop = pic[max(f1 - 7, 0) * 320 + x]
                for e in range(max(0, f0 - 6), min(200, f1)):
                    k = e * 320 + x
                    bg[k] = pic[k] if e < f1 - 6 else drop


class Explode(Effect):
    """Blocks of 16x20 fly out from a centre along straight lines,
    accelerating, the outermost ring first (each ring in a random order),
    over the backdrop they leave; the fade-in is the fade-out run
    backwards, with the picture's blocks."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        d = direction(dirs, out, "UDLR", "U", "D")
        cx, k = 160, 10
        if d in "LR":
            cx, k = (320 if out == (d == "L") else 0), 5
        keys, self.path, ring = [], [], {}
        for n in range(200):
            x, y = 16 * (n % 20), 20 * (n // 20)
            ox, oy = x + 8 - cx, y + 10 - 100
            ring[n] = abs(ox) // 8 + abs(oy) // 5
            keys.append((-ring[n], oy, ox))
            m = max(k * abs(ox), 16 * abs(oy))
            self.path.append((tdiv(60 * ox, m), tdiv(240 * oy, m)))
        order = sorted(range(200), key=lambda n: keys[n])
        runs, first = [], 0
        while first < 200:
            last = first
            while last + 1 < 200 and ring[order[last + 1]] == ring[order[first]]:
                last += 1
            runs.append((first, last))
            first = last + 1
        # each ring shuffled in the effect's turn: a fade-out's from the
        # outermost in, a fade-in's from the innermost out
        rand = Rand()
        for first, last in runs if out else reversed(runs):
            for i in range(last, first, -1):
                j = first + rand() % (i - first + 1)
                order[i], order[j] = order[j], order[i]
        self.order = order
        self.n = 208
        self.pix = {}       # a fade-out's blocks, as they were at launch

    def flying(self, t):
        """The blocks in flight at time t of the fade-out: (k, steps)."""
        return [(k, t - k) for k in range(max(0, t - 8), min(t, 200))]

    def rect(self, n, s):
        """Block n after s steps, cut to the screen: (x, y, w, h, column and
        row inside the block)."""
        qx, qy = self.path[n]
        x = 16 * (n % 20) + 4 * tdiv(qx * s * s, 8)
        y = 20 * (n // 20) + tdiv(qy * s * s, 8)
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + 16, 320), min(y + 20, 200)
        return x0, y0, x1 - x0, y1 - y0, x0 - x, y0 - y

    def to(self, u, v):
        bg, pic, fill = self.p.bg, self.p.pixels, self.p.fill
        t0, t1 = (u, v) if self.out else (self.n - u, self.n - v)
        for k, s in self.flying(t0):    # taken off: they fly over the backdrop
            x, y, w, h, _, _ = self.rect(self.order[k], s)
            for r in range(max(h, 0)):
                if w > 0:
                    bg[(y + r) * 320 + x:(y + r) * 320 + x + w] = bytes([fill]) * w
        for k in range(min(t0, t1), min(max(t0, t1), 200)):
            n = self.order[k]
            x, y = 16 * (n % 20), 20 * (n // 20)
            if self.out:    # launched: its pixels go with it
                self.pix[k] = [bytes(bg[(y + r) * 320 + x:(y + r) * 320 + x + 16])
                               for r in range(20)]
                self.put_rect(y, y + 20, x, x + 16)
        if not self.out:    # landed: at home in the fade-out's terms
            for k in range(t1, min(t0, 200)):
                n = self.order[k]
                x, y = 16 * (n % 20), 20 * (n // 20)
                self.put_rect(y, y + 20, x, x + 16)
        for k, s in self.flying(t1):
            n = self.order[k]
            x, y, w, h, cx, cy = self.rect(n, s)
            if w <= 0 or h <= 0:
                continue
            for r in range(h):
                a = (y + r) * 320 + x
                if self.out:
                    bg[a:a + w] = self.pix[k][cy + r][cx:cx + w]
                else:
                    b = (20 * (n // 20) + cy + r) * 320 + 16 * (n % 20) + cx
                    bg[a:a + w] = pic[b:b + w]


class Sand(Effect):
    """Grains of 4x4 fall in, twenty starting a step, at a constant
    acceleration from eight phases, and pile up row by row from the edge the
    pile grows from (U the bottom one, D the top one), each row of grains
    in a random order."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p)
        self.d = direction(dirs, out, "UD", "U", "U")
        rand = Rand()
        order, self.place = list(range(80)), []
        for g in range(4000):
            m = g % 80
            j = m + rand() % (80 - m)
            order[m], order[j] = order[j], order[m]
            self.place.append(order[m])
        self.n = 200

    def cell(self, g, e):
        """Top left screen offset of grain g's cell at depth e."""
        return (e if self.d == "U" else 196 - e) * 320 + 4 * self.place[g]

    def depth(self, g, u):
        """Grain g's depth after u units (None before it starts)."""
        s = u - g // 20
        if s < 1:
            return None
        q = 8 * (s - 1) + (self.place[g] + g // 80) % 8
        return min(196 - 4 * (g // 80), q * q // 4)

    def to(self, u, v):
        bg, pic, fill = self.p.bg, self.p.pixels, self.p.fill
        # every grain has landed within five steps of its start
        for g in range(max(0, 20 * (u - 5)), 20 * v):
            target, e = 196 - 4 * (g // 80), self.depth(g, u)
            if e == target:
                continue
            if e is not None:
                a = self.cell(g, e)
                for r in range(4):
                    bg[a + 320 * r:a + 320 * r + 4] = bytes([fill]) * 4
            home, a = self.cell(g, target), self.cell(g, self.depth(g, v))
            for r in range(4):
                bg[a + 320 * r:a + 320 * r + 4] = pic[home + 320 * r:home + 320 * r + 4]


class Strips(Effect):
    """Twenty strips that start one after another (10 units apart, 20 steps
    each), made of segments that slide along the strip: Slide and Split."""

    def __init__(self, out, dirs, p, split):
        super().__init__(out, dirs, p)
        d = direction(dirs, out, "UDLR", "U", "D")
        self.horiz = d in "LR"
        self.a = 320 if self.horiz else 200
        self.n = 210
        if split:
            h = self.a // 2
            self.segs = [(0, h, -1, -1), (h, h, 1, 1)]
        else:
            sign = 1 if d in "RD" else -1
            self.segs = [(0, self.a, sign, -sign)]
        self.src = bytes(p.bg) if out else p.pixels

    def to(self, u, v):
        for k in range(20):
            m0 = min(20, max(0, u - 10 * k))
            m1 = min(20, max(0, v - 10 * k))
            if m0 != m1:
                self.strip(k, m1)

    def strip(self, k, m):
        bg, fill, src = self.p.bg, self.p.fill, self.src
        for a0, length, sign_out, sign_in in self.segs:
            gone = 4 * (length * ease(m, 20) // 16384) if self.horiz else length * ease(m, 20) // 4096
            disp = sign_out * gone if self.out else sign_in * (length - gone)
            if self.horiz:
                lo, hi = max(0, disp), min(length, length + disp)
                for y in range(10 * k, 10 * k + 10):
                    row = bytearray([fill]) * length
                    if lo < hi:
                        a = y * 320 + a0
                        row[lo:hi] = src[a + lo - disp:a + hi - disp]
                    bg[y * 320 + a0:y * 320 + a0 + length] = row
                continue
            x = 16 * k
            for q in range(length):
                a = (a0 + q) * 320 + x
                if 0 <= q - disp < length:
                    b = (a0 + q - disp) * 320 + x
                    bg[a:a + 16] = src[b:b + 16]
                else:
                    bg[a:a + 16] = bytes([fill]) * 16


class Slide(Strips):
    """Strips slide in from an edge or out over one: horizontal strips of
    10 rows for L, R (16 columns a step), vertical ones of 16 columns for
    U, D (10 rows a step)."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p, False)


class Split(Strips):
    """The halves of each strip slide apart from the middle line, or come
    together from both edges: L, R the vertical line, else the horizontal."""

    def __init__(self, out, dirs, p):
        super().__init__(out, dirs, p, True)


EFFECTS = {2: Blind, 3: Crush, 4: Diagonal, 5: Drip, 6: Explode, 7: Random, 8: Sand, 9: Slide,
           10: Spiral, 11: Split, 12: Weave, 13: Wipe}


def make(number, out, dirs, p):
    return EFFECTS.get(number, Wipe)(out, dirs, p)
