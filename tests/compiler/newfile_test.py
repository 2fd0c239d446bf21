#!/usr/bin/env python3
"""New files of qz compile on every way out, and on the disk.

Usage: newfile_test.py QZ DEMODIR STUB CASE
Cases:
  signals  a long compile (a sparse ANSI screen of 2 GiB) killed by each signal
           that ends a program, and one that passes the file size limit: the
           folder is as it was, the earlier intro byte for byte
  fsync    under strace: the new file is synced before the rename, the
           directory after it
Exit status 0 on success, 1 on failure, 77 when a tool is missing.
"""
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def workspace(demo, stub):
    """The demo in a fresh folder with a player stub and an earlier DEMO.EXE."""
    d = tempfile.mkdtemp(prefix="qz-newfile-")
    for name in os.listdir(demo):
        shutil.copy(os.path.join(demo, name), d)
    if os.path.isfile(stub):
        shutil.copy(stub, os.path.join(d, "QZ.EXE"))
    else:  # a DOS program of 2048 bytes: an MZ header of two paragraphs, then noise
        with open(os.path.join(d, "QZ.EXE"), "wb") as f:
            f.write(b"MZ\0\0\4\0\0\0\2\0" + os.urandom(2038))
    with open(os.path.join(d, "DEMO.EXE"), "wb") as f:
        f.write(b"an earlier intro")
    return d


def snapshot(d):
    """Every file of the folder with the hash of its bytes."""
    out = {}
    for name in sorted(os.listdir(d)):
        h = hashlib.sha256()
        with open(os.path.join(d, name), "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        out[name] = h.hexdigest()
    return out


def temps(d):
    return [n for n in os.listdir(d) if n.startswith(".qznew-")]


def sanitized(qz):
    with open(qz, "rb") as f:
        return b"__asan_init" in f.read()


def long_compile(qz, d, limit=None):
    """qz compile DEMO with a 2 GiB sparse ANSI screen, started; its process."""
    os.truncate(os.path.join(d, "DEMO.BIN"), 2 << 30)

    def setlimit():
        if limit:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    return subprocess.Popen([qz, "compile", "DEMO"], cwd=d, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, preexec_fn=setlimit)


def wait_for_temp(d, p, size=1 << 20, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        for t in temps(d):
            try:
                if os.path.getsize(os.path.join(d, t)) >= size:
                    return
            except OSError:
                pass
        if p.poll() is not None:
            raise Failure("the compile ended (status %d) before it was killed: %s" %
                          (p.returncode, p.stderr.read().decode(errors="replace")))
        time.sleep(0.001)
    raise Failure("no temporary file of %d bytes appeared" % size)


def signame(sig):
    """SIGTERM, ..., SIGRTMIN+3 (the realtime ones have no names of their own)."""
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


def case_signals(qz, demo, stub):
    sigs = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE, signal.SIGXFSZ,
            signal.SIGXCPU, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGABRT, signal.SIGSEGV,
            signal.SIGBUS, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT]
    # The realtime ones are a range: its two ends (each compile costs a second or two).
    sigs += [signal.SIGRTMIN, signal.SIGRTMAX]
    for sig in sigs:
        d = workspace(demo, stub)
        try:
            before = snapshot(d)
            before.pop("DEMO.BIN")
            p = long_compile(qz, d)
            wait_for_temp(d, p)
            p.send_signal(sig)
            p.wait(timeout=30)
            if sanitized(qz) and sig in (signal.SIGABRT, signal.SIGSEGV, signal.SIGBUS):
                check(p.returncode != 0, "%s: exit status %d" % (signame(sig), p.returncode))  # the sanitizer's report
            else:
                check(p.returncode == -sig, "%s: exit status %d, want death by the signal" % (signame(sig), p.returncode))
            os.remove(os.path.join(d, "DEMO.BIN"))
            after = snapshot(d)
            check(after == before, "%s: the folder changed: %s, was %s" % (signame(sig), sorted(after), sorted(before)))
        finally:
            shutil.rmtree(d, ignore_errors=True)

    # The file size limit reached for real: the write raises SIGXFSZ.
    d = workspace(demo, stub)
    try:
        before = snapshot(d)
        before.pop("DEMO.BIN")
        p = long_compile(qz, d, limit=8 << 20)
        p.wait(timeout=60)
        check(p.returncode == -signal.SIGXFSZ, "file size limit: exit status %d" % p.returncode)
        os.remove(os.path.join(d, "DEMO.BIN"))
        check(snapshot(d) == before, "file size limit: the folder changed: %s" % sorted(os.listdir(d)))
    finally:
        shutil.rmtree(d, ignore_errors=True)


def case_fsync(qz, demo, stub):
    if not shutil.which("strace"):
        print("SKIP: strace is not installed (Debian package strace)")
        raise SystemExit(SKIP)
    d = workspace(demo, stub)
    try:
        log = os.path.join(d, "..", os.path.basename(d) + ".strace")
        # The leak checker of a sanitized build can't run under ptrace.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        r = subprocess.run(["strace", "-f", "-y", "-o", log, "-e",
                            "trace=fsync,fdatasync,rename,renameat,renameat2", qz, "compile", "DEMO"],
                           cwd=d, capture_output=True, text=True, env=env)
        if r.returncode != 0 and r.stderr.startswith("strace:"):
            print("SKIP: strace can't trace here: " + r.stderr.strip())
            raise SystemExit(SKIP)
        check(r.returncode == 0, "compile under strace: %s" % r.stderr)
        with open(log) as f:
            calls = [line.split(None, 1)[1].strip() for line in f if "(" in line and "resumed" not in line]
        os.remove(log)
        renames = [i for i, c in enumerate(calls) if c.startswith("rename") and '"DEMO.EXE"' in c]
        check(len(renames) == 1, "one rename to DEMO.EXE: %s" % calls)
        at = renames[0]
        temp = calls[at].split('"')[1]
        check(temp.startswith(".qznew-") and calls[at].endswith("= 0"), "the rename: %s" % calls[at])
        synced = [c for c in calls[:at] if c.startswith(("fsync(", "fdatasync(")) and temp + ">" in c]
        check(synced and synced[-1].endswith("= 0"), "the new file synced before the rename: %s" % calls)
        real = os.path.realpath(d)
        dirsync = [c for c in calls[at + 1:] if c.startswith("fsync(") and c.split("<", 1)[1].startswith(real + ">")]
        check(dirsync, "the directory synced after the rename: %s" % calls)
    finally:
        shutil.rmtree(d, ignore_errors=True)


CASES = {"signals": case_signals, "fsync": case_fsync}


def main():
    if len(sys.argv) != 5 or sys.argv[4] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    qz, demo, stub, case = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    try:
        CASES[case](qz, demo, stub)
    except Failure as e:
        print("FAIL %s: %s" % (case, e))
        return 1
    print("ok %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
