#!/usr/bin/python3
"""The machine's speed on the bench intros (benchintros.py): each emulated
headless to frame 400 by build/bench/bench_machine (Google Benchmark), which
prints the CPU time, the instructions a second and the ratio to real time
(frame 400 of a player that starts at once is 5.71 s).

usage: machine_bench.py BUILD [benchmark options]
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchintros  # noqa: E402

if len(sys.argv) < 2:
    sys.exit(__doc__)
build = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp(prefix="qz-machine-bench-")
try:
    for name, label in benchintros.write(build, work):
        print("%-9s %s" % (name, label))
    sys.stdout.flush()
    sys.exit(subprocess.run([os.path.join(build, "bench", "bench_machine"), work, *sys.argv[2:]]).returncode)
finally:
    shutil.rmtree(work, ignore_errors=True)
