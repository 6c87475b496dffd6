# Sourced by the scripts that run Wine: what every run of the project's under Wine shares. Wine's
# own messages off; no Mono or Gecko downloads and no desktop integration: a bare prefix is all
# the programs need.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
