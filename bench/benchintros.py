"""The intros of the machine's benchmarks, written into a directory: the
player's bench scenes (player/tests/bench.py: every effect each frame, fonts
of 8 to 32 pixels, busy modules of 0 to 8 channels, picture changes) as
B0.EXE to B8.EXE with their modules, and the demo as DEMO.EXE."""
import os
import shutil
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "player", "tests"))
import bench  # noqa: E402
import intro  # noqa: E402
import test_player  # noqa: E402


def write(build, work):
    """The intros into work; [(file name, what it shows)]."""
    stub = open(os.path.join(build, "QZ.EXE"), "rb").read()

    def put(name, data):
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)

    def named_module(misc, channels):
        m = bench.with_music(misc, channels)
        if channels:
            m[intro.M_MOD:intro.M_MOD + 6] = b"BUSY%d\0" % channels
            put("BUSY%d.MOD" % channels, bench.busy_module(channels))
        return m

    names = []
    for i, (label, w, h, font, channels) in enumerate(bench.SCENES):
        data = intro.build(stub, {0: test_player.picture(0)}, b"", bench.TEXT, w, h, font(w, h),
                           named_module(bench.heavy_misc(), channels))
        put("B%d.EXE" % i, data)
        names.append(("B%d.EXE" % i, "%s, %s" % (label, "%d-channel module" % channels if channels else "no music")))
    m = named_module(bench.heavy_misc(), 4)
    m[intro.M_FADEIN] = m[intro.M_FADEOUT] = m[intro.M_TFADEIN] = 0
    data = intro.build(stub, {0: test_player.picture(0), 5: test_player.picture(1)}, b"", bench.TEXT, 32, 32,
                       bench.stroke_font(32, 32), m)
    put("B%d.EXE" % len(names), data)
    names.append(("B%d.EXE" % len(names), "32x32 letter font, picture changes (Pop), 4-channel module"))
    demo = os.path.join(root, "examples", "demo")
    for f in os.listdir(demo):
        shutil.copy(os.path.join(demo, f), work)
    shutil.copy(os.path.join(build, "QZ.EXE"), work)
    subprocess.run([os.path.join(build, "qz"), "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(work, "QZ.EXE"))
    names.append(("DEMO.EXE", "the demo"))
    return names
