#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64, in a Wine prefix of its own beside the build
# (WINEPREFIX, default build-windows/wine), with Wine's own messages off.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
source "$root/tools/wine-env.sh"
wine_prefix_create
exec /usr/lib/wine/wine64 "$@"
