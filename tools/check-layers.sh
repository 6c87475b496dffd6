#!/usr/bin/env bash
# tools/check-layers.sh
# The source folders are floors, listed here from the bottom up. A file includes headers of its
# own floor and of the floors below it, never of one above, so that a header's path tells where
# it stands. tests/, bench/ and fuzz/ stand above every floor.
# Four more rules keep the seams: the upgrade session includes nothing of shell/, so that a front
# end without a window can run it; the program's core (device, images, link, upgrade, pages) reaches shell/
# and platform/ only through their interfaces (the headers at the top of those folders), and
# includes no platform header (Qt, hidapi, <windows.h>) except in a win32/ folder of its own; and
# testkit/, the tests' user at the wizard, stays out of the programs: only the demo and the
# screenshot programs (app/screenshots/) include it.
# Lists every include that breaks a rule and exits non-zero if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

floors="device platform shell testkit images link upgrade report sim pages app cli demo"
core="device images link upgrade pages"

git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- '*.cpp' '*.h' |
    awk -v floors="$floors" -v core="$core" '
    BEGIN {
        n = split(floors, list, " ")
        for (i = 1; i <= n; ++i) rank[list[i]] = i
        split(core, list, " ")
        for (i in list) inCore[list[i]] = 1
    }
    {
        # path:line:#include "header" (or <header>)
        split($0, part, ":")
        file = part[1]; line = part[2]
        from = file; sub(/\/.*/, "", from)
        if (!(from in rank)) next
        text = $0; sub(/^[^:]*:[^:]*:/, "", text)
        quoted = text ~ /"/
        header = text; sub(/^[^<"]*[<"]/, "", header); sub(/[>"].*/, "", header)
        to = header; sub(/\/.*/, "", to)
        if (quoted && (to in rank) && rank[to] > rank[from]) {
            printf "%s:%s: includes %s: %s/ is a floor above %s/\n", file, line, header, to, from
            broken = 1
        }
        if (quoted && to == "testkit" && from != "testkit" && from != "demo" &&
            file !~ /^app\/screenshots\//) {
            printf "%s:%s: includes %s: the programs carry no test support\n", file, line, header
            broken = 1
        }
        if (from == "upgrade" && quoted && to == "shell") {
            printf "%s:%s: includes %s: the upgrade runs without a window\n", file, line, header
            broken = 1
        }
        if (!(from in inCore)) next
        if (quoted && (to == "shell" || to == "platform") && header ~ /\/.*\//) {
            printf "%s:%s: includes %s: %s/ is reached through its interface only\n", file, line,
                header, to
            broken = 1
        }
        if (!quoted && file !~ /\/win32\// &&
            header ~ /^(Q|hidapi|windows\.h|commctrl\.h|dbt\.h|setupapi\.h)/) {
            printf "%s:%s: includes <%s>: the platform stays behind its seam\n", file, line, header
            broken = 1
        }
    }
    END {
        if (broken) exit 1
        printf "layers, bottom up: %s: no include climbs; the core (%s) reaches shell/ and " \
               "platform/ through their interfaces only; testkit/ only in the demo and the " \
               "screenshot programs\n", floors, core
    }'
