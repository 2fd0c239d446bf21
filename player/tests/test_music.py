"""The player's music on the built-in machine or in DOSBox: what the
machine's line out or DOSBox's mixer puts out, recorded, against what
libopenmpt renders of the same module; the ways without music; the card
given back on every way out.

    test_music.py --player QZ.EXE --trun TRUN.COM --work DIR
                  [--engine machine --machine QZMACHINE | --engine dosbox] CASE

CASE: music (notes, chords, slides, order jumps, speed and tempo, 8 and 6
channels, the signatures, the 15-sample form, notes past ProTracker's
octaves, a sample swapped without a note, samples that do not fit), cards (other Sound
Blasters and interrupt lines), ends (the ways out while the music plays),
silent (every way without music), damaged (modules damaged at random) run
on either engine; cards (other
cards than the machine's Sound Blaster 16) and ends (TRUN's break and error
handling) in DOSBox only.  Exit code 0 when the case passes, 1 when it
fails, 77 when the engine (DOSBox with Xvfb and xdotool to record it, or
qzmachine), openmpt123 or numpy are not there.

Tolerances: onsets (the start of a note after a silence, from an 8 ms RMS
envelope every millisecond) within 6 ms of libopenmpt's, the recording's
first onset taken as libopenmpt's; pitch (the strongest Fourier peaks of a note's window)
within 1 % of the module's notes and of libopenmpt's; envelopes (RMS in
40 ms windows, relative to the note's start; a tremolo's quietest 20 ms
against its loudest) within 0.08 and pitch tracks (40 ms windows) within
1.5 % of libopenmpt's.
"""

import argparse
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dosbox  # noqa: E402
import intro  # noqa: E402
import modgen  # noqa: E402
import test_player  # noqa: E402
from modgen import cell, freq, period  # noqa: E402
from test_player import check, screen  # noqa: E402

try:
    import numpy  # noqa: F401
    import sound
except ImportError:
    sound = None

ONSET_TOL = 0.006
PITCH_TOL = 0.01
LEVEL_TOL = 0.08
TRACK_TOL = 0.015
ROW = 0.12                  # speed 6 at 125 BPM
SILENCE = 0.003             # of full scale: below it the recording counts as silent


def skip_if_missing(need_openmpt=True):
    test_player.engine.skip_if_missing()
    if test_player.engine is dosbox and not dosbox.can_record():
        print("SKIPPED: recording DOSBox's sound needs Xvfb and xdotool")
        raise SystemExit(dosbox.SKIP)
    if sound is None:
        print("SKIPPED: numpy is not installed (Debian package python3-numpy)")
        raise SystemExit(dosbox.SKIP)
    if need_openmpt and not shutil.which("openmpt123"):
        print("SKIPPED: openmpt123 is not installed (Debian package openmpt123)")
        raise SystemExit(dosbox.SKIP)


def with_music(misc, name):
    m = bytearray(misc)
    m[intro.M_MOD:intro.M_MOD + 9] = (name.encode() + b"\0").ljust(9, b"\0")
    return m


def note(p, row, ch, name, smp, rows, cmd=0, par=0):
    """A note on `rows` rows, cut (C00) on the row after them."""
    p[row][ch] = cell(name, smp, cmd, par)
    p[row + rows][ch] = cell(None, 0, 0xC, 0)


def tracker_mark(p):
    """F7D (125 BPM, the default tempo) on row 0: a tempo command tells
    libopenmpt the module is ProTracker's; without one it takes a module
    for an older tracker's, whose pattern breaks ignore their row."""
    p[0][2] = cell(None, 0, 0xF, 125)


def hz(name):
    return freq(period(name), 32)


def two_samples(m):
    return (m.sample(modgen.sine(32), loop=(0, 32)),
            m.sample(modgen.square(32), loop=(0, 32)))


# ---------------------------------------------------------------------------
# the modules: each with what it should sound like, in seconds of the song

class Song:
    def __init__(self, name, module, seconds):
        self.name, self.module, self.seconds = name, module, seconds
        self.notes = []         # (start, end, [Hz, ...])
        self.onsets = None      # how many onsets the song has
        self.levels = []        # (start, end): an envelope to compare
        self.tracks = []        # (start, end): a pitch track to compare
        self.swings = []        # (start, end): the quietest level against the loudest
        self.silent = []        # (start, end): nothing sounds there
        self.compare = True     # against libopenmpt


