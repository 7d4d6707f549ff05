#!/usr/bin/env bash
# Boots the project's test VM with emulated drives, runs the guest test
# program and the program's listing, Info and Health functions inside it
# (guest_suite.sh), and checks their output here. Exits 77 (skipped) when
# this machine cannot run the VM at all.
set -euo pipefail
harness=$1 guest=$2 korvexpro=$3
here=$(cd "$(dirname "$0")" && pwd)
# The offscreen platform plugin lets the program run headless in the guest;
# the GBK converter writes its logs.
gconv=$(dirname "$(find /usr/lib -name GBK.so -path '*gconv*' | head -1)")
offscreen=$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
mkdir "$out"

# The error disk fails reads of 50000-50015, away from what partition and
# volume probing read; the sectors on either side carry their own number.
bad_first=50000 bad_last=50015
truncate -s 64M "$work/bad.img"
for s in $((bad_first - 1)) $((bad_last + 1)); do
  printf 'KVX LBA %d' "$s" | dd of="$work/bad.img" bs=512 seek="$s" conv=notrunc status=none
done

status=0
"$harness" --timeout 300 --out "$out" \
  --sata @64M \
  --sata @80M,model=KVXTEST\ DISK\ 2000,serial=KVX0000001,fw=KV01 \
  --sata-bad "$work/bad.img:$bad_first-$bad_last,label=bad" \
  --nvme @64M \
  --usb @48M \
  --scsi @32M \
  --bin "$guest" --bin "$korvexpro" --bin smartctl --bin hdparm \
  --file "$offscreen:$offscreen" \
  --file "$gconv/GBK.so:$gconv/GBK.so" \
  --file "$gconv/gconv-modules.cache:$gconv/gconv-modules.cache" \
  --file "$here/guest_suite.sh:/root/suite.sh" \
  -- sh /root/suite.sh || status=$?
[ "$status" != 77 ] || exit 77
[ "$status" = 0 ] || { echo "the VM run failed (status $status)"; exit 1; }

cat "$out/status"
echo "--- korvexpro --list in the VM:"
cat "$out/list.txt"
succeeded() { grep -qx "$1_status=0" "$out/status" || { echo "in the VM, $1 failed"; exit 1; }; }
succeeded guest
succeeded list
succeeded smartctl

# Every emulated disk is listed with a sensible model and size.
disk() { awk -v label="$1" '$1 == label { print $2 }' "$out/map"; }
for label in sata0 sata1 bad usb0 scsi0 nvme0; do
  [ -n "$(disk $label)" ] || { echo "the VM's disk map lacks $label"; cat "$out/map"; exit 1; }
done
expect() { grep -q -- "$1" "$out/list.txt" || { echo "missing in the listing: $1"; exit 1; }; }
expect "$(disk sata0)  QEMU HARDDISK (67 MB)"
expect "$(disk sata1)  KVXTEST DISK 2000 (83 MB)"
expect 'Serial:    QM00001'
expect 'Standard:  ATA/ATAPI-7'
expect "$(disk bad)  QEMU HARDDISK (67 MB)"
expect "$(disk usb0)  .* (50 MB)"
expect "$(disk scsi0)  .* (33 MB)"
expect "$(disk nvme0)  QEMU NVMe Ctrl (67 MB)"

echo "--- /FUNCTION:INFO and /FUNCTION:HEALTH logs of $(disk sata0) in the VM (GBK):"
succeeded info
succeeded health
iconv -f GBK -t UTF-8 "$out/info.txt" | tr -d '\r' > "$out/info.utf8"
iconv -f GBK -t UTF-8 "$out/health.txt" | tr -d '\r' > "$out/health.utf8"
cat "$out/info.utf8" "$out/health.utf8"

# The logs agree with hdparm and smartctl run in the same VM.
field() { sed -n "s/^$1 *: //p" "$out/info.utf8"; }
hdparm_value() { sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" "$out/hdparm.txt" | sed 's/[[:space:]]*$//'; }
same() { [ "$1" = "$2" ] || { echo "mismatch: $3: '$1' vs '$2'"; exit 1; }; }
same "$(field 'Firmware version')" "$(hdparm_value 'Firmware Revision')" firmware
same "$(field 'Serial number')" "$(hdparm_value 'Serial Number')" serial
udma=$(grep -o 'udma[0-9]' "$out/hdparm.txt" | tail -1 | tr -dc 0-9)
selected=$(grep -o '\*udma[0-9]' "$out/hdparm.txt" | tr -dc 0-9)
same "$(field 'Supported mode' | sed -n 's/^UDMA 模式 \([0-9]\).*/\1/p')" "$udma" "supported mode"
same "$(field 'Current mode' | sed -n 's/^UDMA 模式 \([0-9]\).*/\1/p')" "$selected" "current mode"
for pair in 'S.M.A.R.T:SMART feature set' '48-bit Address:48-bit Address feature set' \
            'Write Cache:Write cache' 'Native Command Queuing (NCQ):Native Command Queueing' \
            'Security Mode:Security Mode feature set' 'Power Management:Power Management feature set'; do
  label=${pair%%:*} feature=${pair#*:}
  want=no; sed -n '/Commands\/features:/,$p' "$out/hdparm.txt" | grep -q "	$feature\|  $feature" && want=yes
  same "$(grep -F "$label" "$out/info.utf8" | head -1 | sed 's/.*: //')" "$want" "$label"
done
# Every smartctl attribute: id, value, worst, threshold and raw in the Health log.
rows=0
while read -r id name flag value worst thresh rest; do
  raw=${rest##* }
  row=$(printf '(%02X)' "$id")
  grep -q "^$row .* $((10#$value)) *$((10#$worst)) *$((10#$thresh)) *$raw " "$out/health.utf8" \
    || { echo "attribute $id ($value $worst $thresh $raw) missing in the Health log"; exit 1; }
  rows=$((rows + 1))
done < <(sed -n '/^ID#/,/^$/p' "$out/smartctl.txt" | grep -E '^ *[0-9]+ ')
[ "$rows" -gt 0 ] || { echo "smartctl printed no attributes"; exit 1; }
echo "Info and Health logs agree with hdparm and smartctl ($rows attributes)"
echo "vm_drives: all checks passed"
