#!/usr/bin/env bash
# tools/run-tsan.sh: the tests in which real threads run side by side (CTest label `realtime`),
# built with ThreadSanitizer in build-tsan. Exits non-zero on a failure, a race report or a test
# that hangs (600 s).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan"
cmake -S "$root" -B "$build" -DHEXLIFT_SANITIZE=thread -DHEXLIFT_BUILD_QT=OFF >/dev/null
# Every hexlift_test whose block names the label, wherever the label line stands in it.
targets=$(awk '/^hexlift_test\(/ {name=$1; sub(/hexlift_test\(/, "", name)} /LABELS realtime/ {print name}' \
          $(find "$root/tests" -name CMakeLists.txt) | sort -u)
cmake --build "$build" -j "$(nproc)" --target $targets
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$build" -L realtime --output-on-failure --timeout 600 -j "$(nproc)"
