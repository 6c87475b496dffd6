#!/usr/bin/env bash
# hexlift PROGRAM: what the program answers on a terminal, with no window system around: --help
# and --version on standard output with status 0, a mistyped option with the usage on standard
# error and status 2, and a start without a display as one line and status 1 (not Qt's abort).
set -uo pipefail
program=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

# expect STATUS WHERE PATTERN ARGS...: runs the program without a display (or on $named, one
# that does not answer); WHERE (out or err) must match PATTERN, the other stream stay empty, and
# an answer of status 1 be one line.
named=""
expect() {
    local status=$1 where=$2 pattern=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${named:+DISPLAY=$named} \
        "$program" "$@" >"$out" 2>"$err"
    local got=$?
    local shown other
    if [ "$where" = out ]; then shown=$out other=$err; else shown=$err other=$out; fi
    if [ $got -ne "$status" ] || ! grep -qE "$pattern" "$shown" || [ -s "$other" ] ||
        { [ "$status" -eq 1 ] && [ "$(wc -l <"$err")" -ne 1 ]; }; then
        echo "FAIL: hexlift $* gave status $got (want $status)"
        echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"
        failures=$((failures + 1))
    fi
}

expect 0 out '^Usage: hexlift' --help
expect 0 out '^Usage: hexlift' -h
expect 0 out '^hexlift [0-9]' --version
expect 2 err '^Usage: hexlift' --frobnicate
expect 2 err '^Usage: hexlift' extra-argument
expect 1 err '^hexlift: no display'
named=:97
expect 1 err '^hexlift: cannot open the display :97'

[ $failures -eq 0 ] && echo "all terminal answers as expected"
exit $((failures > 0))
