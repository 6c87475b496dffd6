#!/usr/bin/env bash
# tools/run-benchmarks.sh BUILD_DIR
# Runs every benchmark program in BUILD_DIR/bench (*_bench), then prints the figures that have a
# goal beside it, then the wizard's own start-up time and idle CPU (measure-startup-idle.sh) and its
# start-up against a bare dialog (measure-startup-vs-bare.sh). A new program needs no change here;
# a new goal is one line in GOALS.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-build}
bench_dir="$build/bench"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

shopt -s nullglob
programs=("$bench_dir"/*_bench)
if [ ${#programs[@]} -eq 0 ]; then
    echo "No benchmark programs in $bench_dir: build first (make build)." >&2
    exit 1
fi
for program in "${programs[@]}"; do
    echo "== $(basename "$program")"
    "$program" --benchmark_out="$results/$(basename "$program").csv" --benchmark_out_format=csv 2>&1
    echo
done

# kind | benchmark | reference benchmark or limit | goal text
#   speedup: bytes_per_second of the benchmark over the reference's, at least the limit
#   time_ms: real time in ms, below the limit
GOALS='speedup|BM_Crc16/64000|BM_Crc16Bitwise/64000|4
time_ms|BM_ConstructImages|30'

echo "== Goals"
cat "$results"/*.csv | awk -F, -v goals="$GOALS" '
    $1 ~ /^"/ {
        name = $1; gsub(/"/, "", name)
        rate[name] = $6
        ms[name] = $3 / ($5 == "ns" ? 1e6 : $5 == "us" ? 1e3 : $5 == "s" ? 1e-3 : 1)
    }
    END {
        n = split(goals, lines, "\n"); failed = 0
        for (i = 1; i <= n; ++i) {
            split(lines[i], g, "|")
            if (!(g[2] in ms) || (g[1] == "speedup" && !(g[3] in rate))) {
                printf "%-28s not run\n", g[2]; failed++; continue
            }
            if (g[1] == "speedup") {
                ratio = rate[g[2]] / rate[g[3]]
                ok = ratio >= g[4]
                printf "%-28s %8.1f MB/s  %s %8.1f MB/s  = %.1fx  (goal >= %sx)  %s\n", g[2],
                       rate[g[2]] / 1e6, g[3], rate[g[3]] / 1e6, ratio, g[4], ok ? "met" : "MISSED"
            } else if (g[1] == "time_ms") {
                ok = ms[g[2]] < g[3]
                printf "%-28s %8.2f ms  (goal < %s ms)  %s\n", g[2], ms[g[2]], g[3],
                       ok ? "met" : "MISSED"
            }
            failed += !ok
        }
        exit failed != 0
    }'

echo
echo "== The wizard: start-up and idle"
"$here/measure-startup-idle.sh" "$build"

echo
echo "== The wizard against a bare dialog"
"$here/measure-startup-vs-bare.sh" "$build"
