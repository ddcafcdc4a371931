#!/bin/sh
# Runs a window test program on a virtual X server of its own: own-display.sh PROGRAM [ARGUMENTS...]
#
# The suite runs its programs side by side. On one shared server every window that is shown, or that asks for the
# keyboard, takes the keyboard from the windows of the other programs, and the keys a test then sends reach no
# item of its own. The server chooses a free display itself (-displayfd), so that programs started together never
# ask for the same one; it ends with the program.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/corvane-display.XXXXXX") || exit 1
server=
finish() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
# The number is written once the server takes connections.
tries=0
while ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
        echo "own-display.sh: the virtual X server did not start:" >&2
        cat "$dir/server.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
unset XAUTHORITY
"$@"
