"""Running DOS programs in DOSBox without a display.

Every run gets a quiet generated configuration, SDL's dummy video and audio
drivers, a private HOME, `-exit`, and a time limit through `timeout`.
"""

import os
import shutil
import subprocess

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
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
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


def run(drive, commands, cycles="fixed 3000", limit=60, machine="svga_s3"):
    """Run the DOS commands (a list of lines) with `drive` as C: on the
    emulated `machine` (svga_s3, vgaonly, ega, cga, hercules, ...).
    Returns DOSBox's exit status; 124 means the time limit was hit."""
    home = os.path.join(drive, "_home")
    os.makedirs(home, exist_ok=True)
    conf = os.path.join(home, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONF.format(tmp=home, cycles=cycles, drive=drive, machine=machine,
                            commands="\n".join(commands)))
    env = dict(os.environ)
    env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
    with open(os.path.join(home, "dosbox.log"), "wb") as log:
        proc = subprocess.run(
            ["timeout", "-k", "5", str(limit), "dosbox", "-conf", conf, "-exit"],
            env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    return proc.returncode
