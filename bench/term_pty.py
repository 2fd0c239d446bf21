#!/usr/bin/env python3
"""qz on a pseudo-terminal of 80x25: time to the first painted menu, CPU of
the idle menu, bytes sent for a character typed into a field.

Usage: term_pty.py QZ [IDLE_SECONDS] [STARTS]
Prints the numbers; exit status 1 when a target is missed.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

MENU = "[A] Make Loader".encode()
PROMPT = b"Font PCX X"


class Qz:
    def __init__(self, qz, workdir):
        env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", QZ_ESCDELAY="25")
        self.t0 = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(workdir)
                os.execve(qz, [qz], env)
            finally:
                os._exit(127)
        self.out = b""

    def read_for(self, seconds):
        """Everything the program writes within the time given."""
        got = b""
        end = time.perf_counter() + seconds
        while True:
            left = end - time.perf_counter()
            if left <= 0:
                return got
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return got
                if not data:
                    return got
                got += data
                self.out += data

    def wait_for(self, needle, timeout=10.0):
        """Seconds from the start until needle appears in the output."""
        end = time.perf_counter() + timeout
        while needle not in self.out:
            if time.perf_counter() > end:
                raise RuntimeError("qz did not show %r" % needle)
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                self.out += os.read(self.fd, 65536)
        return time.perf_counter() - self.t0

    def quiet(self, seconds=0.3):
        """Read until nothing came for the time given."""
        while self.read_for(seconds):
            pass

    def send(self, data):
        os.write(self.fd, data)

    def cputicks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def end(self):
        self.send(b"\x1b")
        time.sleep(0.1)
        self.send(b"\x1b")
        deadline = time.time() + 5
        while time.time() < deadline:
            self.read_for(0.05)
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
        else:
            self.kill()
            return
        os.close(self.fd)

    def kill(self):
        """End it at once."""
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    qz = os.path.abspath(sys.argv[1])
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    starts = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    work = tempfile.mkdtemp(prefix="qz-bench-")
    ok = True
    try:
        # Start to first painted menu.
        times = []
        for _ in range(starts):
            q = Qz(qz, work)
            times.append(q.wait_for(MENU) * 1000)
            q.end()
        times.sort()
        median, worst = times[len(times) // 2], times[-1]
        print("start to painted menu: median %.1f ms, worst %.1f ms over %d starts (target < 50 ms)"
              % (median, worst, starts))
        ok &= median < 50

        # The idle menu.
        q = Qz(qz, work)
        q.wait_for(MENU)
        q.quiet()
        hz = os.sysconf("SC_CLK_TCK")
        before = q.cputicks()
        sent = len(q.read_for(idle))
        used = (q.cputicks() - before) / hz
        share = 100.0 * used / idle
        print("idle main menu: %.2f%% of a core over %.0f s (%.2f s CPU), %d bytes sent (target < 1%%)"
              % (share, idle, used, sent))
        ok &= share < 1.0

        # A character typed into the font prompt's field.
        q.send(b"1")
        q.wait_for(PROMPT)
        q.quiet()
        q.send(b"a")
        typed = q.read_for(0.3)
        print("one typed character in a field: %d bytes sent: %r" % (len(typed), typed))
        ok &= 0 < len(typed) <= 40
        q.send(b"\x1b")
        q.quiet()
        q.end()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
