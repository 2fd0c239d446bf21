"""Running DOS programs in DOSBox without a display.

Every run gets a quiet generated configuration, SDL's dummy video and audio
drivers, a private HOME, `-exit`, and a time limit through `timeout`.

A run may have a Sound Blaster (`sb`: sb1, sb2, sbpro1, sbpro2, sb16) and
record what DOSBox's mixer puts out (`record`: a WAV file).  The recording
is DOSBox's own wave capture, which takes the mixer's samples in emulated
time (with `nosound=true` the mixer still runs, it only plays nothing), so
it is the same on every machine however fast the emulation runs.  The
capture is started by its key (Ctrl-F6): the run then needs a window, in an
Xvfb display of its own, and the DOS commands wait until the capture file
exists (a file QZGO that this side writes then, looked for in a loop).
"""

import glob
import os
import shutil
import subprocess
import time

SKIP = 77

CONF = """\
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
[dosbox]
machine={machine}
memsize=16
captures={tmp}
[render]
frameskip=0
aspect=false
[cpu]
core=normal
cputype=386
cycles={cycles}
[mixer]
nosound=true
rate=22050
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype={sb}
sbbase=220
irq={irq}
dma=1
hdma=5
sbmixer=true
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=true
ems=true
umb=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
mount c "{drive}"
c:
{commands}
exit
"""


def available():
    return shutil.which("dosbox") is not None and shutil.which("timeout") is not None


def skip_if_missing():
    if not available():
        print("SKIPPED: dosbox not installed")
        raise SystemExit(SKIP)


def can_record():
    return available() and all(shutil.which(t) for t in ("Xvfb", "xdotool"))


def run(drive, commands, cycles="fixed 3000", limit=60, machine="svga_s3", sb="none", irq=7,
        record=None):
    """Run the DOS commands (a list of lines) with `drive` as C: on the
    emulated `machine` (svga_s3, vgaonly, ega, cga, hercules, ...), with the
    Sound Blaster `sb` (none, sb1, sb2, sbpro1, sbpro2, sb16) at 220h, IRQ
    `irq`, DMA 1; with `record` a WAV file, what the mixer puts out is
    recorded there (22050 Hz, 16-bit stereo).  Returns DOSBox's exit
    status; 124 means the time limit was hit."""
    home = os.path.join(drive, "_home")
    os.makedirs(home, exist_ok=True)
    conf = os.path.join(home, "dosbox.conf")
    if record:
        commands = [":qzwait", "rescan", "if not exist QZGO goto qzwait", "del QZGO"] + list(commands)
        for old in glob.glob(os.path.join(home, "*.wav")) + [os.path.join(drive, "QZGO")]:
            if os.path.exists(old):
                os.remove(old)
    with open(conf, "w") as f:
        f.write(CONF.format(tmp=home, cycles=cycles, drive=drive, machine=machine, sb=sb, irq=irq,
                            commands="\n".join(commands)))
    env = dict(os.environ)
    env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
    argv = ["timeout", "-k", "5", str(limit), "dosbox", "-conf", conf, "-exit"]
    with open(os.path.join(home, "dosbox.log"), "wb") as log:
        if not record:
            return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT).returncode
        return _recorded(argv, env, log, drive, home, record, limit)


def _recorded(argv, env, log, drive, home, record, limit):
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=(wfd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    num = b""
    while not num.endswith(b"\n"):
        b = os.read(rfd, 16)
        if not b:
            break
        num += b
    os.close(rfd)
    env = dict(env, DISPLAY=":" + num.decode().strip())
    del env["SDL_VIDEODRIVER"]
    box = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT)
    try:
        def xdo(*args):
            try:
                return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                                      timeout=20).stdout.split()
            except subprocess.TimeoutExpired:
                return []
        # DOSBox's window may be slow to come under load: look again until
        # the run's time is up or DOSBox has ended
        deadline = time.time() + limit
        win = []
        while not win and box.poll() is None and time.time() < deadline:
            win = xdo("search", "--sync", "--class", "dosbox")
        if win:
            xdo("windowfocus", "--sync", win[0])
            for _ in range(5):
                xdo("key", "ctrl+F6")
                end = time.time() + 5
                while not glob.glob(os.path.join(home, "*.wav")) and time.time() < end:
                    time.sleep(0.05)
                if glob.glob(os.path.join(home, "*.wav")):
                    open(os.path.join(drive, "QZGO"), "w").close()
                    break
        rc = box.wait(timeout=limit + 10)
    finally:
        if box.poll() is None:
            box.kill()
            box.wait()
        xvfb.kill()
        xvfb.wait()
    waves = glob.glob(os.path.join(home, "*.wav"))
    if waves:
        shutil.move(waves[0], record)
    return rc
