#!/usr/bin/env bash
# Boots the VM rig with emulated drives, runs the guest test program and
# the disk listing inside it, and checks the listing here.
set -euo pipefail
vmrig=$1 guest=$2 korvexpro=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$vmrig" --timeout 300 --out "$out" \
  --sata @64M \
  --sata @80M,model=KVXTEST\ DISK\ 2000,serial=KVX0000001,fw=KV01 \
  --nvme @64M \
  --usb @48M \
  --bin "$guest" --bin "$korvexpro" --bin smartctl --bin hdparm \
  -- 'kvx_vm_guest --gtest_brief=0 2>&1; echo "guest_status=$?" > $VMRIG_OUT/status;
      korvexpro --list > $VMRIG_OUT/list.txt 2>&1; echo "list_status=$?" >> $VMRIG_OUT/status'

cat "$out/status"
echo "--- korvexpro --list in the VM:"
cat "$out/list.txt"
grep -qx 'guest_status=0' "$out/status"
grep -qx 'list_status=0' "$out/status"

# Every emulated disk is listed with a sensible model and size.
expect() { grep -q -- "$1" "$out/list.txt" || { echo "missing in the listing: $1"; exit 1; }; }
expect '/dev/sda  QEMU HARDDISK (67 MB)'
expect '/dev/sdb  KVXTEST DISK 2000 (83 MB)'
expect 'Serial:    QM00001'
expect 'Standard:  ATA/ATAPI-7'
expect '/dev/sdc  .* (50 MB)'
expect '/dev/nvme0n1  QEMU NVMe Ctrl (67 MB)'
echo "vm_rig_drives: all checks passed"
