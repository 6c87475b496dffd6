#!/usr/bin/env bash
# make-windows-package.sh EXE GUIDE VERSION OUTPUT_FOLDER
# Packs hexlift.exe and the user guide for Windows (GUIDE, already with CR LF line ends, for
# Notepad; it goes in as README.txt) into hexlift-VERSION-win64.zip in OUTPUT_FOLDER, and writes
# the zip's SHA-256 beside it (hexlift-VERSION-win64.zip.sha256) for the download page. The same
# commit gives the same zip, byte for byte: both files carry the commit's time (SOURCE_DATE_EPOCH,
# when set, wins), fixed rights, a fixed order, and no extra attributes (zip -X keeps out the Unix
# times and owners).
set -euo pipefail
exe="$1" guide="$2" version="$3" out="$(cd "$4" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct)}"
stage="$out/package"
name="hexlift-$version-win64.zip"
zip="$out/$name"
rm -rf "$stage" "$zip" "$zip.sha256"
mkdir -p "$stage"
cp "$exe" "$stage/hexlift.exe"
cp "$guide" "$stage/README.txt"
chmod 0644 "$stage/hexlift.exe" "$stage/README.txt"
touch -d "@$epoch" "$stage/hexlift.exe" "$stage/README.txt"
(cd "$stage" && TZ=UTC zip -X -q "$zip" hexlift.exe README.txt)
(cd "$out" && sha256sum "$name" > "$name.sha256")
echo "$zip"