def song_notes():
    """Notes of three pitches and two samples, a two-channel chord, then
    speed 3 (F03) and 150 BPM (F96)."""
    m = modgen.Module()
    s1, s2 = two_samples(m)
    p = m.pattern()
    s = Song("NOTES", m, 0)
    for k, (name, smp) in enumerate([("C-2", s1), ("D-2", s1), ("E-2", s1), ("G-2", s2)]):
        note(p, 4 * k, 0, name, smp, 3)
        s.notes.append((4 * k * ROW, (4 * k + 3) * ROW, [hz(name)]))
    note(p, 16, 0, "C-2", s1, 3)
    note(p, 16, 1, "G-2", s1, 3)
    s.notes.append((16 * ROW, 19 * ROW, [hz("C-2"), hz("G-2")]))
    p[20][3] = cell(None, 0, 0xF, 3)
    t = 20 * ROW
    for r, name in ((20, "A-2"), (24, "B-2")):
        note(p, r, 0, name, s1, 3)
        s.notes.append((t + (r - 20) * ROW / 2, t + (r - 17) * ROW / 2, [hz(name)]))
    p[28][3] = cell(None, 0, 0xF, 150)
    t += 8 * ROW / 2
    row = 6 * 2.5 / 150 / 2             # speed 3 at 150 BPM
    for r, name in ((28, "C-3"), (32, "D-3")):
        note(p, r, 0, name, s1, 3)
        s.notes.append((t + (r - 28) * row, t + (r - 25) * row, [hz(name)]))
    p[36][3] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s.onsets = 9
    s.seconds = t + 9 * row
    return s


def song_slides():
    """A volume slide down, portamento up and down, a tone portamento, a
    vibrato, an arpeggio: four rows each, a row of silence between them."""
    m = modgen.Module()
    s1, _ = two_samples(m)
    p = m.pattern()
    tracker_mark(p)
    s = Song("SLIDES", m, 31 * ROW)
    for r in range(4):
        p[r][0] = cell("C-2" if r == 0 else None, s1 if r == 0 else 0, 0xA, 0x03)
        p[5 + r][0] = cell("C-2" if r == 0 else None, s1 if r == 0 else 0, 1, 4)
        p[10 + r][0] = cell("C-2" if r == 0 else None, s1 if r == 0 else 0, 2, 4)
        p[21 + r][0] = cell("C-2" if r == 0 else None, s1 if r == 0 else 0, 4, 0x48)
        p[26 + r][0] = cell("C-2" if r == 0 else None, s1 if r == 0 else 0, 0, 0x47)
    p[15][0] = cell("C-2", s1)
    p[16][0] = cell("G-2", s1, 3, 12)
    for r in (17, 18, 19):
        p[r][0] = cell(None, 0, 3, 0)
    for r in (4, 9, 14, 20, 25, 30):
        p[r][0] = cell(None, 0, 0xC, 0)
    p[30][1] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s.onsets = 6
    s.levels = [(0, 4 * ROW)]
    s.tracks = [(5 * ROW, 9 * ROW), (10 * ROW, 14 * ROW), (15 * ROW, 20 * ROW), (21 * ROW, 25 * ROW)]
    s.notes = [(18.6 * ROW, 20 * ROW, [hz("G-2")]),                  # the tone portamento's goal
               (26 * ROW, 30 * ROW, [hz("C-2"), hz("E-2"), hz("G-2")])]  # the arpeggio's notes
    return s


def song_order():
    """A pattern break (D10) into the middle of the next pattern, a position
    jump (B03) past an order; the rows passed over hold notes that must not
    sound."""
    m = modgen.Module()
    s1, s2 = two_samples(m)
    p0, p1, p2, p3 = m.pattern(), m.pattern(), m.pattern(), m.pattern()
    tracker_mark(p0)
    p0[0][0] = cell("C-2", s1)
    p0[2][0] = cell(None, 0, 0xC, 0)
    p0[3][0] = cell("D-2", s1)
    p0[4][1] = cell(None, 0, 0xD, 0x10)
    p0[6][0] = cell("B-3", s2)              # passed over
    p1[10][0] = cell(None, 0, 0xC, 0)
    p1[11][0] = cell("E-2", s1)
    p1[13][0] = cell(None, 0, 0xC, 0)
    p1[14][0] = cell("F-2", s1)
    p1[14][1] = cell(None, 0, 0xB, 3)
    p1[16][0] = cell("A-3", s2)             # passed over
    p2[0][0] = cell("B-3", s2)              # the order jumped over
    p3[0][0] = cell(None, 0, 0xC, 0)
    p3[1][0] = cell("G-2", s1)
    p3[3][0] = cell(None, 0, 0xC, 0)
    p3[4][1] = cell(None, 0, 0xD, 0)
    m.orders = [p0, p1, p2, p3]
    s = Song("ORDER", m, 15 * ROW)
    for r0, r1, name in ((0, 2, "C-2"), (3, 5, "D-2"), (6, 8, "E-2"), (9, 10, "F-2"), (11, 13, "G-2")):
        s.notes.append((r0 * ROW, r1 * ROW, [hz(name)]))
    s.onsets = 5
    return s


