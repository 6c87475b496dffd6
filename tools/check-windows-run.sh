#!/usr/bin/env bash
# check-windows-run.sh HEXLIFT_EXE RUN_CHECK_EXE PLANTED_DLL WORK_FOLDER
# hexlift.exe as a user runs it from a downloads folder, under Wine on a screen of its own (in a
# Wine prefix of its own in WORK_FOLDER):
# - libraries planted beside it, under names that it or the system's libraries load, are never
#   loaded (each would end the process at once with exit code 77), and HID.DLL comes from the
#   system folder. Wine runs its own code for a library it has built in, wherever a file of the
#   name lies, unless told to prefer files ("native"); it is told so for the planted names, as
#   Windows does for every name that is not one of its known libraries. A probe beside each that
#   loads it without restricting the search shows that it would be loaded, so that the check
#   could fail for every name, and with the search restricted as hexlift restricts it, that it
#   would not;
# - its window comes up (the time from the start is printed), and Cancel, then Yes, ends it with
#   exit code 0;
# - it writes nothing to the registry or the disk: the prefix's registry keys and files that
#   change over its run are among those that change over the run of a plain window too (what Wine
#   itself keeps of every program that shows a window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$1" check="$2" planted="$3"
mkdir -p "$4"
work="$(cd "$4" && pwd)"
export WINEPREFIX="$work/wine"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

downloads="$work/Downloads"
rm -rf "$downloads" "$work/snapshots" "$work/probe"
mkdir -p "$downloads" "$work/snapshots"
cp "$exe" "$downloads/hexlift.exe"
# Not version.dll, though a careless program would load it too: Wine's own user32 imports it, so
# under Wine every program loads it from its folder before its first instruction runs, which no
# program can prevent; Windows' user32 is one of its known libraries and loads its imports from the
# system folder. Nor uxtheme.dll: Wine's own libraries load it from the program's folder when the
# first window is drawn, past the program's restriction, which the program's own loads honour.
planted_names=(hid dwmapi winmm cryptbase profapi propsys dbghelp)
for name in "${planted_names[@]}"; do
    cp "$planted" "$downloads/$name.dll"
done
cp "$check" "$work/run_check.exe"
probes=()
for name in "${planted_names[@]}"; do
    mkdir -p "$work/probe/$name"
    cp "$planted" "$work/probe/$name/$name.dll"
    cp "$check" "$work/probe/$name/probe.exe"
    probes+=("$(windows_path "$work/probe/$name/$name.dll")")
done
names_list=$(IFS=,; echo "${planted_names[*]}")
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;$names_list=n,b"

# The registry as it is on disk (Wine writes it back when its server ends, after each run), and
# every file of the prefix's drive with its size and time.
snapshot() {
    local into="$work/snapshots/$1"
    mkdir -p "$into"
    cp "$WINEPREFIX"/*.reg "$into/"
    (cd "$WINEPREFIX/drive_c" && find . -printf '%p\t%s\t%T@\n' | sort) > "$into/files"
}
run() {
    "$root/tools/wine-gui-run.sh" "$(windows_path "$work/run_check.exe")" run "$@"
}

run "$(windows_path "$work/run_check.exe")" window > /dev/null  # makes the prefix
# Wine finishes some of a new prefix's set-up in the background of its first run and writes it
# later (a key under Windows NT\CurrentVersion was seen to change in a later run): a second run
# lets it settle, so that the runs compared below see only what each program itself brings about.
run "$(windows_path "$work/run_check.exe")" window > /dev/null
fail=0
"$root/tools/wine-gui-run.sh" "$(windows_path "$work/run_check.exe")" probe "${probes[@]}" |
    tr -d '\r' | tee "$work/probe.log"
for name in "${planted_names[@]}"; do
    # Restricted, the load takes the system's library, or fails where the system has none.
    line=$(grep "^$name.dll: " "$work/probe.log" || true)
    careless=$(sed -nE 's/.*exit code ([0-9]+),.*/\1/p' <<<"$line")
    restricted=$(sed -nE 's/.*restricted ([0-9]+)$/\1/p' <<<"$line")
    if [ "$careless" != 77 ] || [ -z "$restricted" ] || [ "$restricted" = 77 ]; then
        echo "$name.dll is not loaded from beside a careless program only: the check cannot tell"
        fail=1
    fi
done

snapshot before-plain
run "$(windows_path "$work/run_check.exe")" window | tee "$work/plain.log"
snapshot after-plain
WINEDEBUG=+loaddll run "$(windows_path "$downloads/hexlift.exe")" 2> "$work/loaded.log" |
    tee "$work/hexlift.log"
snapshot after-hexlift

grep -q '^exit code 0' "$work/hexlift.log" || { echo "hexlift.exe did not end normally"; fail=1; }
grep -q '^window after' "$work/hexlift.log" || { echo "hexlift.exe showed no window"; fail=1; }
# Wine reports where it found a library by name; for those the system's own libraries load it
# runs its own code ("builtin") whatever lies there. Code from beside the program is "native".
if grep -i 'Loaded L".*\\Downloads\\[^"]*\.dll" at [0-9A-F]*: native' "$work/loaded.log"; then
    echo "a library beside hexlift.exe was loaded"
    fail=1
fi
if ! grep -qi 'Loaded L"C:\\\\windows\\\\system32\\\\hid\.dll"' "$work/loaded.log"; then
    echo "HID.DLL was not loaded from the system folder"
    fail=1
fi

python3 - "$work/snapshots" <<'PYTHON' || fail=1
import re, sys
base = sys.argv[1]

def registry(folder):
    keys = {}
    for name in ("system.reg", "user.reg", "userdef.reg"):
        key = None
        for line in open(f"{base}/{folder}/{name}", encoding="utf-8", errors="replace"):
            line = line.rstrip("\n")
            match = re.match(r"^\[(.*)\] (\d+)$", line)
            if match:
                key = name + ":" + match.group(1)
                keys[key] = [match.group(2)]
            elif key and line and not line.startswith(";"):
                keys[key].append(line)
    return keys

def files(folder):
    return set(open(f"{base}/{folder}/files").read().splitlines())

def changed(a, b):
    return {k for k in a.keys() | b.keys() if a.get(k) != b.get(k)}

before, plain, hexlift = (registry(f) for f in ("before-plain", "after-plain", "after-hexlift"))
wine_keys = changed(before, plain)
program_keys = changed(plain, hexlift)
names = lambda entries: {e.split("\t")[0] for e in entries}
fb, fp, fh = (files(f) for f in ("before-plain", "after-plain", "after-hexlift"))
wine_files = names(fb ^ fp)
program_files = names(fp ^ fh)
print(f"registry keys changed by a plain window's run: {len(wine_keys)}, by hexlift's: "
      f"{len(program_keys)}; files: {len(wine_files)} and {len(program_files)}")
for key in sorted(program_keys):
    print(f"  key {'(also by the plain window)' if key in wine_keys else 'BY HEXLIFT ONLY'}: {key}")
for name in sorted(program_files):
    print(f"  file {'(also by the plain window)' if name in wine_files else 'BY HEXLIFT ONLY'}: {name}")
sys.exit(0 if program_keys <= wine_keys and program_files <= wine_files else 1)
PYTHON
exit "$fail"
