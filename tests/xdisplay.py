"""A display of our own for the tests of real windows: Xvfb on a free display
number, xdotool on it, and the processes and scratch directory that a test
removes on every way out."""
import os
import shutil
import subprocess
import sys


class Session:
    def __init__(self, work):
        self.work = work
        self.procs = []
        self.env = None

    def cleanup(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def fail(self, msg):
        print("FAIL: " + msg)
        self.cleanup()
        sys.exit(1)

    def start_display(self, **extra):
        """Xvfb started; the environment of programs that use it (SDL's own
        video driver choice left to them), with the extra variables."""
        rfd, wfd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        os.close(wfd)
        num = b""
        while not num.endswith(b"\n"):
            b = os.read(rfd, 16)
            if not b:
                self.fail("Xvfb did not start")
            num += b
        os.close(rfd)
        self.env = dict(os.environ, DISPLAY=":" + num.decode().strip(), **extra)
        self.env.pop("SDL_VIDEODRIVER", None)
        return self.env

    def xdo(self, *args, timeout=15):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        if r.returncode != 0:
            self.fail(f"xdotool {' '.join(map(str, args))}: {r.stderr.strip()}")
        return r.stdout
