#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64, in a Wine prefix of its own beside the build
# (WINEPREFIX, default build-windows/wine), with Wine's own messages off.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
source "$root/tools/wine-env.sh"
mkdir -p "$WINEPREFIX"
# Two programs that start at once in a new prefix race to create it and its server (CTest starts
# several); the first one to get the lock creates it, the others wait for it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    flock "$WINEPREFIX/.create.lock" sh -c \
        '[ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1'
fi
exec /usr/lib/wine/wine64 "$@"
