#!/usr/bin/env bash
# Builds the Debian package and checks it the way a user meets it: its contents, the desktop
# entry and AppStream metadata against their validators, a real install with dpkg, the
# installed program starting, and a clean removal. Needs root (or sudo): it installs and
# removes the package "hexlift" on this machine.
# Usage: tools/check-package.sh [build-dir]   (default: build, as `make` uses)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build}}
app_id=io.hexlift.Hexlift
rule=70-r482-6-bootloader.rules

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
results=()
failed=0
pass() { results+=("PASS  $1"); }
fail() { results+=("FAIL  $1${2:+: $2}"); failed=1; }
check() { # check NAME COMMAND...: PASS when the command succeeds
    local name=$1; shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}
summary() {
    echo
    echo "== package check =="
    printf '%s\n' "${results[@]}"
    if [ $failed -eq 0 ]; then echo "package check: PASS"; else echo "package check: FAIL"; fi
    local passed failures
    passed=$(printf '%s\n' "${results[@]}" | grep -c '^PASS')
    failures=$(printf '%s\n' "${results[@]}" | grep -c '^FAIL')
    echo "package: $passed passed, $failures failed"
    exit $failed
}

# The validators; installed here so that the check runs on a machine set up for building only.
tools_missing=()
for p in desktop-file-utils appstream; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || tools_missing+=("$p")
done
if [ ${#tools_missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${tools_missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${tools_missing[@]}" >/dev/null
fi

# Build. A package from an earlier version must not stand in for this one.
rm -f "$build"/hexlift_*.deb
if ! make package BUILD="$build"; then
    fail "make package builds"
    summary
fi
debs=("$build"/hexlift_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "make package writes one .deb" "found: ${debs[*]}"
    summary
fi
deb=$(realpath "${debs[0]}")
pass "make package writes $(basename "$deb")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reproducible: a second run from the same commit, a second later and with the installed files
# touched, packs the same bytes.
cp "$deb" "$work/first.deb"
sleep 1
touch resources/user-guide.txt packaging/* resources/artwork/* "$build/app/hexlift"
rm -f "$deb"
if make package BUILD="$build" >/dev/null && cmp "$work/first.deb" "$deb"; then
    pass "a second make package gives a byte-identical .deb"
else
    fail "a second make package gives a byte-identical .deb"
fi

# Contents: what must be there, and nothing outside the usual places.
dpkg -c "$deb" | tee "$work/contents"
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents")
expected=(
    ./usr/bin/hexlift
    ./usr/bin/hexlift-cli
    ./usr/share/man/man1/hexlift-cli.1.gz
    ./usr/lib/udev/rules.d/$rule
    ./usr/share/applications/$app_id.desktop
    ./usr/share/icons/hicolor/96x96/apps/$app_id.png
    ./usr/share/metainfo/$app_id.metainfo.xml
    ./usr/share/doc/hexlift/user-guide.txt
    ./usr/share/man/man1/hexlift.1.gz
)
[ -f resources/artwork/icon.svg ] &&
    expected+=(./usr/share/icons/hicolor/scalable/apps/$app_id.svg)
for f in "${expected[@]}"; do
    check "package holds ${f#.}" grep -qxF "$f" <<<"$files"
done
stray=$(grep -vE '^\./usr/(bin/|lib/udev/rules\.d/|share/)' <<<"$files")
if [ -z "$stray" ]; then pass "nothing outside /usr/bin, /usr/lib/udev/rules.d, /usr/share"; else
    fail "nothing outside /usr/bin, /usr/lib/udev/rules.d, /usr/share" "$(echo $stray)"; fi

# Control data: the run-time dependencies and the udev reload.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libhidapi-hidraw0 fonts-liberation; do
    check "depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done
dpkg-deb -e "$deb" "$work/control"
for s in postinst postrm; do
    check "$s reloads the udev rules and triggers hidraw" \
        grep -q 'udevadm trigger --subsystem-match=hidraw' "$work/control/$s"
done

# The files themselves.
dpkg-deb -x "$deb" "$work/root"
icon=$work/root/usr/share/icons/hicolor/96x96/apps/$app_id.png
png_size() { # width and height from the PNG header
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'
}
if [ -f "$icon" ] && [ "$(png_size "$icon")" = "96x96" ]; then pass "icon is a 96 x 96 PNG"; else
    fail "icon is a 96 x 96 PNG" "$( [ -f "$icon" ] && png_size "$icon")"; fi
# The command line runs where there is no desktop: no GUI library among what it loads.
if objdump -p "$work/root/usr/bin/hexlift-cli" | grep NEEDED | grep -qE 'libQt6(Widgets|Gui)'; then
    fail "hexlift-cli links no GUI library" "$(objdump -p "$work/root/usr/bin/hexlift-cli" | grep NEEDED)"
else
    pass "hexlift-cli links no GUI library"
fi
check "man hexlift-cli formats without warnings" \
    sh -c "zcat '$work/root/usr/share/man/man1/hexlift-cli.1.gz' | groff -man -Tutf8 -ww -z"
check "desktop-file-validate" desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
check "appstreamcli validate --no-net" \
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
man_warnings=$(zcat "$work/root/usr/share/man/man1/hexlift.1.gz" | groff -man -ww -z 2>&1)
if [ -z "$man_warnings" ]; then pass "the manual page renders without a warning"; else
    fail "the manual page renders without a warning" "$man_warnings"; fi

# Install with the dependencies, start, remove.
dpkg-query -W -f='${Status}' hexlift 2>/dev/null | grep -q 'install ok installed' &&
    echo "note: an installed hexlift is replaced by this check and removed after it"
apt_install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "$deb"; }
if apt_install || { $sudo apt-get update -qq && apt_install; }; then
    pass "apt-get install ./$(basename "$deb")"
    for f in "${expected[@]}"; do
        [ -e "${f#.}" ] || fail "installed ${f#.}" "missing after install"
    done
    # Still running after a few seconds means it started and did not crash; timeout's 124 says so.
    QT_QPA_PLATFORM=offscreen timeout -k 2 4 /usr/bin/hexlift >"$work/run.log" 2>&1 </dev/null
    rc=$?
    if [ $rc -eq 124 ]; then pass "installed hexlift runs (offscreen, 4 s)"; else
        fail "installed hexlift runs (offscreen, 4 s)" "exited with $rc: $(head -c 400 "$work/run.log")"; fi
    check "dpkg -r hexlift" $sudo dpkg -r hexlift
    left=()
    for f in "${expected[@]}"; do [ -e "${f#.}" ] && left+=("${f#.}"); done
    if [ ${#left[@]} -eq 0 ]; then pass "removal leaves none of its files"; else
        fail "removal leaves none of its files" "${left[*]}"; fi
    check "dpkg -P hexlift" $sudo dpkg -P hexlift
else
    fail "apt-get install ./$(basename "$deb")"
fi

summary
