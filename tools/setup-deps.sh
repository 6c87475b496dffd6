#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing; quiet when all is there.
# `setup-deps.sh windows` adds what the Windows cross-build and its tests under Wine need;
# `setup-deps.sh kernel` what `make kernel-test` needs to build a Debian guest and boot it.
set -euo pipefail
# libcli11-dev and nlohmann-json3-dev: the programs' options and the command line's JSON lines
# (headers only: the Windows build reads them too); dbus and python3-dbusmock: the host session's
# tests, on buses of their own.
packages=(build-essential cmake pkg-config qt6-base-dev libhidapi-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang clang-format fonts-liberation xvfb librsvg2-bin libxcb1-dev
          libcli11-dev nlohmann-json3-dev dbus python3-dbusmock)
if [ "${1:-}" = windows ]; then
    packages+=(g++-mingw-w64-x86-64-posix googletest wine64 fonts-wine python3 zip xdotool
              imagemagick)
fi
# qemu-system-x86 boots the guest (TCG: no hardware virtualisation needed), debootstrap builds its
# root, e2fsprogs turns that into an image without a loop device, qemu-utils makes the copy-on-
# write layer a run writes to, so that the cached image stays as it was built.
if [ "${1:-}" = kernel ]; then
    packages+=(qemu-system-x86 qemu-utils debootstrap e2fsprogs debian-archive-keyring)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold dpkg's lock for a while (two setups at once, an unattended upgrade).
lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
