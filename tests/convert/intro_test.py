#!/usr/bin/python3
"""An intro from a photo, a TrueType font and a UTF-8 text of Debian's
packages, made by qz picture, qz font and qz text into the demo project in
place of its own inputs, checked, compiled and run on qz's PC: the frame
shows the photo's picture as qz picture wrote it and the scroller's glyphs
in the font's colours.   intro_test.py QZ DEMODIR STUB     (77: skipped)"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

qz, demo, stub = (os.path.abspath(a) for a in sys.argv[1:4])
photo = "/usr/share/backgrounds/mate/nature/LadyBird.jpg"
font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
for need, package in [(stub, "the built player stub"), (photo, "mate-backgrounds"), (font, "fonts-dejavu-core")]:
    if not os.path.exists(need):
        print(f"SKIP: {need} is missing ({package})")
        sys.exit(77)

work = tempfile.mkdtemp(prefix="qz-intro-")
failures = []
try:
    for name in os.listdir(demo):
        shutil.copy(os.path.join(demo, name), work)
    shutil.copy(stub, os.path.join(work, "QZ.EXE"))

    def qzrun(*args):
        r = subprocess.run([qz, *args], cwd=work, capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"qz {' '.join(args)}: status {r.returncode}: {r.stderr.strip()}")
        return r

    with open(os.path.join(work, "greeting.txt"), "w", encoding="utf-8") as f:
        f.write("Hello \u2013 a ladybird, DejaVu Sans and the demo\u2019s tune \u2026\n")
    qzrun("picture", photo, "BACK1")
    qzrun("picture", photo, "BACK2", "--fit")
    qzrun("font", font, "20", "FONT", "--shadow")
    qzrun("text", "greeting.txt", "DEMO")
    check = qzrun("check", "DEMO")
    if check.stderr:
        failures.append("qz check says: " + check.stderr.strip())
    qzrun("compile", "DEMO")
    qzrun("play", "--shot", "300", "frame.png", "DEMO")
    if not failures:
        frame = Image.open(os.path.join(work, "frame.png"))
        shown = np.asarray(frame)
        back = np.asarray(Image.open(os.path.join(work, "BACK1.PCX")))
        fontpic = Image.open(os.path.join(work, "FONT.PCX"))
        same = (shown == back).mean()
        glyphs = (shown >= 241).sum()
        if same < 0.9:
            failures.append(f"frame 300 shows {same:.0%} of the picture's pixels")
        if glyphs < 500:
            failures.append(f"frame 300 shows {glyphs} pixels of the font's colours")
        regs = np.array(frame.getpalette()[:768]).reshape(256, 3) >> 2
        want = np.array(fontpic.getpalette()[:768]).reshape(256, 3) >> 2
        if not (regs[241:] == want[241:]).all():
            failures.append("the font's colours are not those of FONT.PCX")
        if not failures:
            print(f"intro_test: frame 300 shows {same:.1%} of the picture and {glyphs} glyph pixels")
finally:
    shutil.rmtree(work)
for f in failures:
    print("intro_test: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
