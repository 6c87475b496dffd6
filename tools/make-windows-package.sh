#!/usr/bin/env bash
# make-windows-package.sh EXE CLI_EXE GUIDE VERSION OUTPUT_FOLDER
# Packs hexlift.exe, hexlift-cli.exe and the user guide for Windows (GUIDE, already with CR LF line ends, for
# Notepad; it goes in as README.txt) into hexlift-VERSION-win64.zip in OUTPUT_FOLDER, and writes
# the zip's SHA-256 beside it (hexlift-VERSION-win64.zip.sha256) for the download page. The same
# commit gives the same zip, byte for byte: the files carry the commit's time (SOURCE_DATE_EPOCH,
# when set, wins), fixed rights, a fixed order, and no extra attributes (zip -X keeps out the Unix
# times and owners).
set -euo pipefail
exe="$1" cli="$2" guide="$3" version="$4" out="$(cd "$5" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct)}"
stage="$out/package"
name="hexlift-$version-win64.zip"
zip="$out/$name"
rm -rf "$stage" "$zip" "$zip.sha256"
mkdir -p "$stage"
cp "$exe" "$stage/hexlift.exe"
cp "$cli" "$stage/hexlift-cli.exe"
cp "$guide" "$stage/README.txt"
files=(hexlift.exe hexlift-cli.exe README.txt)
(cd "$stage" && chmod 0644 "${files[@]}" && touch -d "@$epoch" "${files[@]}" &&
    TZ=UTC zip -X -q "$zip" "${files[@]}")
(cd "$out" && sha256sum "$name" > "$name.sha256")
echo "$zip"
