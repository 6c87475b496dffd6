#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64, in a Wine prefix of its own beside the build
# (WINEPREFIX, default build-windows/wine), with Wine's own messages off.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration, no Mono or Gecko downloads: a bare prefix is all the programs need.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
mkdir -p "$WINEPREFIX"
# CTest runs several programs at once in the prefix. A program that finds no server starts one,
# and two that start at once race: one finds the other's server not yet (or, after its idle
# seconds, no longer) taking connections and fails with "a wine server seems to be running, but I
# cannot connect to it". So the server is started here, one start at a time, before any program
# needs it, and it stays up until ten minutes pass without a program, far longer than any pause
# between tests. Its output is not the program's: a server holding a test's output open would
# keep CTest waiting for it, and so would one holding the lock (-o: the lock is not passed on). One
# that already runs makes this start a no-op.
flock -o "$WINEPREFIX/.server.lock" /usr/lib/wine/wineserver -p600 </dev/null >/dev/null 2>&1 || true
# Two programs that start at once in a new prefix race to create it and its server (CTest starts
# several); the first one to get the lock creates it, the others wait for it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    flock "$WINEPREFIX/.create.lock" sh -c \
        '[ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1'
fi
exec /usr/lib/wine/wine64 "$@"
