#!/usr/bin/env bash
# Boots the VM rig with emulated drives, runs the guest test program and
# the disk listing inside it, and checks the listing here.
set -euo pipefail
vmrig=$1 guest=$2 korvexpro=$3
# The offscreen platform plugin lets the program run headless in the guest;
# the GBK converter writes its logs.
gconv=$(dirname "$(find /usr/lib -name GBK.so -path '*gconv*' | head -1)")
qtplugins=$(dirname "$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -1)")")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$vmrig" --timeout 300 --out "$out" \
  --sata @64M \
  --sata @80M,model=KVXTEST\ DISK\ 2000,serial=KVX0000001,fw=KV01 \
  --nvme @64M \
  --usb @48M \
  --bin "$guest" --bin "$korvexpro" --bin smartctl --bin hdparm \
  --file "$qtplugins/platforms:$qtplugins/platforms" \
  --file "$gconv:$gconv" \
  -- 'kvx_vm_guest --gtest_brief=0 2>&1; echo "guest_status=$?" > $VMRIG_OUT/status;
      korvexpro --list > $VMRIG_OUT/list.txt 2>&1; echo "list_status=$?" >> $VMRIG_OUT/status;
      sata=$(sed -n "s|^\[\([0-9]*\)\] /dev/sda .*|\1|p" $VMRIG_OUT/list.txt);
      export XDG_CONFIG_HOME=/tmp/config;
      korvexpro /DISK:$sata /FUNCTION:INFO /LOG:$VMRIG_OUT/info.txt /QUIT 2>/dev/null;
      echo "info_status=$?" >> $VMRIG_OUT/status;
      korvexpro /DISK:$sata /FUNCTION:HEALTH /LOG:$VMRIG_OUT/health.txt /QUIT 2>/dev/null;
      echo "health_status=$?" >> $VMRIG_OUT/status;
      hdparm -I /dev/sda > $VMRIG_OUT/hdparm.txt 2>/dev/null;
      smartctl -A -v 190,raw48 /dev/sda > $VMRIG_OUT/smartctl.txt'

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

echo "--- /FUNCTION:INFO and /FUNCTION:HEALTH logs of /dev/sda in the VM (GBK):"
grep -qx 'info_status=0' "$out/status"
grep -qx 'health_status=0' "$out/status"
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
echo "vm_rig_drives: all checks passed"
