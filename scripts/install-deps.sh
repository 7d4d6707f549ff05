#!/usr/bin/env bash
# Installs what building, running and testing Korvex Pro needs (Debian 12, as root).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n qt6-wayland libblkid-dev libmount-dev libnvme-dev libsystemd-dev liburing-dev libsqlite3-dev libjson-c-dev libssl-dev nvme-cli libgtest-dev libgmock-dev libfuse3-dev
  fonts-noto-cjk fonts-wqy-microhei fonts-liberation2
  desktop-file-utils appstream man-db librsvg2-bin
  util-linux fdisk e2fsprogs dosfstools btrfs-progs lvm2 mdadm
  qemu-system-x86 busybox-static xz-utils zstd smartmontools hdparm fio stress-ng
  sysstat python3-jsonschema prometheus prometheus-node-exporter curl systemd
  xvfb libxcb1-dev x11-utils
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-text tests run under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
  locale-gen
fi
