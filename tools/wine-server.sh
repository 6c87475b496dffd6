#!/usr/bin/env bash
# One Wine server for a whole test run, started before the tests and stopped after them:
#   tools/wine-server.sh start | stop
# Two programs that start at once with no server running race to start one, and the loser ends
# with "a wine server seems to be running, but I cannot connect to it"; with the server already
# there, every test connects to it. The services Wine starts with its first program live as long
# as the server, so they are started here, their output on /dev/null: started by a test, they
# would hold that test's output open and CTest would wait for them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
source "$root/tools/wine-env.sh"
case "${1:-}" in
    start)
        mkdir -p "$WINEPREFIX"
        # Persistent: it stays between two tests instead of ending when the last program does.
        /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
        wine_prefix_create
        # In a prefix made before, the services start here, not with the first test.
        /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
        ;;
    stop)
        /usr/lib/wine/wineserver -k 2>/dev/null || true
        /usr/lib/wine/wineserver -w 2>/dev/null || true
        ;;
    *)
        echo "usage: $0 start|stop" >&2
        exit 3
        ;;
esac
