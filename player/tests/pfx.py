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


EFFECTS = {13: Wipe}


def make(number, out, dirs, p):
    return EFFECTS.get(number, Wipe)(out, dirs, p)
