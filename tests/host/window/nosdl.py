#!/usr/bin/env python3
"""qz without the SDL2 library: the window frontend loads it only when a
window opens, so everything else runs where it is not installed.

  nosdl.py QZ DEMODIR deps   the program does not depend on libSDL2 at load time
  nosdl.py QZ DEMODIR hidden with the library hidden (a private mount namespace
                             whose library folder has it whited out): --version,
                             the batch compile, --window's message, and the
                             coordinate editor's graphics command in a terminal
                             (tmux), which says graphics mode is not available

Exit status 0 on success, 1 on failure, 77 (skipped) where a mount namespace
can't be made (not root, no unshare, no overlay file system) or tmux is missing.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SONAME = "libSDL2-2.0.so.0"
qz, demodir, mode = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def skip(msg):
    print("SKIP: " + msg)
    sys.exit(SKIP)


if mode == "deps":
    r = subprocess.run([qz], env=dict(os.environ, LD_TRACE_LOADED_OBJECTS="1"), capture_output=True, text=True)
    if r.returncode != 0:
        fail("the dynamic loader could not list qz's libraries: " + r.stderr)
    if "libSDL2" in r.stdout:
        fail("qz loads SDL2 at start:\n" + r.stdout)
    print("OK: qz loads %d libraries at start, SDL2 not among them" % len(r.stdout.strip().splitlines()))
    sys.exit(0)

# Where the library is: the folder of the file the loader maps for it.
ctypes.CDLL(SONAME)
with open("/proc/self/maps") as f:
    paths = [line.split()[-1] for line in f if SONAME.split(".so")[0] in line and "/" in line]
if not paths:
    fail("can't tell where %s is" % SONAME)
libdir = os.path.dirname(os.path.realpath(paths[0]))
if not shutil.which("unshare"):
    skip("unshare is not installed (Debian package util-linux)")
if os.geteuid() != 0:
    skip("a mount namespace needs root")

work = tempfile.mkdtemp(prefix="qz-nosdl-")
hide = os.path.join(work, "hide")
os.mkdir(hide)
try:
    for name in os.listdir(libdir):
        if name.startswith(SONAME.split(".so")[0] + ".so"):
            os.mknod(os.path.join(hide, name), 0o600 | 0o020000, os.makedev(0, 0))  # a whiteout
except OSError as e:
    skip("can't make whiteouts: %s" % e)

# sh -c SCRIPT sh HIDE LIBDIR COMMAND...: COMMAND in a namespace of its own
# where LIBDIR lacks the library.
NS = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
      'mount -t overlay overlay -o "lowerdir=$1:$2" "$2" || exit 77; shift 2; exec "$@"', "sh", hide, libdir]


def run(*args, env=None, cwd=None):
    return subprocess.run(NS + list(args), env=env, cwd=cwd, capture_output=True, text=True, timeout=60)


def cleanup():
    shutil.rmtree(work, ignore_errors=True)


try:
    probe = run("sh", "-c", 'ls "$0"', libdir)
    if probe.returncode != 0:
        skip("no private mount namespace with an overlay here: " + probe.stderr.strip())
    if SONAME in probe.stdout:
        fail("the library is still there in the namespace")

    r = run(qz, "--version")
    if r.returncode != 0 or not r.stdout.startswith("qz "):
        fail("qz --version without SDL2: status %d, %s" % (r.returncode, (r.stdout + r.stderr).strip()))

    proj = os.path.join(work, "proj")
    shutil.copytree(demodir, proj)
    with open(os.path.join(proj, "QZ.EXE"), "wb") as f:
        # A player stub: an MZ header of two paragraphs whose image is the file.
        f.write(b"MZ" + (4096 % 512).to_bytes(2, "little") + (4096 // 512).to_bytes(2, "little") +
                bytes([0, 0, 2, 0]) + bytes(range(10, 256)) + bytes(range(256)) * 15)
    r = run(qz, "compile", "DEMO", cwd=proj)
    if r.returncode != 0 or os.path.getsize(os.path.join(proj, "DEMO.EXE")) <= 4096:
        fail("qz compile without SDL2: status %d, %s" % (r.returncode, (r.stdout + r.stderr).strip()))

    # A display is named, so the window is tried and the library is what's missing.
    env = dict(os.environ, DISPLAY=":97")
    env.pop("SDL_VIDEODRIVER", None)
    r = run(qz, "--window", env=env, cwd=proj)
    want = "qz: can't open a window: SDL2 library not found (install libsdl2-2.0-0)"
    if r.returncode != 1 or r.stderr.strip() != want:
        fail("qz --window without SDL2: status %d, %r (want %r)" % (r.returncode, r.stderr.strip(), want))

    # The coordinate editor in a terminal: its graphics command says so and
    # the program goes on.
    if not shutil.which("tmux"):
        skip("tmux is not installed (Debian package tmux)")
    sock = os.path.join(work, "tmux.sock")
    tmux = ["tmux", "-S", sock, "-f", "/dev/null"]
    rcfile = os.path.join(work, "rc")
    command = " ".join("'%s'" % a for a in NS + [qz]) + " ; echo $? > '%s'; sleep 30" % rcfile
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-s", "t", "-c", proj,
                           "env", "DISPLAY=:97", "TERM=xterm-256color", "sh", "-c", command], check=True)
    subprocess.run(tmux + ["set", "-g", "escape-time", "0"], check=True)

    def rows():
        return subprocess.run(tmux + ["capture-pane", "-p", "-t", "t"], capture_output=True,
                              text=True).stdout.split("\n")

    def wait(what, pred, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            if pred(rows()):
                return
            if os.path.exists(rcfile):
                fail("qz ended while waiting for %s:\n%s" % (what, "\n".join(rows())))
            time.sleep(0.05)
        fail("timed out waiting for %s:\n%s" % (what, "\n".join(rows())))

    def keys(*k, literal=False):
        subprocess.run(tmux + ["send-keys", "-t", "t"] + (["-l"] if literal else []) + list(k), check=True)

    try:
        wait("the main menu", lambda r: any("[A] Make Loader" in row for row in r))
        keys("1", literal=True)
        wait("the font prompt", lambda r: r[0].startswith("Font PCX X : ["))
        keys("font", literal=True)
        keys("Enter")
        wait("the coordinate table", lambda r: "32   48   64" in r[2])
        keys("a", literal=True)
        wait("the message", lambda r: r[0].startswith("Graphics mode is not available."))
        keys("x", literal=True)
        wait("the table again", lambda r: not r[0].startswith("Graphics") and "32   48   64" in r[2])
        keys("Escape")
        wait("the menu again", lambda r: any("[A] Make Loader" in row for row in r))
        keys("Escape")
        end = time.time() + 15
        while not os.path.exists(rcfile) and time.time() < end:
            time.sleep(0.05)
        time.sleep(0.1)
        if not os.path.exists(rcfile):
            fail("qz did not end after Esc, Esc:\n" + "\n".join(rows()))
        with open(rcfile) as f:
            rc = f.read().strip()
        if rc != "0":
            fail("qz in the terminal ended with status %s" % rc)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
finally:
    cleanup()
print("OK: --version, compile, --window's message and the editor's graphics command without SDL2")
