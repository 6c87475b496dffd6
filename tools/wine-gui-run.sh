#!/usr/bin/env bash
# Runs a cross-built Windows program that needs a screen: under wine64 on an X server of its own
# (Xvfb, on a free display), in Wine's virtual desktop of 2048 x 1536 (room for the wizard at
# 200 %), so that Wine draws the windows' frames as Windows does and every pixel is on one screen.
# The Wine prefix is one of its own beside the build (WINEPREFIX, default build-windows/wine-gui),
# used by one run at a time. WINE_DPI (default 96) is the screen's scale in dots per inch.
# The prefix gets Wine's own fonts (fonts-wine), as Windows has its own: the dialog font then has
# the metrics of Windows' (dialog base units of 6 x 13 pixels at 96 DPI) and the frames their
# glyphs (Marlett). Arial, which Wine lacks, is drawn as Liberation Sans, a face of the same
# metrics (fonts-liberation).
#   WINE_GUI_DESKTOP=none: no virtual desktop; each top-level window is an X window of its own on
#     the root, as on a desktop with a window manager (default prefix build-windows/wine-gui-root),
#     so that X clients talk to the program's own windows, not to the virtual desktop's.
#   WINE_GUI_DISPLAY=given: on the X server in DISPLAY, which the caller runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${WINE_GUI_DISPLAY:-}" != given ]; then
    XVFB_SCREEN=2048x1536x24 WINE_GUI_DISPLAY=given exec "$root/tools/xvfb-run.sh" "$0" "$@"
fi
desktop="${WINE_GUI_DESKTOP:-virtual}"
default_prefix="$root/build-windows/wine-gui"
[ "$desktop" = none ] && default_prefix="$root/build-windows/wine-gui-root"
export WINEPREFIX="${WINEPREFIX:-$default_prefix}"
source "$root/tools/wine-env.sh"
wine=/usr/lib/wine/wine64
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX/.lock"
flock 9

# The server goes with the run, and is gone before the next run that waits for the lock starts
# one of its own: a program that connects to a server on its way out is refused.
trap '/usr/lib/wine/wineserver -k 2>/dev/null; /usr/lib/wine/wineserver -w' EXIT

# A step that fails says which: a run that ends before its program starts would otherwise leave
# nothing to read.
trap 'echo "wine-gui-run: failed: $BASH_COMMAND" >&2' ERR
reg() { "$wine" reg add "$@" /f >/dev/null; }
if [ ! -e "$WINEPREFIX/.prepared-2048" ]; then
    if [ "$desktop" != none ]; then
        reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
        reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 2048x1536
    fi
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans'
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial Black' /d 'Liberation Sans'
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    rm -f "$WINEPREFIX/.dpi"
    touch "$WINEPREFIX/.prepared-2048"
fi
dpi="${WINE_DPI:-96}"
if [ "$(cat "$WINEPREFIX/.dpi" 2>/dev/null)" != "$dpi" ]; then
    reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
    echo "$dpi" >"$WINEPREFIX/.dpi"
fi
"$wine" "$@"
