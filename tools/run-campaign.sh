#!/usr/bin/env bash
# tools/run-campaign.sh [SEEDS]   (default 10000)
# The reliability campaign under AddressSanitizer and UndefinedBehaviorSanitizer: configures its
# own build (build-campaign, or $CAMPAIGN_BUILD) without the desktop program, builds the campaign
# and runs every power-loss point of the full, firmware-only and resume plans and seeds 1..SEEDS,
# one process per core. Prints its progress every 15 s, the totals per invariant at the end and,
# for each failure, the command that replays it. Exits non-zero when an invariant failed or a
# sanitizer stopped a process.
set -euo pipefail
seeds=${1:-10000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CAMPAIGN_BUILD:-$root/build-campaign}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEXLIFT_BUILD_QT=OFF \
    -DHEXLIFT_SANITIZE="address;undefined" -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined" \
    >/dev/null
cmake --build "$build" -j "$(nproc)" --target campaign

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$build/tests/campaign/campaign" --seeds=1-"$seeds" --power-loss=all --jobs="$(nproc)"
