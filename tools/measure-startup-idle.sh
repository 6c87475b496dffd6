#!/usr/bin/env bash
# tools/measure-startup-idle.sh [BUILD_DIR] [RUNS]
# Starts the wizard RUNS times (5 unless told) on an X server of its own and prints, as medians:
#   start-up: from the process's start to its window on the screen;
#   idle CPU: the process's CPU time over 10 s on the connect page with no device attached.
# The program is run as a user runs it; the stand-in guard is lifted so that the connect page
# looks for a device as a release build does.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-build}
runs=${2:-5}
program="$build/app/hexlift"
[ -x "$program" ] || { echo "No $program: build first (make build)." >&2; exit 1; }
if [ -z "${MEASURE_ON_DISPLAY:-}" ]; then
    MEASURE_ON_DISPLAY=1 exec "$here/xvfb-run.sh" "$0" "$build" "$runs"
fi

title="R-482-6 Firmware Upgrader"
idle_seconds=10
ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
source "$here/start-until-shown.sh"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

startups=()
idles=()
for run in $(seq "$runs"); do
    start_until_shown "$program" "$title"
    startups+=("$shown_ms")

    # Welcome: Next; information: tick the box, Next; then the connect page settles.
    sleep 0.5
    xdotool key Return
    sleep 0.5
    xdotool key space
    sleep 0.3
    xdotool key Return
    sleep 1
    before=$(cpu_ticks "$pid")
    sleep "$idle_seconds"
    after=$(cpu_ticks "$pid")
    idles+=("$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }')")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "run $run: start-up ${startups[-1]} ms, idle CPU ${idles[-1]} %"
done
echo "start-up (median of $runs): $(printf '%s\n' "${startups[@]}" | median) ms"
echo "idle CPU on the connect page (median of $runs): $(printf '%s\n' "${idles[@]}" | median) %"
