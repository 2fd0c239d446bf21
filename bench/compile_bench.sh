#!/usr/bin/env bash
# The batch compile of a 20-picture project against copying its output file
# and syncing the copy to the disk (cp, then sync FILE), as the compile syncs
# its output before it takes its name, on this machine, side by side. The
# compile is to take at most three times as long as that copy.
#
#   bench/compile_bench.sh [QZ] [STUB]
#     QZ    the qz program (default: build/qz)
#     STUB  a player stub to compile with (default: build/QZ.EXE, or an MZ header and 4 KB of noise)
#   QZ_BENCH_LOWER=1     the input files named in lower case (the project names them in capitals)
#   QZ_BENCH_OTHERS=N    N other files in the directory beside them
#
# Uses hyperfine where it is installed (Debian package hyperfine), a timed
# loop otherwise. Needs ImageMagick's convert for the pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
qz=$(realpath "${1:-$here/build/qz}")
stub=${2:-$here/build/QZ.EXE}
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
[ -x "$qz" ] || { echo "compile_bench: no qz program at $qz" >&2; exit 1; }
command -v convert >/dev/null || { echo "compile_bench: ImageMagick's convert is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Twenty photo-like pictures (plasma: short runs and single pixels, about
# 65 KB of codes each), the demo's font, text, ANSI screen and coordinates.
for i in $(seq -w 0 19); do
    convert -seed "$((10#$i + 1))" -size 320x200 plasma:fractal -dither None -colors 240 -type Palette "PCX:P$i.PCX" &
done
wait
cp "$here"/examples/demo/{FONT.PCX,FONT.CRD,DEMO.TXT,DEMO.BIN} .
if [ -f "$stub" ]; then cp "$stub" QZ.EXE; else { printf 'MZ\0\0\10\0\0\0\2\0'; head -c 4086 /dev/urandom; } >QZ.EXE; fi
if [ "${QZ_BENCH_LOWER:-0}" = 1 ]; then
    for f in P*.PCX FONT.* DEMO.*; do mv "$f" "${f,,}"; done
fi
for i in $(seq "${QZ_BENCH_OTHERS:-0}"); do : >"other$i.dat"; done
"$py" - <<'PY'
import struct
def name(s): return s.encode() + bytes(9 - len(s))
qz = b"".join(name("P%02d" % i) for i in range(20)) + name("FONT") + name("") + name("FONT") + name("DEMO") + name("DEMO")
misc = bytearray(900)
struct.pack_into("<HHB", misc, 0, 0, 319, 1)
misc[899] = 24
open("BENCH.QZ", "wb").write(qz + bytes(misc))
PY

"$qz" compile BENCH >/dev/null
"$qz" inspect BENCH.EXE >/dev/null
size=$(stat -c %s BENCH.EXE)
pictures=$(du -cb [Pp]*.[Pp][Cc][Xx] | tail -1 | cut -f1)
names="capitals"
[ "${QZ_BENCH_LOWER:-0}" = 1 ] && names="lower case"
echo "project: 20 pictures ($pictures bytes of PCX), output BENCH.EXE $size bytes;" \
     "input names in $names, ${QZ_BENCH_OTHERS:-0} other files beside them"

# The compile, the copy synced (cp, then sync of the copy), the copy alone,
# the shell that runs the two, and the start-up of the qz program alone.
names=(compile copy_sync copy shell startup)
cmds=("$qz compile BENCH" "sh -c 'cp BENCH.EXE COPY.EXE && sync COPY.EXE'" "cp BENCH.EXE COPY.EXE" "sh -c true"
      "$qz --version")
if command -v hyperfine >/dev/null; then
    args=()
    for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${cmds[$i]}"); done
    hyperfine -N --warmup 5 --min-runs 40 --export-json times.json "${args[@]}" >hyperfine.txt 2>&1
    how="hyperfine, median of at least 40 runs each"
else
    : >times.txt
    for i in "${!names[@]}"; do
        start=$(date +%s%N)
        for _ in $(seq 40); do eval "${cmds[$i]}" >/dev/null; done
        end=$(date +%s%N)
        echo "${names[$i]} $(( (end - start) / 40 ))" >>times.txt
    done
    how="timed loop, mean of 40 runs each"
fi

"$py" - "$how" <<'PY'
import json, os, sys
how = sys.argv[1]
cpu = None
if os.path.exists("times.json"):
    res = json.load(open("times.json"))["results"]
    t = {r["command"]: r["median"] for r in res}
    cpu = {r["command"]: r["user"] + r["system"] for r in res}
else:
    t = {n: int(v) * 1e-9 for n, v in (line.split() for line in open("times.txt"))}
ms = lambda s: f"{s * 1e3:8.2f} ms"
synced = t["copy_sync"] - t["shell"]  # cp and sync without the shell around them
print(f"{'qz compile BENCH':<40}{ms(t['compile'])}")
print(f"{'cp BENCH.EXE COPY.EXE && sync COPY.EXE':<40}{ms(synced)}  (the shell's start removed)")
print(f"{'cp BENCH.EXE COPY.EXE':<40}{ms(t['copy'])}")
print(f"{'qz start-up alone (qz --version)':<40}{ms(t['startup'])}")
work = t["compile"] - t["startup"]
print(f"ratio compile / synced copy, whole programs: {t['compile'] / synced:5.2f}  (at most 3)")
print(f"ratio compile / synced copy, start-up removed: {work / synced:5.2f}")
print(f"ratio compile / copy without sync, likewise: {work / t['copy']:5.2f}")
if cpu:
    print(f"CPU time (user + system), start-up removed: compile {(cpu['compile'] - cpu['startup']) * 1e3:.2f} ms, "
          f"synced copy {(cpu['copy_sync'] - cpu['shell']) * 1e3:.2f} ms")
print(f"[{how}]")
sys.exit(0 if t["compile"] / synced <= 3 else 1)
PY
