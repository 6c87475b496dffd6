#!/usr/bin/env bash
# The upgrader through a real kernel: a Debian 12 guest under QEMU (TCG) with the project's .deb
# installed by apt, whose own kernel sees the simulated R-482-6 as a USB device (dummy_hcd and a
# configfs HID function), runs the scenarios of tests/kernel/guest/ and powers off. Prints the
# guest's result lines and, last, "N passed, N failed"; exits 1 when anything failed, the guest
# hung, or it could not be built.
#
# Usage: tools/kernel-test.sh [build-dir]   (default: build, as `make` uses)
# KERNEL_TEST_TIMEOUT (seconds, default 900) bounds the guest's run; KERNEL_TEST_ONLY=NAME runs
# only the scenario of that name.
#
# The guest's root is built in two layers, each cached in BUILD/kernel-test/ under a hash of its
# inputs: the base (debootstrap, the kernel, its initrd) and the image (the base with the .deb,
# the gadget program and the scenarios). A run whose inputs did not change starts at the boot.
# The archive's address is taken from this machine's apt configuration at run time and is
# masked in everything this script prints or keeps.
set -euo pipefail
# debootstrap, the chroot and its mounts need root.
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=KERNEL_TEST_TIMEOUT,KERNEL_TEST_ONLY,BUILD "$0" "$@"
cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath -m "${1:-${BUILD:-build}}")
cache=$build/kernel-test
guest_files=$top/tests/kernel/guest
timeout_s=${KERNEL_TEST_TIMEOUT:-900}
mkdir -p "$cache"

started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }
fail_setup() {
    echo "kernel test: $1" >&2
    echo "0 passed, 1 failed"
    exit 1
}

# The Debian archive this machine installs from: the first "deb" source for bookworm, from the
# deb822 files or the one-line lists.
mirror_from_apt() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS=""; FS="\n" }
             {
               types=""; uris=""; suites=""
               for (i = 1; i <= NF; i++) {
                 if ($i ~ /^Types:/) types=$i
                 if ($i ~ /^URIs:/) uris=$i
                 if ($i ~ /^Suites:/) suites=$i
               }
               if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites ~ /[ \t]bookworm([ \t]|$)/) {
                 sub(/^URIs:[ \t]*/, "", uris); split(uris, u, /[ \t]+/); print u[1]; exit
               }
             }' "$f"
    done
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
        sed -E 's/\[[^]]*\]//' | awk '$1 == "deb" && $3 == "bookworm" { print $2 }'
}
mirror=$(mirror_from_apt | head -n 1 || true)
[ -n "$mirror" ] || fail_setup "no bookworm source in this machine's apt configuration"
mirror_host=$(sed -E 's#^[a-z]+://([^/]+).*#\1#' <<<"$mirror")
# Everything this script passes on from the tools it runs goes through here.
mask() { sed -u -e "s#${mirror}#<archive>#g" -e "s#${mirror_host}#<archive>#g"; }

echo "== kernel test: setup and build ($(elapsed))"
tools/setup-deps.sh
tools/setup-deps.sh kernel 2>&1 | mask

