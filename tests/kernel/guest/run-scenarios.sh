#!/bin/bash
# The scenarios, in the guest, as root, from hexlift-kernel-test.service at boot; everything it
# prints goes to the serial console, where tools/kernel-test.sh reads it. Each scenario serves a
# simulated R-482-6 as a USB device (r482_gadget), runs the installed programs as an ordinary
# user and checks their exit status and output, the device's end state, the run's report and what
# the kernel saw. Lines: "PASS name (time)", "FAIL name (time): what", then "N passed, N failed"
# and "kernel test done". Then the guest powers off.
set -u
here=/opt/hexlift-kernel-test
work=/run/kernel-test
mkdir -p "$work"
passed=0
failed=0
problems=()
gadget=/sys/kernel/config/usb_gadget/r482
gadget_pid=
only=
declare -A state

info() { echo "INFO $*"; }

# -- The device's side: dummy_hcd's controller and a HID function at the bootloader's identity.
setup_gadget() {
    modprobe dummy_hcd && modprobe libcomposite && modprobe usb_f_hid || return 1
    mountpoint -q /sys/kernel/config || mount -t configfs none /sys/kernel/config || return 1
    mkdir -p "$gadget" && cd "$gadget" || return 1
    echo 0x04d8 >idVendor
    echo 0x003c >idProduct
    echo 0x0200 >bcdUSB
    mkdir -p strings/0x409 configs/c.1/strings/0x409 functions/hid.usb0
    echo "Hexlift kernel test" >strings/0x409/manufacturer
    echo "R-482-6 bootloader (simulated)" >strings/0x409/product
    echo "KT0001" >strings/0x409/serialnumber
    echo "bootloader" >configs/c.1/strings/0x409/configuration
    echo 0 >functions/hid.usb0/protocol
    echo 0 >functions/hid.usb0/subclass
    echo 64 >functions/hid.usb0/report_length
    # A vendor page, one collection, 64 bytes in and 64 out, no report ids.
    printf '\x06\x00\xff\x09\x01\xa1\x01\x15\x00\x26\xff\x00\x75\x08\x95\x40\x09\x01\x81\x02'`
          `'\x95\x40\x09\x01\x91\x02\xc0' >functions/hid.usb0/report_desc
    ln -s functions/hid.usb0 configs/c.1/
    cd / || return 1
    udc=$(ls /sys/class/udc | head -n 1)
    [ -n "$udc" ]
}

# start_device NAME START [r482_gadget options]: the device, powered, plugged in.
start_device() {
    local name=$1
    shift
    rm -f "$work/$name.state"
    "$here/r482_gadget" --udc-file "$gadget/UDC" --controller "$udc" --node /dev/hidg0 \
        --state-file "$work/$name.state" --start "$@" >"$work/$name.gadget.log" 2>&1 &
    gadget_pid=$!
    state_file=$work/$name.state
}

