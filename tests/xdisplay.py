"""A display of our own for the tests of real windows: Xvfb on a free display
number, xdotool on it, and the processes and scratch directory that a test
removes on every way out."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys


def close_window(display, wid):
    """What a window manager's close button does: WM_DELETE_WINDOW sent to
    the window (through libX11; xdotool has no such command)."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    if not d:
        return False
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(wid)
    ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    ok = x.XSendEvent(d, int(wid), 0, 0, ctypes.byref(ev)) != 0
    x.XFlush(d)
    x.XCloseDisplay(d)
    return ok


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