# The chroot's mounts, undone however the script ends.
mounted=()
chroot_mounts() {
    local root=$1
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
    mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
}
chroot_unmount() {
    local m
    for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
    mounted=()
}
trap chroot_unmount EXIT
in_root() { # in_root ROOT COMMAND...: a command in the guest's root, quiet and non-interactive
    local root=$1
    shift
    DEBIAN_FRONTEND=noninteractive LC_ALL=C chroot "$root" "$@"
}
# While the root is built, apt may read the archive; before it is kept, every trace of the
# archive's address goes: the sources, the lists, apt's caches.
with_archive() { echo "deb $mirror bookworm main" >"$1/etc/apt/sources.list"; }
without_archive() {
    local root=$1
    rm -rf "$root"/etc/apt/sources.list "$root"/var/lib/apt/lists/* "$root"/var/cache/apt/*.bin
    rm -rf "$root"/var/cache/apt/archives/*.deb "$root/var/log/bootstrap.log"
    : >"$root/etc/apt/sources.list"
    if grep -rlsF "$mirror_host" "$root/etc" "$root/var" >"$cache/traces.txt"; then
        fail_setup "the archive's address is left in the root: $(head -n 3 "$cache/traces.txt")"
    fi
}

# Layer 1, the base: a minimal bookworm with systemd, udev, logind and the kernel, whose initrd
# holds only what finds the root (virtio's disk and ext4): a small initrd boots faster under TCG.
base_packages=systemd,systemd-sysv,udev,dbus,libpam-systemd,kmod,usbutils,acl,procps,psmisc
base_hash=$(sed -n '/^# Layer 1/,/^# Layer 2/p' "$top/tools/kernel-test.sh" | sha256sum | cut -c1-16)
base=$cache/base-$base_hash
if [ ! -f "$base/.complete" ]; then
    echo "== building the guest's base root ($(elapsed)); a few minutes"
    rm -rf "$cache"/base-* "$cache"/image-*
    if ! debootstrap --variant=minbase --include="$base_packages" bookworm "$base.tmp" "$mirror" \
        2>&1 | mask >"$cache/debootstrap.log"; then
        tail -n 20 "$cache/debootstrap.log"
        fail_setup "debootstrap failed (log: $cache/debootstrap.log)"
    fi
    mkdir -p "$base.tmp/etc/initramfs-tools/conf.d"
    echo "MODULES=list" >"$base.tmp/etc/initramfs-tools/conf.d/hexlift-kernel-test.conf"
    printf '%s\n' virtio_pci virtio_blk ext4 >>"$base.tmp/etc/initramfs-tools/modules"
    chroot_mounts "$base.tmp"
    with_archive "$base.tmp"
    { in_root "$base.tmp" apt-get -qq update &&
        in_root "$base.tmp" apt-get -qq install -y --no-install-recommends linux-image-amd64 \
            initramfs-tools; } 2>&1 | mask | grep -vE '^(Selecting|Preparing|Unpacking|Setting up|Processing)' || true
    chroot_unmount
    ls "$base.tmp"/boot/vmlinuz-* >/dev/null 2>&1 || fail_setup "no kernel in the guest's root"
    without_archive "$base.tmp"
    touch "$base.tmp/.complete"
    mv "$base.tmp" "$base"
fi

# The package and the programs the guest runs besides it.
make package BUILD="$build" 2>&1 | tail -n 3
debs=("$build"/hexlift_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail_setup "expected one .deb in $build"
deb=${debs[0]}
gadget=$build/tests/kernel/r482_gadget
wizard=$build/tests/kernel/kernel_wizard_run
[ -x "$gadget" ] || fail_setup "$gadget was not built"
[ -x "$wizard" ] || fail_setup "$wizard was not built"

# Layer 2, the image: the base, the package installed by apt from the archive (its Depends
# resolved on a clean system), the gadget program, the scenarios and the guest's set-up.
image_hash=$( (echo "$base_hash"; cat "$top/tools/kernel-test.sh"; sha256sum "$deb" "$gadget" "$wizard";
               find "$guest_files" -type f | sort | xargs sha256sum) | sha256sum | cut -c1-16)
image=$cache/image-$image_hash
if [ ! -f "$image/root.img" ]; then
    echo "== building the guest's image ($(elapsed))"
    rm -rf "$cache"/image-* "$cache/root.tmp"
    cp -a "$base" "$cache/root.tmp"
    root=$cache/root.tmp
    cp "$deb" "$root/tmp/"
    chroot_mounts "$root"
    with_archive "$root"
    in_root "$root" apt-get -qq update 2>&1 | mask
    if ! in_root "$root" apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" \
        2>&1 | mask >"$cache/apt-install.log"; then
        chroot_unmount
        mask <"$cache/apt-install.log" | tail -n 20
        fail_setup "apt-get install ./$(basename "$deb") failed in the guest's root"
    fi
    mask <"$cache/apt-install.log" | grep -E '^(The following NEW|[0-9]+ upgraded)' || true
    rm -f "$root/tmp/$(basename "$deb")"
    # What the test programs need beyond the package (the wizard's test user types and clicks
    # through Qt's test module); installed after it, so that its Depends were resolved alone.
    in_root "$root" apt-get install -y -qq --no-install-recommends libqt6test6 2>&1 |
        mask >>"$cache/apt-install.log" || fail_setup "libqt6test6 did not install in the guest"
    mkdir -p "$root/opt/hexlift-kernel-test"
    cp "$gadget" "$wizard" "$guest_files"/* "$root/opt/hexlift-kernel-test/"
    in_root "$root" /opt/hexlift-kernel-test/configure-guest.sh
    chroot_unmount
    without_archive "$root"
    mkdir -p "$image.tmp"
    cp "$root"/boot/vmlinuz-* "$image.tmp/vmlinuz"
    cp "$root"/boot/initrd.img-* "$image.tmp/initrd.img"
    # An image of the tree without a loop device: the build machine needs no mount rights.
    mkfs.ext4 -q -F -L hexlift-guest -d "$root" "$image.tmp/root.img" 3G
    rm -rf "$root"
    mv "$image.tmp" "$image"
fi

# The boot: the guest's own kernel and initrd, the serial console to a log kept in the build
# folder, writes to a throwaway layer (-snapshot) so the cached image stays as built.
echo "== booting the guest ($(elapsed)); serial log: $cache/serial.log"
serial=$cache/serial.log
rm -f "$serial"
boot_started=$(date +%s)
set +e
timeout -k 10 "$timeout_s" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max -smp 2 -m 1536 \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=4 systemd.mask=serial-getty@ttyS0.service systemd.show_status=0${KERNEL_TEST_ONLY:+ hexlift_kernel_test.only=$KERNEL_TEST_ONLY}" \
    -drive "file=$image/root.img,if=virtio,format=raw" -snapshot \
    -display none -serial "file:$serial" -monitor none -no-reboot \
    -nic none
qemu_status=$?
set -e
boot_time=$(($(date +%s) - boot_started))

# The guest's lines: "PASS name (time)", "FAIL name (time): why", its own closing line.
grep -aE '^(PASS|FAIL|KERNEL|ACCESS|INFO)' "$serial" | tr -d '\r' || true
passed=$(grep -acE '^PASS ' "$serial" || true)
failed=$(grep -acE '^FAIL ' "$serial" || true)
if ! grep -aqE '^kernel test done' "$serial"; then
    if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
        echo "FAIL guest: no end within ${timeout_s} s; it was stopped (see $serial)"
    else
        echo "FAIL guest: it ended (QEMU status $qemu_status) before the scenarios finished (see $serial)"
    fi
    failed=$((failed + 1))
fi
echo "guest run: ${boot_time} s; whole kernel test: $(elapsed)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