# The bootloader's hidraw node, by its USB identity; empty when there is none.
bootloader_node() {
    local sys
    for sys in /sys/class/hidraw/hidraw*; do
        [ -e "$sys" ] || continue
        if grep -qi '^HID_ID=0003:000004D8:0000003C' "$sys/device/uevent" 2>/dev/null; then
            echo "/dev/$(basename "$sys")"
            return
        fi
    done
}
wait_node() { # up to 30 s for the node, and for udev to have finished with it
    local i
    for i in $(seq 300); do
        node=$(bootloader_node)
        if [ -n "$node" ] && [ -e "$node" ]; then
            udevadm settle -t 10
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Reads the device's state file (after SIGUSR2 or its end) into state[...].
read_state() {
    state=()
    local key value
    while IFS='=' read -r key value; do state[$key]=$value; done <"$state_file"
}
ask_state() {
    rm -f "$state_file"
    kill -USR2 "$gadget_pid"
    local i
    for i in $(seq 50); do [ -f "$state_file" ] && break; sleep 0.1; done
    read_state
}
stop_device() {
    [ -n "$gadget_pid" ] || return
    kill -TERM "$gadget_pid" 2>/dev/null
    wait "$gadget_pid"
    gadget_pid=
    read_state
}

# as USER COMMAND...: as an ordinary user, through no login: no seat session, the user's groups.
as() {
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i HOME="/home/$user" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
        LANG=C.UTF-8 HEXLIFT_ALLOW_STANDIN_FIRMWARE=1 "$@"
}
# cli NAME USER ARGS...: hexlift-cli as USER; its status in rc, its output in NAME.out/.err.
cli() {
    local name=$1 user=$2
    shift 2
    as "$user" hexlift-cli "$@" >"$work/$name.out" 2>"$work/$name.err"
    rc=$?
}

check() { # check WHAT COMMAND...: notes WHAT as a problem unless the command succeeds
    local what=$1
    shift
    "$@" || problems+=("$what")
}
has() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
disconnects() { dmesg | grep -c 'USB disconnect' || true; }
report_of() { as "$1" hexlift-cli report >"$work/$2.report" 2>&1; }
# verdict_is NAME VERDICT: the user's last report (rack's) ends the run with that verdict.
verdict_is() {
    report_of rack "$1"
    check "report: no verdict \"$2\"" grep -qE "\] verdict +$2\$" "$work/$1.report"
}
removals() { grep -c '\] removed ' "$work/$1.report" || true; }
returns() { grep -cE '\] back +the device answered .* after the jump' "$work/$1.report" || true; }

# scenario NAME FUNCTION: runs it, prints its line with its time and, on failure, what went wrong
# and the outputs behind it.
scenario() {
    local name=$1 fn=$2 begun
    [ -z "$only" ] || [ "$only" = "$name" ] || return 0
    problems=()
    begun=$(date +%s.%N)
    "$fn" "$name"
    stop_device
    local took
    took=$(awk -v a="$begun" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f s", b - a }')
    if [ ${#problems[@]} -eq 0 ]; then
        echo "PASS $name ($took)"
        passed=$((passed + 1))
    else
        echo "FAIL $name ($took): $(IFS=';'; echo "${problems[*]}")"
        failed=$((failed + 1))
        local f
        for f in "$work/$name".*; do
            [ -f "$f" ] && sed "s#^#  ${f##*/}: #" "$f" | head -n 40
        done
    fi
}

# -- The scenarios. Each gets its name; rc, node and state[...] are the last command's.

# An upgrade that ends in the application: both images held whole, no protocol breach, and the
# report's verdict.
upgraded_state() {
    check "mode ${state[mode]:-?}, not application" [ "${state[mode]:-}" = application ]
    check "bootloader ${state[bootloader_version]:-?}" [ "${state[bootloader_version]:-}" = 1.2 ]
    check "bootloader image ${state[bootloader_image]:-?}" [ "${state[bootloader_image]:-}" = held ]
    check "firmware image ${state[firmware_image]:-?}" [ "${state[firmware_image]:-}" = held ]
    check "${state[conduct_issues]:-?} protocol breaches" [ "${state[conduct_issues]:-}" = 0 ]
}

full_upgrade() {
    local name=$1
    start_device "$name" old-bootloader
    check "no bootloader node" wait_node
    dmesg -C
    # udev's view of each new node: the kernel's event and udev's, after the rule has run. Until
    # udev's, the node is root's alone.
    udevadm monitor --kernel --udev --subsystem-match=hidraw >"$work/$name.udev" 2>&1 &
    local monitor=$!
    cli "$name" rack upgrade --yes --wait 20
    kill "$monitor"
    wait "$monitor" 2>/dev/null
    check "exit $rc, not 0" [ "$rc" = 0 ]
    check "no full plan" has "$work/$name.out" "Plan: full"
    stop_device
    upgraded_state
    verdict_is "$name" upgraded
    # The host closes the device before the first jump takes it away, still holds it at the
    # second (whose removal the system must report), and at the last one it may or may not.
    check "report: no removal at the second jump" sh -c "sed -n '/] phase *2 of 3/,/] phase *3 of 3/p' '$work/$name.report' | grep -q '] removed '"
    check "report: $(removals "$name") removals, more than the jumps" [ "$(removals "$name")" -le 3 ]
    check "report: $(returns "$name") returns after a jump, not 2" [ "$(returns "$name")" -eq 2 ]
    check "kernel: $(disconnects) disconnects, not 3 or more" [ "$(disconnects)" -ge 3 ]
    # One re-enumeration as the kernel told it: the first jump's disconnect and what followed.
    dmesg | grep -E 'usb [0-9-]+:|hid-generic|hidraw' | awk '/USB disconnect/ { n++ } n == 1' |
        head -n 8 | sed 's/^/KERNEL /'
    # "KERNEL[68.75] add /devices/... (hidraw)", "UDEV  [68.98] add ...".
    sed -nE 's/^(KERNEL|UDEV) *\[([0-9.]+)\] +add .*\(hidraw\)$/\1 \2/p' "$work/$name.udev" |
        awk '$1 == "KERNEL" { k = $2 }
             $1 == "UDEV" && k != "" { printf "INFO udev: a new node is root'"'"'s alone for %.0f ms\n", ($2 - k) * 1000 }'
    grep -E '\] (> +JumpToApp|< +JumpToApp|open|removed|jump|waiting|back|phase) ' "$work/$name.report" |
        sed 's/^/INFO report: /'
}

firmware_only() {
    local name=$1
    start_device "$name" older-firmware
    check "no bootloader node" wait_node
    cli "$name" rack upgrade --yes --wait 20
    check "exit $rc, not 0" [ "$rc" = 0 ]
    check "no firmware-only plan" has "$work/$name.out" "Plan: firmware only"
    stop_device
    upgraded_state
    verdict_is "$name" upgraded
}

resume() {
    local name=$1
    start_device "$name" agent-running
    check "no bootloader node" wait_node
    cli "$name" rack upgrade --yes --wait 20
    check "exit $rc, not 0" [ "$rc" = 0 ]
    check "no resumed plan" has "$work/$name.out" "Plan: resume"
    stop_device
    upgraded_state
    verdict_is "$name" upgraded
}

nothing_to_do() {
    local name=$1
    start_device "$name" current
    check "no bootloader node" wait_node
    cli "$name" rack upgrade --yes --wait 20
    check "exit $rc, not 0" [ "$rc" = 0 ]
    check "no nothing plan" has "$work/$name.out" "Plan: nothing"
    stop_device
    verdict_is "$name" "nothing-to-do"
    check "firmware image ${state[firmware_image]:-?}" [ "${state[firmware_image]:-}" = held ]
    check "${state[conduct_issues]:-?} protocol breaches" [ "${state[conduct_issues]:-}" = 0 ]
}

failed_write() {
    local name=$1
    start_device "$name" older-firmware --fault drop-program-replies
    check "no bootloader node" wait_node
    cli "$name" rack upgrade --yes --wait 20
    check "exit $rc, not 1" [ "$rc" = 1 ]
    check "the failure is not named" has "$work/$name.err" "The report of this run"
    stop_device
    check "mode ${state[mode]:-?}, not bootloader" [ "${state[mode]:-}" = bootloader ]
    check "firmware image ${state[firmware_image]:-?}" [ "${state[firmware_image]:-}" = "not held" ]
    verdict_is "$name" "failed: no-answer, programming of the firmware"
}

power_loss_then_rerun() {
    local name=$1
    start_device "$name" older-firmware --power-cut-at-batch 40
    check "no bootloader node" wait_node
    cli "$name" rack upgrade --yes --wait 20
    check "first run: exit $rc, not 1" [ "$rc" = 1 ]
    ask_state
    check "after the cut: mode ${state[mode]:-?}, not off" [ "${state[mode]:-}" = off ]
    check "after the cut: a node is left" [ -z "$(bootloader_node)" ]
    report_of rack "$name"
    check "report: the removal not noticed" [ "$(removals "$name")" -ge 1 ]
    # The owner powers it on again with SHIFT held, and runs the upgrade again.
    kill -USR1 "$gadget_pid"
    check "no bootloader node after power-on" wait_node
    cli "$name-again" rack upgrade --yes --wait 20
    check "second run: exit $rc, not 0" [ "$rc" = 0 ]
    stop_device
    upgraded_state
    verdict_is "$name-again" upgraded
}

status_and_list() {
    local name=$1
    start_device "$name" current
    check "no bootloader node" wait_node
    cli "$name-list" rack list
    check "list: exit $rc, not 0" [ "$rc" = 0 ]
    check "list: not $node" [ "$(cat "$work/$name-list.out")" = "$node" ]
    cli "$name" rack status
    check "status: exit $rc, not 0" [ "$rc" = 0 ]
    check "status: no bootloader version" has "$work/$name.out" "bootloader    1.2"
    check "status: no plan" has "$work/$name.out" "Plan: nothing"
    stop_device
    check "status wrote: firmware ${state[firmware_image]:-?}" [ "${state[firmware_image]:-}" = held ]
    check "status left mode ${state[mode]:-?}" [ "${state[mode]:-}" = bootloader ]
}

# The three kinds of user. rack (plugdev) has run every scenario above.
access_without_seat_or_group() {
    local name=$1
    start_device "$name" current
    check "no bootloader node" wait_node
    cli "$name" visitor status
    check "exit $rc, not 2" [ "$rc" = 2 ]
    check "no join command" has "$work/$name.err" "sudo adduser visitor plugdev"
    check "tells to copy the rule" lacks "$work/$name.err" "/etc/udev/rules.d"
    sed 's/^/ACCESS visitor (no seat, not in plugdev): /' "$work/$name.err"
    info "node: $(ls -l "$node" | awk '{ print $1, $3, $4 }')"
}

access_in_group() {
    local name=$1
    start_device "$name" current
    check "no bootloader node" wait_node
    check "node not plugdev's: $(stat -c '%G %a' "$node")" [ "$(stat -c '%G %a' "$node")" = "plugdev 660" ]
    cli "$name" rack status
    check "exit $rc, not 0" [ "$rc" = 0 ]
    echo "ACCESS rack (no seat, in plugdev): exit $rc; $(head -n 1 "$work/$name.out")"
}

seat_session() { loginctl list-sessions --no-legend 2>/dev/null | grep -qE ' seat +seat0'; }
access_at_seat() {
    local name=$1 i
    for i in $(seq 100); do
        seat_session && break
        sleep 0.2
    done
    check "no seat session for seat" seat_session
    info "sessions: $(loginctl list-sessions --no-legend | tr -s ' ' | paste -sd ';')"
    start_device "$name" old-bootloader
    check "no bootloader node" wait_node
    check "no ACL for seat on $node" sh -c "getfacl -p '$node' 2>/dev/null | grep -q '^user:seat:rw'"
    echo "ACCESS seat (seat session on tty1, not in plugdev): $(getfacl -cp "$node" 2>/dev/null | grep '^user:seat' )"
    # The wizard, driven by the project's test user, offscreen, through the whole full upgrade.
    as seat env QT_QPA_PLATFORM=offscreen "$here/kernel_wizard_run" \
        >"$work/$name.out" 2>"$work/$name.err"
    rc=$?
    check "wizard: exit $rc, not 0" [ "$rc" = 0 ]
    echo "ACCESS seat: wizard $(tail -n 1 "$work/$name.out")"
    stop_device
    upgraded_state
}

if ! setup_gadget >"$work/setup.log" 2>&1; then
    echo "FAIL setup: the USB gadget could not be made"
    sed 's/^/  /' "$work/setup.log"
    failed=1
else
    info "$(uname -r); controller $udc; $(dpkg-query -W -f='${Package} ${Version}' hexlift)"
    # hexlift_kernel_test.only=NAME on the kernel's command line (KERNEL_TEST_ONLY) runs one.
    only=$(sed -nE 's/.*hexlift_kernel_test\.only=([^ ]+).*/\1/p' /proc/cmdline)
    scenario full-upgrade full_upgrade
    scenario firmware-only firmware_only
    scenario resume resume
    scenario nothing-to-do nothing_to_do
    scenario failed-write failed_write
    scenario power-loss-then-rerun power_loss_then_rerun
    scenario status-and-list status_and_list
    scenario access-no-seat-no-group access_without_seat_or_group
    scenario access-plugdev access_in_group
    scenario access-seat-wizard access_at_seat
fi
echo "$passed passed, $failed failed"
echo "kernel test done"
sync
echo o >/proc/sysrq-trigger
