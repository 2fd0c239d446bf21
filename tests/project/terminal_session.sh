#!/bin/bash
# One session of the editor in a real terminal (tmux): type values into
# several fields, save, quit, start again, load, and see the same screen.
# Usage: terminal_session.sh path/to/qz
set -u
qz=${1:?usage: terminal_session.sh path/to/qz}
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed; the terminal session test needs it"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qzsession-XXXXXX")
sock="qzsession-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    tm capture-pane -p 2>/dev/null
    exit 1
}

screen() { tm capture-pane -p; }

# Wait until the screen holds a text (fixed string), up to ten seconds.
waitfor() {
    for _ in $(seq 100); do
        screen 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}

# Wait until the program has ended and its session with it.
waitgone() {
    for _ in $(seq 100); do
        tm has-session -t qz 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the program did not end"
}

start() {
    tm new-session -d -s qz -x 80 -y 25 "cd '$work' && exec '$qz'" || fail "tmux could not start the program"
    tm set -g escape-time 0 >/dev/null
    waitfor "[A] Make Loader"
}

keys() { tm send-keys -t qz "$@"; }

# First run: edit, save, quit.
start
keys a
waitfor "[A] Change Background Pictures"
waitfor "[C] Font Coordinates               [        ].CRD"
keys c font Enter
waitfor "[C] Font Coordinates               [FONT    ].CRD"
keys g BSpace 12 Enter Enter BSpace 300 Enter Enter
waitfor "[G] Scroller Start/End/Delay/Grain [12 ] [319] [300 [1 ]"
keys k BSpace 5 Enter
waitfor "[K] Fade in type                   [5 ]  Drip"
waitfor "[G] Scroller Start/End/Delay/Grain [12 ] [319] [44] [1 ]"
keys o Enter BSpace z Enter BSpace 42 Enter
waitfor "Dir [Z] Del [42]"
# A name DOS can't hold is refused as DOS refuses it, and nothing is written.
keys F2
waitfor "Save : [        ].QZ"
keys -l 'a*b'
keys Enter
waitfor "Can't open file!"
[ -z "$(ls -A "$work")" ] || fail "a refused name left: $(ls -A "$work")"
keys F2
waitfor "Save : [        ].QZ"
keys demo Enter
waitfor "[A] Change Background Pictures"
saved=$(screen)
keys Escape
waitfor "[A] Make Loader"
keys Escape
waitgone

[ -f "$work/DEMO.QZ" ] || fail "no DEMO.QZ after the save"
size=$(wc -c < "$work/DEMO.QZ")
[ "$size" -eq 1125 ] || fail "DEMO.QZ has $size bytes, not 1125"

# Second run: a fresh project until the load brings the saved one back.
start
keys a
waitfor "[C] Font Coordinates               [        ].CRD"
keys M-l
waitfor "Load : [        ].QZ"
waitfor "DEMO.QZ"
keys demo Enter
waitfor "[K] Fade in type                   [5 ]  Drip"
loaded=$(screen)
[ "$loaded" = "$saved" ] || {
    echo "--- saved:"; echo "$saved"; echo "--- loaded:"; echo "$loaded"
    fail "the loaded project does not show as it was saved"
}
for line in "[C] Font Coordinates               [FONT    ].CRD" \
            "[G] Scroller Start/End/Delay/Grain [12 ] [319] [44] [1 ]" \
            "[O] Text Fade out type             [0 ]  Pop      Dir [Z] Del [42]"; do
    grep -qF -- "$line" <<<"$loaded" || fail "after the load the screen lacks: $line"
done
keys Escape
waitfor "[A] Make Loader"
keys Escape
waitgone
echo "PASS: edited, saved, quit, started again, loaded: the same screen"
