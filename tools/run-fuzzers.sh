#!/usr/bin/env bash
# tools/run-fuzzers.sh [SECONDS]   (default 60 per target)
# Configures a clang++ build in build-fuzz with every library instrumented for libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, builds every fuzz target (fuzz/*.cpp, listed in
# fuzz/CMakeLists.txt) and runs each for SECONDS. Corpora grow in build-fuzz/corpus/<target>;
# seeds come from fuzz/seeds/<target> when there is such a folder; crashes land in
# build-fuzz/artifacts. Exits non-zero when a target crashed. The build carries the small images
# of fuzz/firmware (tools/gen-firmware-standins.py --small): a wizard run then streams a few dozen
# records instead of thousands, and the wizard fuzzer gets through hundreds of runs a second.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHEXLIFT_FUZZ=ON -DHEXLIFT_BUILD_QT=OFF -DHEXLIFT_SANITIZE="address;undefined" \
    -DHEXLIFT_FIRMWARE_DIR="$root/fuzz/firmware" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" -j "$(nproc)" --target hexlift_fuzzers

mkdir -p "$build/artifacts"
summary=()
failed=0
for fuzzer in "$build"/fuzz/*_fuzz; do
    name=$(basename "$fuzzer")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    dirs=("$corpus")
    [ -d "$root/fuzz/seeds/$name" ] && dirs+=("$root/fuzz/seeds/$name")
    log="$build/artifacts/$name.log"
    echo "== $name: ${seconds}s"
    if "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name-" "${dirs[@]}" >"$log" 2>&1; then
        result="ok"
    else
        result="FAILED (see $log)"
        failed=1
        tail -n 30 "$log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$(printf '%-22s %-10s %12s runs %8s/s %6s inputs in corpus' "$name" "$result" \
        "${runs:-?}" "${speed:-?}" "$(find "$corpus" -type f | wc -l)")")
done

echo "== Summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