def song_effects():
    """Pattern loop (E60, E62), pattern delay (EE1), note delay (ED3), note
    cut (EC3), retrigger (E93) of a short sample, sample offset (908) into
    a sample whose second half is an octave up, finetune (E58), fine
    volume slides (EA8, EB8), tremolo (746) of a sample at volume 40."""
    m = modgen.Module()
    s1, _ = two_samples(m)
    blip = m.sample(modgen.sine(32) * 10)                      # 320 bytes, no loop
    halves = m.sample(modgen.sine(32) * 64 + modgen.sine(16) * 128)
    quiet = m.sample(modgen.sine(32), volume=40, loop=(0, 32))
    p = m.pattern()
    tracker_mark(p)
    p[0][1] = cell(None, 0, 0xE, 0x60)
    note(p, 0, 0, "C-2", s1, 2)
    p[3][1] = cell(None, 0, 0xE, 0x62)                         # rows 0-3 three times
    note(p, 4, 0, "D-2", s1, 1)
    p[4][1] = cell(None, 0, 0xE, 0xE1)                         # row 4 twice as long
    p[6][0] = cell("E-2", s1, 0xE, 0xD3)                       # starts on tick 3
    p[8][0] = cell(None, 0, 0xC, 0)
    p[9][0] = cell("F-2", s1, 0xE, 0xC3)                       # cut on tick 3
    p[10][0] = cell("C-2", blip, 0xE, 0x93)
    p[11][0] = cell(None, 0, 0xE, 0x93)
    note(p, 12, 0, "C-2", halves, 2, 9, 0x08)                  # from byte 2048
    note(p, 15, 0, "C-2", halves, 2)
    note(p, 18, 0, "C-2", s1, 2, 0xE, 0x58)                    # finetune -8
    p[21][0] = cell("C-2", s1, 0xC, 32)
    p[22][0] = cell(None, 0, 0xE, 0xA8)
    p[23][0] = cell(None, 0, 0xE, 0xB8)
    p[24][0] = cell(None, 0, 0xE, 0xB8)
    p[25][0] = cell("C-2", quiet, 7, 0x46)
    for r in (26, 27, 28):
        p[r][0] = cell(None, 0, 7, 0)
    p[29][0] = cell(None, 0, 0xC, 0)
    p[29][1] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    t = 12 * ROW + 2 * ROW                  # row 5 starts after the loop and the delayed row
    s = Song("EFFECTS", m, t + 25 * ROW)
    s.onsets = 3 + 1 + 1 + 1 + 4 + 1 + 1 + 1 + 1        # the tremolo's note follows without a gap
    s.notes = [(t + 1.5 * ROW, t + 3 * ROW, [hz("E-2")]),
               (t + 7 * ROW, t + 9 * ROW, [2 * hz("C-2")]),
               (t + 10 * ROW, t + 12 * ROW, [hz("C-2")]),
               (t + 13 * ROW, t + 15 * ROW, [hz("C-2") * 2 ** (-8 / 96.0)])]
    s.levels = [(t + 16 * ROW, t + 20 * ROW)]
    s.swings = [(t + 20 * ROW, t + 24 * ROW)]
    return s


def song_channels(n, signature=None, chans=None):
    """Notes on the channels past the fourth: a chord, then single notes."""
    m = modgen.Module(n, signature)
    s1, _ = two_samples(m)
    p = m.pattern()
    a, b, c = chans or (n - 3, n - 1, n - 4)
    note(p, 0, a, "C-2", s1, 3)
    note(p, 0, b, "G-2", s1, 3)
    note(p, 4, c, "E-2", s1, 3)
    p[8][0] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song("CH%d" % n, m, 9 * ROW)
    s.notes = [(0, 3 * ROW, [hz("C-2"), hz("G-2")]), (4 * ROW, 7 * ROW, [hz("E-2")])]
    s.onsets = 2
    return s


def song_signature(sig):
    m = modgen.Module(4, sig)
    s1, _ = two_samples(m)
    p = m.pattern()
    note(p, 0, 3, "E-2", s1, 3)
    p[4][0] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song(sig.decode().replace("!", "X").replace(".", ""), m, 5 * ROW)
    s.notes = [(0, 3 * ROW, [hz("E-2")])]
    s.compare = False
    return s


def song_octaves(n):
    """Notes past ProTracker's three octaves (C-0 at period 1712, A-4 at 63
    and a period of 57, taken to B-4 at 56, as libopenmpt does), then a
    portamento up from B-3 that goes on past 113 (a module with such notes
    is not held to ProTracker's periods)."""
    m = modgen.Module(n)
    s1, _ = two_samples(m)
    p = m.pattern()
    tracker_mark(p)
    for k, per in enumerate((1712, 63, 57)):
        note(p, 4 * k, 0, per, s1, 3)
    p[12][0] = cell("B-3", s1, 1, 2)
    for r in range(13, 17):
        p[r][0] = cell(None, 0, 1, 2)
    p[17][0] = cell(None, 0, 0xC, 0)
    p[18][1] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song("OCT%d" % n, m, 18 * ROW)
    s.notes = [(4 * k * ROW, (4 * k + 3) * ROW, [freq(per, 32)]) for k, per in enumerate((1712, 63, 56))]
    s.tracks = [(12 * ROW, 17 * ROW)]
    s.onsets = 4
    return s


