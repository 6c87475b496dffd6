#!/usr/bin/env bash
# with-private-buses.sh [--no-logind] COMMAND...
# Runs COMMAND with a D-Bus system bus and session bus of its own (DBUS_SYSTEM_BUS_ADDRESS,
# DBUS_SESSION_BUS_ADDRESS), started here and stopped when it ends, and python3-dbusmock's logind
# on the system bus unless --no-logind. Nothing on the buses is started on demand: a name that no
# one owns fails at once, as on a machine without that service.
set -euo pipefail
logind=1
if [ "${1:-}" = --no-logind ]; then
    logind=0
    shift
fi
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    done
    rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# Prints the new bus's address; its process id goes to pids.
start_bus() {
    local out
    out="$(dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=1)"
    pids+=("$(sed -n 2p <<<"$out")")
    address="$(sed -n 1p <<<"$out")"
}
start_bus
export DBUS_SYSTEM_BUS_ADDRESS="$address"
start_bus
export DBUS_SESSION_BUS_ADDRESS="$address"

if [ $logind -eq 1 ]; then
    /usr/bin/python3 -m dbusmock --system --template logind >"$work/logind.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 2>/dev/null |
            grep -q 'boolean true' && break
        sleep 0.05
    done
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 | grep -q 'boolean true' ||
        { echo "the logind mock did not start:" >&2; cat "$work/logind.log" >&2; exit 1; }
fi
"$@"
