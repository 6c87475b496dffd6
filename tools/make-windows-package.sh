#!/usr/bin/env bash
# make-windows-package.sh EXE README VERSION OUTPUT_FOLDER
# Packs hexlift.exe and the README (as text with CR LF line ends, for Notepad) into
# hexlift-VERSION-win64.zip in OUTPUT_FOLDER. The same commit gives the same zip, byte for byte:
# both files carry the commit's time (SOURCE_DATE_EPOCH, when set, wins), fixed rights, a fixed
# order, and no extra attributes (zip -X keeps out the Unix times and owners).
set -euo pipefail
exe="$1" readme="$2" version="$3" out="$(cd "$4" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$readme")" log -1 --format=%ct)}"
stage="$out/package"
zip="$out/hexlift-$version-win64.zip"
rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp "$exe" "$stage/hexlift.exe"
sed 's/$/\r/' "$readme" > "$stage/README.txt"
chmod 0644 "$stage/hexlift.exe" "$stage/README.txt"
touch -d "@$epoch" "$stage/hexlift.exe" "$stage/README.txt"
(cd "$stage" && TZ=UTC zip -X -q "$zip" hexlift.exe README.txt)
echo "$zip"
