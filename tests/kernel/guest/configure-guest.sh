#!/bin/sh
# Run once in the guest's root while the image is built: its name and disk, the three users the
# scenarios act as, the seat's autologin, and the service that runs the scenarios at boot.
set -eu
here=/opt/hexlift-kernel-test

echo hexlift-guest >/etc/hostname
printf '127.0.0.1 localhost\n127.0.1.1 hexlift-guest\n' >/etc/hosts
echo "/dev/vda / ext4 rw,noatime 0 1" >/etc/fstab

# seat: logged in at the first console, so logind gives it the seat and udev's uaccess its ACL.
# rack: no seat session (a script, cron, SSH), in the group the package's rule names.
# visitor: neither.
useradd -m -s /bin/bash seat
useradd -m -s /bin/bash -G plugdev rack
useradd -m -s /bin/bash visitor

mkdir -p /etc/systemd/system/getty@tty1.service.d
cat >/etc/systemd/system/getty@tty1.service.d/autologin.conf <<'UNIT'
[Service]
ExecStart=
ExecStart=-/sbin/agetty --autologin seat --noclear %I $TERM
UNIT

install -m 644 "$here/hexlift-kernel-test.service" /etc/systemd/system/
systemctl enable hexlift-kernel-test.service getty@tty1.service
# Timers that would compete for the one slow CPU while the scenarios run.
systemctl mask apt-daily.timer apt-daily-upgrade.timer e2scrub_all.timer fstrim.timer \
    man-db.timer dpkg-db-backup.timer systemd-tmpfiles-clean.timer
