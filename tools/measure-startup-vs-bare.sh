#!/usr/bin/env bash
# tools/measure-startup-vs-bare.sh [BUILD_DIR] [RUNS] [WIZARD]
# Starts the wizard (WIZARD, BUILD_DIR/app/hexlift unless told) and a bare Qt dialog of the same
# size (BUILD_DIR/bench/bare_dialog) in turns, RUNS times each (7 unless told), on one X server of
# their own, and prints for each the median time from the process's start to its window on the
# screen and its resident memory then; then the wizard's against the dialog's. The goals: at most
# 1.2 times the dialog's start-up and at most 4 MiB more memory. Exits 1 when one is missed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-build}
runs=${2:-7}
wizard=${3:-$build/app/hexlift}
bare="$build/bench/bare_dialog"
for program in "$wizard" "$bare"; do
    [ -x "$program" ] || { echo "No $program: build first (make build)." >&2; exit 1; }
done
if [ -z "${MEASURE_ON_DISPLAY:-}" ]; then
    MEASURE_ON_DISPLAY=1 exec "$here/xvfb-run.sh" "$0" "$build" "$runs" "$wizard"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

source "$here/start-until-shown.sh"

# One start: prints "ms KiB".
measure() {
    start_until_shown "$1" "$2"
    sleep 0.3  # the first paint is done
    echo "$shown_ms $(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

wizard_ms=() wizard_kib=() bare_ms=() bare_kib=()
for run in $(seq "$runs"); do
    read -r ms kib < <(measure "$bare" "Bare dialog")
    bare_ms+=("$ms") bare_kib+=("$kib")
    read -r ms kib < <(measure "$wizard" "R-482-6 Firmware Upgrader")
    wizard_ms+=("$ms") wizard_kib+=("$kib")
    echo "run $run: wizard ${wizard_ms[-1]} ms ${wizard_kib[-1]} KiB, bare dialog ${bare_ms[-1]} ms ${bare_kib[-1]} KiB"
done
wm=$(printf '%s\n' "${wizard_ms[@]}" | median) wk=$(printf '%s\n' "${wizard_kib[@]}" | median)
bm=$(printf '%s\n' "${bare_ms[@]}" | median) bk=$(printf '%s\n' "${bare_kib[@]}" | median)
awk -v wm="$wm" -v wk="$wk" -v bm="$bm" -v bk="$bk" 'BEGIN {
    ratio = wm / bm; extra = (wk - bk) / 1024
    printf "start-up (medians of the runs): wizard %d ms, bare dialog %d ms = %.2fx (goal <= 1.2x)  %s\n",
           wm, bm, ratio, ratio <= 1.2 ? "met" : "MISSED"
    printf "resident memory then: wizard %.1f MiB, bare dialog %.1f MiB = %+.1f MiB (goal <= +4 MiB)  %s\n",
           wk / 1024, bk / 1024, extra, extra <= 4 ? "met" : "MISSED"
    exit !(ratio <= 1.2 && extra <= 4)
}'
