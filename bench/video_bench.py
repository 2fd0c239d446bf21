#!/usr/bin/python3
"""qz play --video on the demo: seconds of video made a second (wall clock)
and the CPU it takes (all threads, the encoders' too), for each kind of file
and the headless run alone (--wav) as the floor. Medians of RUNS runs.

usage: video_bench.py BUILD [SECONDS [RUNS]]      (default 30 seconds, 3 runs)
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

if len(sys.argv) < 2:
    sys.exit(__doc__)
build = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
here = os.path.dirname(os.path.abspath(__file__))
qz = os.path.join(build, "qz")
work = tempfile.mkdtemp(prefix="qz-video-bench-")
try:
    demo = os.path.join(here, "..", "examples", "demo")
    for name in os.listdir(demo):
        shutil.copy(os.path.join(demo, name), work)
    shutil.copy(os.path.join(build, "QZ.EXE"), work)
    subprocess.run([qz, "compile", "DEMO"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    print(f"{seconds:g} s of the demo, median of {runs} runs, {os.cpu_count()} cores")
    print("%-22s %10s %10s %10s %9s" % ("output", "wall s", "video s/s", "CPU s", "size MB"))
    for out in ("s.wav", "v.mkv", "v.mp4", "v.webm", "v.gif", "big.mp4 1600x1200"):
        name, *size = out.split()
        args = ["--wav" if name.endswith(".wav") else "--video", str(seconds), name]
        if size:
            args += ["--size", size[0]]
        walls, cpus = [], []
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t = time.monotonic()
            subprocess.run([qz, "play", *args, "DEMO"], cwd=work, check=True)
            walls.append(time.monotonic() - t)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpus.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        wall = statistics.median(walls)
        print("%-22s %10.2f %10.1f %10.2f %9.1f" % (out, wall, seconds / wall, statistics.median(cpus),
                                                     os.path.getsize(os.path.join(work, name)) / 1e6))
finally:
    shutil.rmtree(work, ignore_errors=True)
