#!/usr/bin/env bash
# tools/check-format.sh [--fix]
# Every tracked C++ source and header must be as clang-format (the repository's .clang-format)
# writes it. Lists the files that are not and exits non-zero; with --fix, formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
drifting=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || drifting+=("$f")
done
if [ ${#drifting[@]} -ne 0 ]; then
    echo "Not formatted with clang-format (tools/check-format.sh --fix formats them):"
    printf '  %s\n' "${drifting[@]}"
    exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
