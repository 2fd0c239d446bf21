"""Running the player tests' DOS batch lines on the built-in machine, without
a display: the same lines that dosbox.run takes, the same files left in the
drive's directory.

A program line (`EXE TAIL`) runs the program with its command tail through
qzmachine (tests/host/pc/x86), which runs one program on the machine; a
`TRUN.COM [+ | -LETTERS] OUT EXE TAIL [> NUL]` line runs EXE the same way
and writes TRUN's record of it to OUT; REN, DEL, CD and SET BLASTER= are done
here.  What the machine can't honestly stand in for raises Unsupported: the
other displays, the other Sound Blasters and interrupt lines, and TRUN's
part of DOS's break and critical error handling (options C, B, E), which
runs only in DOSBox.

A recording (`record`) is the line out of every program one after another
(44100 Hz, 16-bit mono), with TRUN's silent second after a program where
its option W asks for one, as DOSBox's wave capture of the same lines has it.
"""

import os
import subprocess
import wave

SKIP = 77
TICK = 65536 / 1193182.0        # a timer tick
BLASTER = "A220 I7 D1 H5 T6"    # what DOSBox sets for its Sound Blaster 16

tool = None                     # the path of qzmachine


class Unsupported(Exception):
    pass


def available():
    return tool is not None and os.path.exists(tool)


def _find(drive, cwd, name):
    """The host file of a DOS name in the directory (names match in any case)."""
    d = os.path.join(drive, cwd)
    for f in os.listdir(d):
        if f.upper() == name.upper():
            return os.path.join(d, f)
    return None


def _program(drive, cwd, exe, tail, blaster, sb, wavs, screen=None, keys=(), nul=False, quiet=0.0,
             limit=60):
    argv = [tool]
    if screen:
        argv += ["--screen", screen]
    for k in keys:
        argv += ["--key", "%04X" % k]
    if sb == "none":
        argv.append("--nocard")
    argv += ["--blaster", blaster or ""]
    if nul:
        argv.append("--nul")
    if wavs is not None:
        wav = os.path.join(drive, "_home", "run%d.wav" % len(wavs))
        wavs.append(wav)
        argv += ["--wav", wav, "--quiet", "%.6f" % quiet]
    argv += ["--limit", str(limit), exe.upper(), tail]
    r = subprocess.run(argv, cwd=os.path.join(drive, cwd), stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                       timeout=limit + 60)
    if r.stdout.strip():
        print(r.stdout.strip())
    return r.returncode


def _trun(words):
    """TRUN's words -> (output, program, tail, keys, wait, redirected)."""
    keys, wait = [], False
    if words[0] == "+":
        keys = [0x2D78, 0x1579]         # x, y
        words = words[1:]
    elif words[0].startswith("-"):
        for c in words[0][1:].upper():
            if c == "F":
                keys = [0x8500]         # F11
            elif c == "W":
                wait = True
            else:
                raise Unsupported("TRUN option %s: DOS's break and error handling runs in DOSBox" % c)
        words = words[1:]
    nul = False
    if words[-2:] and [w.upper() for w in words[-2:]] == [">", "NUL"]:
        nul, words = True, words[:-2]
    return words[0], words[1], " ".join(words[2:]), keys, wait, nul


def run(drive, commands, limit=60, machine="svga_s3", sb="none", irq=7, record=None, cycles=None):
    """Run the DOS commands (a list of lines) with `drive` as C:, as
    dosbox.run does; `cycles` has no meaning here (the machine runs at 10
    million instructions a second of virtual time).  Returns 0 when every
    program ended by itself, 124 when one reached the time limit, else the
    first failing program's status."""
    del cycles
    if machine != "svga_s3":
        raise Unsupported("the machine is a VGA PC, not %s" % machine)
    if sb not in ("none", "sb16") or (sb == "sb16" and irq != 7):
        raise Unsupported("the machine's Sound Blaster is a 16 on IRQ 7, not %s on IRQ %d" % (sb, irq))
    os.makedirs(os.path.join(drive, "_home"), exist_ok=True)
    blaster = BLASTER if sb == "sb16" else None
    cwd = ""
    wavs = [] if record else None
    status = 0
    for line in commands:
        words = line.split()
        if not words:
            continue
        verb = words[0].upper()
        if verb == "REN":
            old = _find(drive, cwd, words[1])
            if old:
                new = os.path.join(os.path.dirname(old), words[2].upper())
                if not os.path.exists(new):
                    os.rename(old, new)
        elif verb == "DEL":
            old = _find(drive, cwd, words[1])
            if old:
                os.remove(old)
        elif verb == "CD":
            cwd = "" if words[1] in ("\\", "/") else os.path.normpath(os.path.join(cwd, words[1]))
            cwd = "" if cwd == "." else cwd
            if cwd.startswith(".."):
                raise Unsupported("CD above drive C:")
        elif verb == "SET" and line.split(None, 1)[1].upper().startswith("BLASTER="):
            blaster = line.split("=", 1)[1] or None
        elif verb == "TRUN.COM":
            out, exe, tail, keys, wait, nul = _trun(words[1:])
            rc = _program(drive, cwd, exe, tail, blaster, sb, wavs,
                          screen=os.path.join(drive, cwd, out.upper()), keys=keys, nul=nul,
                          quiet=18 * TICK if wait else 0.0, limit=limit)
            status = status or rc
        elif "." in verb and verb.rsplit(".", 1)[1] in ("EXE", "COM"):
            rc = _program(drive, cwd, words[0], " ".join(words[1:]), blaster, sb, wavs, limit=limit)
            status = status or rc
        else:
            raise Unsupported("the batch line %r" % line)
    if record:
        _join(wavs, record)
    return status


def _join(wavs, path):
    """The programs' recordings one after another, behind a tenth of a
    second of silence, as one WAV file."""
    rate = 44100
    data = [b"\0\0" * (rate // 10)]
    for w in wavs:
        with wave.open(w) as f:
            rate = f.getframerate()
            data.append(f.readframes(f.getnframes()))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(data))


def skip_if_missing():
    if not available():
        print("SKIPPED: the machine's test tool qzmachine was not built")
        raise SystemExit(SKIP)

