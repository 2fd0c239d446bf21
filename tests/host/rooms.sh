#!/usr/bin/env bash
# The rooms of the host layer keep to their one-way dependencies: the PC
# includes no frontend (nor a terminal or SDL header), no frontend includes
# another's header, the subsystems include no frontend (only start-up
# chooses one), the subsystems call no system header (POSIX, terminal or SDL)
# themselves and nothing of the program includes the tests' files.
#   rooms.sh SOURCE_DIR
set -uo pipefail
cd "$1"
status=0
# forbid WHAT PATTERN FILES...: no file includes a header matching PATTERN.
forbid() {
    local what=$1 pattern=$2
    shift 2
    local hits
    hits=$(grep -nE "^#include [<\"]($pattern)" "$@" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "FAIL: $what:"
        echo "$hits"
        status=1
    fi
}
product=$(git ls-files --cached --others --exclude-standard 2>/dev/null | grep -E '^(host|shell|project|compiler|check|play|convert|cli|fonteditor|graphics|sprites)/.*\.(cpp|h)$' ||
          find host shell project compiler check play convert cli fonteditor graphics sprites -name '*.cpp' -o -name '*.h')
pcfiles=$(echo "$product" | grep '^host/pc/')
termfiles=$(echo "$product" | grep '^host/terminal/')
winfiles=$(echo "$product" | grep '^host/window/')
subsystems=$(echo "$product" | grep -vE '^host/|^shell/main\.cpp$')
forbid "the PC includes a frontend" 'host/terminal/|host/window/|SDL|termios\.h|sys/ioctl\.h' $pcfiles
forbid "the terminal frontend includes the window's headers" 'host/window/|SDL' $termfiles
forbid "the window frontend includes the terminal's headers" 'host/terminal/|termios\.h' $winfiles
forbid "a subsystem includes a frontend" 'host/terminal/|host/window/' $subsystems
forbid "a subsystem calls the system itself (only host/ does)" 'sys/|unistd\.h|fcntl\.h|signal\.h|termios\.h|SDL|dirent\.h|poll\.h' $subsystems
forbid "the program includes a file of the tests" 'tests/' $product
[ $status -eq 0 ] && echo "the host layer's rooms: $(echo "$pcfiles" | wc -l) files of the PC, $(echo "$termfiles" | wc -l) of the terminal, $(echo "$winfiles" | wc -l) of the window; no include crosses a wall"
exit $status
