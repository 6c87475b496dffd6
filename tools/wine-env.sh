# Sourced by the scripts that run Wine: what every run of the project's under Wine shares. Wine's
# own messages off; no Mono or Gecko downloads and no desktop integration: a bare prefix is all
# the programs need.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

# Creates WINEPREFIX once, however many programs start at once in it (CTest starts several): the
# first to get the lock creates it, the others wait for it. Done is a mark written after the
# creation ends, not the registry's files: a server that stays up writes those to disk only when
# it next saves. -o: the lock is not passed on to the services the creation starts, which live as
# long as the server and would hold every later program waiting.
wine_prefix_create() {
    mkdir -p "$WINEPREFIX"
    [ -f "$WINEPREFIX/.created" ] && return
    flock -o "$WINEPREFIX/.create.lock" sh -c '[ -f "$WINEPREFIX/.created" ] ||
        { /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1 &&
          touch "$WINEPREFIX/.created"; }'
}
