#!/usr/bin/env bash
# tools/check-map.sh
# docs/ARCHITECTURE.md is the map of the tree: every file and folder it names in backticks
# (a path with a slash) must exist. Lists those that do not and exits non-zero if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r path; do
    [ -e "$path" ] || { echo "docs/ARCHITECTURE.md names $path, which does not exist"; missing=1; }
done < <(grep -oE '`[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*`' docs/ARCHITECTURE.md | tr -d '`' | sort -u)
if ((missing)); then
    exit 1
fi
echo "docs/ARCHITECTURE.md: every path it names exists"
