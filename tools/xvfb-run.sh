#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb on a free display (the server picks it, so runs
# at once do not collide), 1024 x 768 at 24 bits unless XVFB_SCREEN says otherwise, no TCP. The
# server goes with the command.
set -euo pipefail
display_file="$(mktemp)"
Xvfb -displayfd 8 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 8>"$display_file" 2>/dev/null &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
"$@"
