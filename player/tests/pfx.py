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
        for k in range(u, v):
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
            d = s * self.step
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


EFFECTS = {2: Blind, 4: Diagonal, 7: Random, 10: Spiral, 12: Weave, 13: Wipe}


def make(number, out, dirs, p):
    return EFFECTS.get(number, Wipe)(out, dirs, p)