def song_slide_limit():
    """With 4 channels and notes in ProTracker's octaves, a portamento up
    stops at 113 and one down at 856."""
    m = modgen.Module()
    s1, _ = two_samples(m)
    p = m.pattern()
    tracker_mark(p)
    for r0, name, cmd in ((0, "A-3", 1), (6, "D-1", 2)):
        p[r0][0] = cell(name, s1, cmd, 8)
        for r in range(r0 + 1, r0 + 5):
            p[r][0] = cell(None, 0, cmd, 8)
        p[r0 + 5][0] = cell(None, 0, 0xC, 0)
    p[12][1] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song("LIMIT", m, 12 * ROW)
    s.notes = [(2 * ROW, 5 * ROW, [freq(113, 32)]), (8 * ROW, 11 * ROW, [freq(856, 32)])]
    s.onsets = 2
    return s


def song_swap():
    """A sample number without a note: the new sample's loop takes over where
    the playing sample's loop ends (a 2048-byte loop, the number given 7 ms
    before its end); after a sample without a loop it stays silent, and a
    channel already silent is not started; a new sample without a loop
    silences the channel at the playing loop's end.  Its volume (32) holds
    from the row on."""
    m = modgen.Module()
    long_ = m.sample(modgen.sine(32) * 64, loop=(0, 2048))
    other = m.sample(modgen.sine(8) * 64 + modgen.sine(16) * 32, volume=32, loop=(512, 512))
    short = m.sample(modgen.sine(32) * 8)
    looped = m.sample(modgen.sine(32) * 16, loop=(0, 512))
    plain = m.sample(modgen.square(32) * 8)
    p = m.pattern()
    tracker_mark(p)
    p[0][0] = cell("C-2", long_)
    p[2][0] = cell(None, other)
    p[8][0] = cell(None, 0, 0xC, 0)
    p[9][0] = cell("C-2", short)
    p[10][0] = cell(None, other)
    p[14][0] = cell("C-2", looped)
    p[16][0] = cell(None, plain)
    p[21][1] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song("SWAP", m, 21 * ROW)
    s.notes = [(0, 2 * ROW, [hz("C-2")]), (3 * ROW, 8 * ROW, [2 * hz("C-2")]),
               (14 * ROW, 16 * ROW, [hz("C-2")])]
    s.silent = [(10 * ROW, 14 * ROW), (17 * ROW, 21 * ROW)]
    s.onsets = 3
    return s


def song_form15():
    """The 15-sample form: no signature, the tempo byte 100 (a tick of
    (240 - 100) * 122 / 709379 s), a sample that plays its loop alone (its
    start in bytes: 2048, the half an octave up) and one without a loop."""
    m = modgen.Module(samples=15)
    halves = m.sample(modgen.sine(32) * 64 + modgen.sine(16) * 128, loop=(2048, 2048))
    plain = m.sample(modgen.square(32) * 200)
    m.restart = 100
    p = m.pattern()
    note(p, 0, 0, "C-2", halves, 3)
    note(p, 4, 1, "E-2", plain, 3)
    note(p, 8, 2, "G-2", halves, 3)
    p[12][3] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    row = 6 * 140 * 122 / 709379.0
    s = Song("FORM15", m, 12 * row)
    s.notes = [(0, 3 * row, [2 * hz("C-2")]), (4 * row, 7 * row, [hz("E-2")]),
               (8 * row, 11 * row, [2 * hz("G-2")])]
    s.onsets = 3
    return s


def song_memory():
    """Five samples of 131070 bytes (the largest a module holds): the first
    ones fit in memory, the last does not and stays silent; a note started
    at offset 65280 (9FF) plays on across the sample's first 64 KB."""
    m = modgen.Module()
    data = modgen.sine(32) * (131070 // 32) + bytes(131070 % 32)
    smp = [m.sample(data) for _ in range(5)]
    p = m.pattern()
    note(p, 0, 0, "C-2", smp[0], 3)
    note(p, 4, 0, "C-2", smp[4], 3)
    note(p, 8, 0, "C-2", smp[1], 8, 9, 0xFF)
    p[17][0] = cell(None, 0, 0xD, 0)
    m.orders = [p]
    s = Song("MEMORY", m, 18 * ROW)
    s.notes = [(0, 3 * ROW, [hz("C-2")])] + [((8 + 2 * k) * ROW, (10 + 2 * k) * ROW, [hz("C-2")])
                                            for k in range(4)]
    s.silent = [(4 * ROW, 7 * ROW)]
    s.compare = False
    return s


# ---------------------------------------------------------------------------
# comparing

# The worst of each measure so far, against libopenmpt (or the reference
# given): onsets (s), pitch (relative), envelopes, pitch tracks (relative).
worst = dict(onset=0.0, pitch=0.0, level=0.0, track=0.0)


def note_worst(what, value):
    worst[what] = max(worst[what], value)


def rel(a, b):
    return abs(a - b) / b


def frames(seconds):
    return int(seconds * 70) + 18


def near(a, b, tol):
    return abs(a - b) <= tol * b


def compare_song(song, rec, rate, seg, ref, against="libopenmpt"):
    """The recording's segment against the module's notes and, where the
    song has them, libopenmpt's rendering `ref` = (samples, rate), or
    another recording of the song that begins as a rendering does
    (`against` names it)."""
    y = rec[int(max(0, seg[0] - 0.1) * rate):int((seg[1] + 0.1) * rate)]
    label = song.name
    ons = [t for t in sound.onsets(y, rate)]
    if not check(ons, "%s: the recording has a note" % label):
        return
    t0 = ons[0]
    # the music lasts as long as the intro: its frames and the fade-out
    check(abs((seg[1] - seg[0]) - song.frames / 70.0) < 0.15,
          "%s: sounds for %.2f s, the intro ran %.2f s" % (label, seg[1] - seg[0], song.frames / 70.0))
    ours = [t - t0 for t in ons if t - t0 < song.seconds - 0.02]
    for a, b, hzs in song.notes:
        got = sound.partials(y, rate, t0 + a + 0.04, t0 + b - 0.04, len(hzs))
        check(len(got) == len(hzs) and all(near(g, h, PITCH_TOL) for g, h in zip(got, hzs)),
              "%s: %.2f-%.2f s plays %s Hz (recorded %s)" % (label, a, b, fmt(hzs), fmt(got)))
    for a, b in song.silent:
        lv = sound.level(y, rate, t0 + a + 0.03, t0 + b - 0.03)
        check(lv < SILENCE, "%s: %.2f-%.2f s silent (level %.4f)" % (label, a, b, lv))
    if not song.compare:
        return
    x, xr = ref
    theirs = [t for t in sound.onsets(x, xr) if t < song.seconds - 0.02]
    check(len(theirs) == song.onsets, "%s: %s renders %d onsets (%d expected)"
          % (label, against, len(theirs), song.onsets))
    if check(len(ours) == len(theirs), "%s: %d onsets recorded, %s %d: %s / %s"
             % (label, len(ours), against, len(theirs), fmt(ours), fmt(theirs))):
        off = max(abs(a - (b - theirs[0])) for a, b in zip(ours, theirs))
        note_worst("onset", off)
        check(off <= ONSET_TOL, "%s: onsets within %.0f ms of %s's (worst %.1f ms): %s / %s"
              % (label, ONSET_TOL * 1000, against, off * 1000, fmt(ours), fmt(theirs)))
    x0 = theirs[0] if theirs else 0.0
    for a, b, hzs in song.notes:
        want = sound.partials(x, xr, x0 + a + 0.04, x0 + b - 0.04, len(hzs))
        got = sound.partials(y, rate, t0 + a + 0.04, t0 + b - 0.04, len(hzs))
        if len(got) == len(want):
            note_worst("pitch", max(rel(g, w) for g, w in zip(got, want)))
        check(len(got) == len(want) and all(near(g, w, PITCH_TOL) for g, w in zip(got, want)),
              "%s: %.2f-%.2f s: %s Hz recorded, %s %s" % (label, a, b, fmt(got), against, fmt(want)))
    for a, b in song.levels:
        steps = [a + (b - a) * k / 10 for k in range(1, 9)]
        mine = [sound.level(y, rate, t0 + t, t0 + t + 0.04) for t in steps]
        ref_ = [sound.level(x, xr, x0 + t, x0 + t + 0.04) for t in steps]
        m0 = sound.level(y, rate, t0 + a + 0.005, t0 + a + 0.045)
        r0 = sound.level(x, xr, x0 + a + 0.005, x0 + a + 0.045)
        diff = max(abs(p / m0 - q / r0) for p, q in zip(mine, ref_))
        note_worst("level", diff)
        check(diff <= LEVEL_TOL, "%s: envelope %.2f-%.2f s as %s's (worst %.3f): %s / %s"
              % (label, a, b, against, diff, fmt([p / m0 for p in mine]), fmt([q / r0 for q in ref_])))
    for a, b in song.swings:
        steps = [a + 0.02 * k for k in range(int((b - a) / 0.02) - 1)]
        mine = [sound.level(y, rate, t0 + t, t0 + t + 0.02) for t in steps]
        ref_ = [sound.level(x, xr, x0 + t, x0 + t + 0.02) for t in steps]
        p, q = min(mine) / max(mine), min(ref_) / max(ref_)
        note_worst("level", abs(p - q))
        check(abs(p - q) <= LEVEL_TOL, "%s: %.2f-%.2f s swings down to %.3f of its loudest, "
              "%s %.3f" % (label, a, b, p, against, q))
    for a, b in song.tracks:
        steps = [a + 0.03 + 0.04 * k for k in range(int((b - a - 0.06) / 0.04))]
        mine = [sound.pitch(y, rate, t0 + t, t0 + t + 0.04) for t in steps]
        ref_ = [sound.pitch(x, xr, x0 + t, x0 + t + 0.04) for t in steps]
        bad = [(t, p, q) for t, p, q in zip(steps, mine, ref_) if not near(p, q, TRACK_TOL)]
        note_worst("track", max((rel(p, q) for p, q in zip(mine, ref_)), default=0.0))
        check(not bad, "%s: pitch %.2f-%.2f s as %s's (%d of %d windows off, first %s)"
              % (label, a, b, against, len(bad), len(steps), fmt(bad[0]) if bad else ""))


def fmt(v):
    return "[" + ", ".join("%.3f" % x if isinstance(x, float) else str(x) for x in v) + "]"


def play(work, songs, sb="sb16", irq=7):
    """The songs one after another in one recorded run, each as an
    intro ended by /K after its length and a second of silence."""
    for k, song in enumerate(songs):
        name = "M%d" % k
        work.put(name + ".MOD", song.module.bytes())
        misc = with_music(test_player.scroller_misc(), name)
        work.put(name + ".EXE", test_player.scene(work.stub, misc=misc))
        song.frames = frames(song.seconds)
        work.trun(name + ".BIN", name + ".EXE", "/K:%d" % song.frames, option="-W")
    total = sum(s.seconds for s in songs) + 2 * len(songs) + 30
    work.go(limit=int(total), sb=sb, irq=irq, record="REC.WAV")
    path = os.path.join(work.dir, "REC.WAV")
    if not check(os.path.exists(path), "the recording written"):
        return
    rec, rate = sound.read(path)
    segs = sound.segments(rec, rate)
    if not check(len(segs) == len(songs), "%d stretches of sound recorded for %d songs: %s"
                 % (len(segs), len(songs), fmt([round(a, 2) for s in segs for a in s]))):
        return
    for k, (song, seg) in enumerate(zip(songs, segs)):
        s = screen(work, "M%d.BIN" % k)
        if s:
            check(s["code"] == 0 and s["mode"] == 3, "%s: the intro ended in text mode" % song.name)
        ref = None
        if song.compare:
            mod = os.path.join(work.dir, "M%d.MOD" % k)
            ref = sound.render(mod, rate)
        compare_song(song, rec, rate, seg, ref)
    print_worst("libopenmpt")


def print_worst(against):
    print("worst against %s: onsets %.1f ms, pitch %.3f %%, envelopes %.3f, pitch tracks %.3f %%"
          % (against, worst["onset"] * 1000, worst["pitch"] * 100, worst["level"],
             worst["track"] * 100))


# ---------------------------------------------------------------------------
# cases

def case_music(args):
    skip_if_missing()
    work = test_player.Work(args)
    play(work, [song_notes(), song_slides(), song_order(), song_effects(), song_channels(8),
                song_channels(6),
                song_signature(b"M!K!"), song_signature(b"FLT4"), song_signature(b"4CHN"),
                song_form15(), song_octaves(4), song_octaves(8), song_slide_limit(),
                song_swap(), song_memory()])


def case_cards(args):
    """The DSP 1.05 (single-cycle transfers restarted by the interrupt) on
    IRQ 5, and an SB Pro 2 (DSP 3.02) on IRQ 10, behind the second PIC."""
    skip_if_missing()
    for sb, irq in (("sb1", 5), ("sbpro2", 10)):
        work = test_player.Work(args)
        play(work, [song_order()], sb=sb, irq=irq)


def case_ends(args):
    """While the music plays: the end by a key (/K), by a Ctrl-C, by a
    Ctrl-Break, by a read error (exit code 6); then a damaged intro and a
    damaged module.  After each the PIC masks and the interrupt vectors are
    as before, and the recording has a second of silence.  With "Palette"
    fade-outs the music fades with them."""
    skip_if_missing(need_openmpt=False)
    work = test_player.Work(args)
    s = song_notes()
    work.put("SONG.MOD", s.module.bytes())
    misc = with_music(test_player.scroller_misc(), "SONG")
    work.put("ONE.EXE", test_player.scene(work.stub, misc=misc))
    # the next picture is read ahead once the first one's fade-in ("Palette",
    # 128 frames) is over: that read fails
    two = bytearray(misc)
    two[intro.M_FADEIN] = 1
    two[intro.M_FADEININFO:intro.M_FADEININFO + 2] = bytes([1, 1])
    work.put("TWO.EXE", test_player.scene(work.stub, pictures=(0, 3), misc=two, ansi_size=0))
    steady = modgen.Module()
    s1, _ = two_samples(steady)
    steady.pattern()[0][0] = cell("C-2", s1)
    steady.orders = [0]
    work.put("STEADY.MOD", steady.bytes())
    fade = with_music(test_player.scroller_misc(), "STEADY")
    fade[intro.M_FADEOUT] = fade[intro.M_TFADEOUT] = 1          # both "Palette", 64 frames
    fade[intro.M_FADEOUTINFO:intro.M_FADEOUTINFO + 3] = bytes([0, 1, ord("D")])
    work.put("FADE.EXE", test_player.scene(work.stub, misc=fade))
    bad = bytearray(test_player.scene(work.stub, misc=misc))
    font_at = struct.unpack("<64I", bytes(bad[-256:]))[intro.T_FONT]
    bad[font_at + 1] = 201
    work.put("BADFONT.EXE", bytes(bad))
    work.put("CUT.MOD", s.module.bytes()[:-1])
    work.put("CUT.EXE", test_player.scene(work.stub, misc=with_music(test_player.scroller_misc(), "CUT")))
    runs = [
        # name, TRUN option, program, arguments, exit code, seconds of sound
        ("KEY", "-W", "ONE.EXE", "/K:70", 0, 1.0),
        ("FADE", "-W", "FADE.EXE", "/K:70", 0, (70 + 64) / 70.0),
        ("CTRLC", "-CW", "ONE.EXE", "", 0, 0.0),
        ("BREAK", "-BW", "ONE.EXE", "/T:60", 0, 60 / 70.0),
        ("READ", "-EW", "TWO.EXE", "/K:400", 6, 129 / 70.0),
        ("BADFONT", "-W", "BADFONT.EXE", "", 3, None),
        ("CUTMOD", "-W", "CUT.EXE", "/K:40", 0, None),
    ]
    for name, opt, exe, tail, _, _ in runs:
        work.trun(name + ".BIN", exe, tail, option=opt)
    work.go(limit=120, sb="sb16", record="REC.WAV")  # seven runs in one DOSBox: room under load
    for name, _, _, _, code, _ in runs:
        r = screen(work, name + ".BIN")
        if not r:
            continue
        check(r["code"] == code and r["mode"] == 3, "%s: exit code %d in text mode (got %d, mode %d)"
              % (name, code, r["code"], r["mode"]))
        check(r["masks_after"] == r["masks_before"], "%s: PIC masks as before: %s, after %s"
              % (name, r["masks_before"], r["masks_after"]))
        check(r["vectors_changed"] == 0, "%s: interrupt vectors as before (%d changed)"
              % (name, r["vectors_changed"]))
    path = os.path.join(work.dir, "REC.WAV")
    if not check(os.path.exists(path), "the recording written"):
        return
    rec, rate = sound.read(path)
    # the music of KEY, BREAK and READ (CTRLC's few frames, if any, are
    # shorter); between all of them and after the last, TRUN's silent second
    segs = sound.segments(rec, rate, gap=0.5)
    music = [g for g in segs if g[1] - g[0] > 0.3]
    want = [(n, t) for n, _, _, _, _, t in runs if t]
    if check(len(music) == len(want), "%d stretches of music recorded, %d expected: %s"
             % (len(music), len(want), fmt([round(a, 2) for s in segs for a in s]))):
        for (name, t), seg in zip(want, music):
            check(abs(seg[1] - seg[0] - t) < 0.15, "%s: music for %.2f s (%.2f s expected)"
                  % (name, seg[1] - seg[0], t))
        # the fade-outs' 64 frames before the end, heard LEAD samples later
        a, b = music[1]
        lat, span = 768 / 11111.0, 64 / 70.0
        full = sound.level(rec, rate, a + 0.1, b - span - 0.1)
        for f in (0.2, 0.4, 0.6, 0.8):
            t = b - span + lat + f * span
            lv = sound.level(rec, rate, t - 0.01, t + 0.01) / full
            check(abs(lv - (1 - f)) < 0.1, "FADE: at %.0f %% of the fade-out the music at %.2f of "
                  "its level (%.2f expected)" % (100 * f, lv, 1 - f))
    end = len(rec) / rate
    for k, (a, b) in enumerate(segs):
        c = segs[k + 1][0] if k + 1 < len(segs) else end
        peak = abs(rec[int((b + 0.02) * rate):int((c - 0.02) * rate)]).max(initial=0.0)
        check(c - b >= 0.9 and peak < SILENCE, "after %.2f s: a silent second (%.2f s, peak %.4f)"
              % (b, c - b, peak))
    check(segs and end - segs[-1][1] > 3, "the damaged intro and module: no music (%.2f s silent)"
          % (end - segs[-1][1] if segs else 0))


def case_silent(args):
    """Every way without music: the intro runs as it does without, each to
    its frame dump, against the documented rules, and nothing sounds."""
    skip_if_missing(need_openmpt=False)
    work = test_player.Work(args)
    good = song_notes().module.bytes()
    form15 = song_form15().module.bytes()
    npat_end = 1084 + 1024                    # one pattern of four channels

    def patched(pos, value, data=good):
        d = bytearray(data)
        d[pos:pos + len(value)] = value
        return bytes(d)

    mods = [
        # name, module file (None: none there), lines before the intro
        ("NOBLAST", good, ["SET BLASTER="]),
        ("NOADDR", good, ["SET BLASTER=I7 D1 T6"]),
        ("BADDMA", good, ["SET BLASTER=A220 I7 D5 T6"]),
        ("NOIRQ", good, ["SET BLASTER=A220 D1 T6"]),
        ("NOFILE", None, []),
        ("EMPTY", b"", []),
        ("SHORT", good[:1083], []),
        ("SIGN", patched(1080, b"M&K!"), []),
        ("LEN0", patched(950, b"\0"), []),
        ("LEN129", patched(950, b"\x81"), []),
        ("ORDER", patched(952 + 127, b"\x80"), []),
        ("PATEND", good[:npat_end - 1], []),
        ("PATMORE", patched(952 + 5, b"\x01"), []),      # a second pattern the file lacks
        ("SMPEND", good[:-1], []),
        ("SMPLEN", patched(42, struct.pack(">H", 17)), []),  # sample 1 longer than the file
        # 15-sample forms the player does not take (as `qz check` says)
        ("FINE15", patched(20 + 24, b"\x01", form15), []),
        ("VOL15", patched(20 + 25, b"\x41", form15), []),
        ("TEMPO15", patched(471, b"\xf0", form15), []),
        ("ORDER15", patched(472 + 127, b"\x40", form15), []),
    ]
    frames = 30
    blaster = "SET BLASTER=A220 I7 D1 H5 T6"
    for name, data, pre in mods:
        misc = with_music(test_player.scroller_misc(), name)
        exe = test_player.scene(work.stub, misc=misc)
        work.put(name + ".EXE", exe)
        if data is not None:
            work.put(name + ".MOD", data)
        work.lines += pre
        work.dump(name + ".EXE", frames, name[:8] + ".DMP")
        work.lines.append(blaster)
    # a name with a path separator: the file in the directory above is not taken
    sub = os.path.join(work.dir, "SUB")
    os.makedirs(sub)
    work.put("UP.MOD", good)
    misc = with_music(test_player.scroller_misc(), "..\\UP")
    work.put(os.path.join("SUB", "UP.EXE"), test_player.scene(work.stub, misc=misc))
    work.lines += ["CD SUB", "UP.EXE /T:%d" % frames, "CD .."]
    work.go(sb="sb16", record="REC.WAV")
    for name, _, _ in mods:
        data = work.get(name + ".EXE")
        test_player.compare_dump(work, name[:8] + ".DMP", data, frames, name)
    up = work.get(os.path.join("SUB", "QZDUMP.BIN"))
    check(up is not None, "UP: a name with a path separator: the intro runs to its dump")
    path = os.path.join(work.dir, "REC.WAV")
    if check(os.path.exists(path), "the recording written"):
        rec, _ = sound.read(path)
        peak = abs(rec).max(initial=0.0)
        check(peak < SILENCE, "no music in any of them (peak %.4f)" % peak)
    # a BLASTER variable, but no card answers at its port
    work.lines.append(blaster)
    work.dump("NOFILE.EXE", frames, "NOCARD.DMP")
    work.put("NOFILE.MOD", good)
    work.go(sb="none")
    test_player.compare_dump(work, "NOCARD.DMP", work.get("NOFILE.EXE"), frames, "no card")


def case_damaged(args):
    """Modules damaged at random (a fixed seed): bytes of the header and the
    first pattern changed in both forms, sample lengths and loops made wild.
    Whatever the player makes of each, the intro runs to its frame dump as
    the rules give it, ends in text mode with code 0 and gives the card
    back."""
    skip_if_missing(need_openmpt=False)
    import random
    rnd = random.Random(24)
    work = test_player.Work(args)
    forms = [song_notes().module.bytes(), song_form15().module.bytes(), song_channels(8).module.bytes()]
    frames = 30
    names = []
    for k in range(24):
        d = bytearray(forms[k % 3])
        head = 600 if k % 3 == 1 else 1084
        for _ in range(1 + k % 8):
            if k % 4 == 3:          # a sample's length, loop start or loop length
                n = rnd.randrange(31 if head == 1084 else 15)
                at = 20 + 30 * n + rnd.choice((22, 26, 28))
                d[at:at + 2] = struct.pack(">H", rnd.randrange(65536))
            else:
                d[rnd.randrange(min(len(d), head + 1024))] = rnd.randrange(256)
        name = "D%d" % k
        work.put(name + ".MOD", bytes(d))
        misc = with_music(test_player.scroller_misc(), name)
        work.put(name + ".EXE", test_player.scene(work.stub, misc=misc))
        work.trun(name + ".BIN", name + ".EXE", "/T:%d" % frames)
        work.lines.append("REN QZDUMP.BIN %s.DMP" % name)
        names.append(name)
    work.go(sb="sb16")
    for name in names:
        test_player.compare_dump(work, name + ".DMP", work.get(name + ".EXE"), frames, name)
        r = screen(work, name + ".BIN")
        if r:
            check(r["code"] == 0 and r["mode"] == 3 and r["masks_after"] == r["masks_before"]
                  and r["vectors_changed"] == 0,
                  "%s: ended with code 0 in text mode, the card given back (code %d, mode %d)"
                  % (name, r["code"], r["mode"]))


CASES = {"music": case_music, "cards": case_cards, "ends": case_ends, "silent": case_silent,
         "damaged": case_damaged}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", required=True)
    ap.add_argument("--trun", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--engine", choices=("machine", "dosbox"), default="dosbox")
    ap.add_argument("--machine", help="the machine's test tool qzmachine")
    ap.add_argument("case", choices=sorted(CASES))
    args = ap.parse_args()
    test_player.use_engine(args)
    CASES[args.case](args)
    return test_player.outcome(args.case)


if __name__ == "__main__":
    sys.exit(main())
