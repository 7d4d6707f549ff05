#!/usr/bin/env bash
# Boots the project's test VM with emulated drives, runs the guest test
# programs, the program's listing, Info, Health and Error Scan functions
# and korvex scan, info and health inside it (guest_suite.sh), and checks
# their output here. Exits 77 (skipped) when
# this machine cannot run the VM at all.
set -euo pipefail
harness=$1 guest=$2 korvexpro=$3 pages=$4 korvex=$5
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
# The offscreen platform plugin lets the program run headless in the guest;
# the GBK converter writes its logs.
gconv=$(dirname "$(find /usr/lib -name GBK.so -path '*gconv*' | head -1)")
offscreen=$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -1)
# The pages' screenshots need the dialog font and fontconfig to find it.
cjk_font_dir=$(dirname "$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')")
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

# The scan disk: 256 MiB, so 2,496 blocks of 210 sectors, each read as
# 128 + 82; one bad sector in the second read of block 1000, two in block
# 1500 and the first sector of block 2000. Each failing read costs the guest
# kernel's retries, so there are few, and none near the disk's end, which
# every volume probe reads.
scan_bad=210150+315005+315200+420000
scan_rows=("1  错误在： 102 MB (LBA 210128)" "2  错误在： 153 MB (LBA 315000)"
           "3  错误在： 205 MB (LBA 420000)")
scan_failed_lbas="210128 315000 420000"
# The erase disk: 16 MiB whose writes of sectors 8000-8007 (one block) fail.
wipe_bad=8000-8007
# nvme-cli, where installed, is a second reference for the NVMe drive.
nvme_cli=()
if command -v nvme >/dev/null; then nvme_cli=(--bin nvme); fi
status=0
"$harness" --timeout 300 --out "$out" "${nvme_cli[@]}" \
  --sata @64M \
  --sata @80M,model=KVXTEST\ DISK\ 2000,serial=KVX0000001,fw=KV01,wwn=0x5000c500a1b2c3d4 \
  --sata-bad "$work/bad.img:$bad_first-$bad_last,label=bad" \
  --sata-bad "@256M:$scan_bad,label=scan" \
  --sata-bad "@16M::$wipe_bad,label=wipe" \
  --nvme @64M \
  --nvme @16M,label=worn,warning=4 \
  --usb @48M \
  --scsi @32M \
  --bin "$guest" --bin "$korvexpro" --bin "$pages" --bin "$korvex" --bin smartctl --bin hdparm \
  --bin /usr/bin/prometheus-node-exporter --bin /lib/systemd/systemd-journald --bin journalctl \
  --file "$offscreen:$offscreen" \
  --file "$gconv/GBK.so:$gconv/GBK.so" \
  --file /etc/fonts:/etc/fonts --file "$cjk_font_dir:$cjk_font_dir" \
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
succeeded pages
succeeded list
succeeded smartctl

# korvex aam on the emulated SATA drive: the IDENTIFY of the real libata
# path says no AAM (qemu has none), so the query succeeds and says so,
# --set fails, and the access-time test reads over the real disk.
validator="$here/../cli/validate_report.py" schema="$here/../../schema/korvex-report.schema.json"
grep -qx "aam_status=0" "$out/status" || { echo "in the VM, korvex aam failed"; cat "$out/aam.err"; exit 1; }
grep -qx "aam_set_status=1" "$out/status" || { echo "in the VM, korvex aam --set did not fail"; exit 1; }
grep -q "does not support AAM" "$out/aam-set.err" || { echo "korvex aam --set: $(cat "$out/aam-set.err")"; exit 1; }
grep -qx "aam_test_status=0" "$out/status" || { echo "in the VM, korvex aam --test failed"; cat "$out/aam-test.err"; exit 1; }
/usr/bin/python3 "$validator" "$schema" "$out/aam.json" "$out/aam-test.json" || exit 1
aam=$(/usr/bin/python3 -c 'import json,sys; q=json.load(open(sys.argv[1]))["result"]; t=json.load(open(sys.argv[2]))["result"]
print(q["supported"], q["current_level"], len(t["test"]["reads"]), t["test"]["average_access_us"] > 0)' \
  "$out/aam.json" "$out/aam-test.json")
[ "$aam" = "False None 800 True" ] || { echo "korvex aam in the VM: $aam"; exit 1; }
grep -q "Automatic Acoustic Management feature set" "$out/hdparm.txt" && { echo "hdparm lists AAM now: extend the korvex aam case"; exit 1; }
echo "korvex aam in the VM: no AAM on the emulated drive, --set refused, 800 reads timed"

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
expect 'Standard:  NVMe 1.4'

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
# The NVMe drive's Info and Health logs agree with smartctl -a (and nvme-cli)
# in the same VM; the Health log was written first, so the read counters
# smartctl shows may have grown since.
succeeded nvme_info
succeeded nvme_health
iconv -f GBK -t UTF-8 "$out/nvme-info.txt" | tr -d '\r' > "$out/nvme-info.utf8"
iconv -f GBK -t UTF-8 "$out/nvme-health.txt" | tr -d '\r' > "$out/nvme-health.utf8"
echo "--- /FUNCTION:INFO and /FUNCTION:HEALTH logs of $(disk nvme0) in the VM, then smartctl -a:"
cat "$out/nvme-info.utf8" "$out/nvme-health.utf8" "$out/nvme-smartctl.txt"
nfield() { sed -n "s/^$1 *: //p" "$out/nvme-info.utf8"; }
smart() { sed -n "s/^$1: *//p" "$out/nvme-smartctl.txt" | head -1; }
smart_number() { smart "$1" | sed 's/[ %].*//; s/,//g'; }
hex_of() { sed -n "s/^$1 (0x\([0-9a-fA-F]*\)).*/\1/p" "$out/nvme-smartctl.txt"; }
yes_no() { if [ "$1" -ne 0 ]; then echo yes; else echo no; fi; }
flag() { grep -F "$1" "$out/nvme-info.utf8" | head -1 | sed 's/.*: //'; }
same "$(head -1 "$out/nvme-info.utf8")" "Korvex Pro: $(smart 'Model Number') Information" "NVMe model"
same "$(nfield 'Firmware version')" "$(smart 'Firmware Version')" "NVMe firmware"
same "$(nfield 'Serial number')" "$(smart 'Serial Number')" "NVMe serial"
same "$(nfield 'Standard')" "NVMe $(smart 'NVMe Version')" "NVMe version"
oacs=$((16#$(hex_of 'Optional Admin Commands'))) frmw=$((16#$(hex_of 'Firmware Updates')))
states=$(sed -n '/^St Op/,/^$/p' "$out/nvme-smartctl.txt" | grep -c '^ *[0-9]')
same "$(flag 'S.M.A.R.T')" yes "NVMe S.M.A.R.T"
same "$(flag 'Security Mode')" "$(yes_no $((oacs & 1)))" "NVMe security (OACS bit 0)"
same "$(flag 'Firmware Upgradable')" \
  "$(yes_no $(((oacs & 4) && !((frmw & 1) && ((frmw >> 1) & 7) == 1))))" "NVMe firmware update"
same "$(flag 'Power Management')" "$(yes_no $((states > 1)))" "NVMe power states"
if [ -s "$out/nvme-id-ctrl.txt" ]; then
  same "$(flag 'Write Cache')" "$(yes_no $(($(sed -n 's/^vwc *: *//p' "$out/nvme-id-ctrl.txt") & 1)))" \
    "NVMe write cache (nvme id-ctrl vwc)"
fi
for f in 48-bit 'Read Look-Ahead' 'Native Command Queuing'; do same "$(flag "$f")" no "NVMe $f"; done
# A row's value is its next-to-last field, the threshold the one before.
cell() { awk -v id="($1)" -v back="$2" '$1 == id { print $(NF - back) }' "$out/nvme-health.utf8"; }
same "$(($(cell 00 1)))" "$(($(smart 'Critical Warning')))" "critical warning"
same "$(cell 01 1)" "$(smart_number Temperature)" "composite temperature"
same "$(cell 03 1)" "$(smart_number 'Available Spare')" "available spare"
same "$(cell 03 2)" "$(smart_number 'Available Spare Threshold')" "available spare threshold"
same "$(cell 05 1)" "$(smart_number 'Percentage Used')" "percentage used"
for pair in '30:Data Units Written' '50:Host Write Commands' '60:Controller Busy Time' \
            '70:Power Cycles' '80:Power On Hours' '90:Unsafe Shutdowns' \
            'A0:Media and Data Integrity Errors' 'B0:Error Information Log Entries'; do
  same "$(cell "${pair%%:*}" 1)" "$(smart_number "${pair#*:}")" "${pair#*:}"
done
for pair in '20:Data Units Read' '40:Host Read Commands'; do
  [ "$(cell "${pair%%:*}" 1)" -le "$(smart_number "${pair#*:}")" ] \
    || { echo "mismatch: ${pair#*:} above smartctl's"; exit 1; }
done
same "$(sed -n 's/^通电时间 *：//p' "$out/nvme-health.utf8")" "$(smart_number 'Power On Hours')" "NVMe power-on"
want=好; [ "$(($(smart 'Critical Warning')))" = 0 ] || want=失败
same "$(sed -n 's/^健康状态 *：//p' "$out/nvme-health.utf8")" "$want" "NVMe health"
echo "NVMe Info and Health logs agree with smartctl"

# korvex in the VM: its documents pass the schema; its SATA identity is
# hdparm's, its attributes smartctl's, its NVMe log smartctl -a's; the drive
# whose log reports a critical warning (reliability, 0x04) fails: status 4.
echo "--- korvex info and health in the VM:"
cat "$out/korvex-info-sata.json" "$out/korvex-health-sata.json" "$out/korvex-health-worn.json"
exited() { grep -qx "$1_status=$2" "$out/status" || { echo "in the VM, $1 did not exit $2"; exit 1; }; }
valid() {
  /usr/bin/python3 "$src/tests/cli/validate_report.py" "$src/schema/korvex-report.schema.json" \
    "$out/$1.json" || { echo "the schema refuses $1.json"; exit 1; }
}
json() { /usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$out/$1.json" "$2"; }
exited korvex_info_sata 0
exited korvex_health_sata 0
exited korvex_health_nvme 0
exited korvex_health_worn 4
exited korvex_health_worn_text 4
for doc in korvex-info-sata korvex-health-sata korvex-health-nvme korvex-health-worn; do valid "$doc"; done
same "$(json korvex-info-sata 'd["result"]["serial"]')" "$(hdparm_value 'Serial Number')" "korvex info: serial"
same "$(json korvex-info-sata 'd["result"]["firmware"]')" "$(hdparm_value 'Firmware Revision')" "korvex info: firmware"
same "$(json korvex-info-sata 'd["result"]["model"]')" "$(hdparm_value 'Model Number')" "korvex info: model"
same "$(json korvex-info-sata 'd["result"]["capacity_bytes"]')" "$(($(cat "$out/sata-sectors") * 512))" \
  "korvex info: capacity"
same "$(json korvex-info-sata 'd["result"]["features"]["smart"]')" supported "korvex info: SMART"
# id, value, worst, threshold and raw of every attribute, in smartctl's order.
same "$(json korvex-health-sata '" ".join("%d/%d/%d/%d/%d" % (a["id"], a["value"], a["worst"], a["threshold"], a["raw"]) for a in d["result"]["attributes"])')" \
  "$(sed -n '/^ID#/,/^$/p' "$out/smartctl.txt" | grep -E '^ *[0-9]+ ' \
     | awk '{ printf "%s%d/%d/%d/%d/%s", (NR > 1 ? " " : ""), $1, $4, $5, $6, $NF }')" "korvex health: attributes"
same "$(json korvex-health-sata '(d["result"]["source"], d["result"]["verdict"], d["result"]["power_on_hours"])')" \
  "('ata', 'ok', $(sed -n 's/^ *9 .* \([0-9]*\)$/\1/p' "$out/smartctl.txt"))" "korvex health: SATA verdict and power-on"
nvme_field() { json korvex-health-nvme "d[\"result\"][\"nvme\"][\"$1\"]"; }
same "$(nvme_field critical_warning)" "$(($(smart 'Critical Warning')))" "korvex health: critical warning"
same "$(nvme_field temperature_celsius)" "$(smart_number Temperature)" "korvex health: temperature"
for pair in 'available_spare_percent:Available Spare' 'available_spare_threshold_percent:Available Spare Threshold' \
            'percentage_used:Percentage Used' 'data_units_written:Data Units Written' \
            'power_on_hours:Power On Hours' 'unsafe_shutdowns:Unsafe Shutdowns' \
            'media_errors:Media and Data Integrity Errors' 'error_log_entries:Error Information Log Entries'; do
  same "$(nvme_field "${pair%%:*}")" "$(smart_number "${pair#*:}")" "korvex health: ${pair#*:}"
done
# korvex read the log after smartctl did: its read counters can only have grown.
[ "$(nvme_field data_units_read)" -ge "$(smart_number 'Data Units Read')" ] \
  || { echo "mismatch: korvex health: Data Units Read below smartctl's"; exit 1; }
same "$(json korvex-health-nvme 'd["result"]["verdict"]')" ok "korvex health: NVMe verdict"
worn_warning=$(sed -n 's/^Critical Warning: *//p' "$out/worn-smartctl.txt")
same "$(json korvex-health-worn 'd["result"]["nvme"]["critical_warning"]')" "$((worn_warning))" \
  "korvex health: the worn drive's critical warning, as smartctl reads it"
same "$((worn_warning))" 4 "the worn drive's critical warning (warning=4)"
same "$(json korvex-health-worn '(d["result"]["verdict"], d["result"]["nvme"]["critical_warning_bits"]["reliability"], d["result"]["verdict_reasons"])')" \
  "('failing', True, ['reliability degraded by media errors'])" "korvex health: the worn drive fails"
grep -q "^SMART overall-health self-assessment test result: FAILED" "$out/worn-smartctl.txt" \
  || { echo "smartctl does not fail the worn drive"; exit 1; }
grep -qx "健康状态              ：失败" "$out/korvex-health-worn.txt" \
  || { echo "korvex health of the worn drive as text: $(cat "$out/korvex-health-worn.txt")"; exit 1; }
echo "korvex info and health agree with hdparm and smartctl; the worn drive fails with status 4"

# The same readings as Prometheus metrics: promtool takes them, and every
# SATA attribute's raw value and each drive's verdict are those of the
# health documents checked above.
exited korvex_metrics 0
if command -v promtool >/dev/null; then
  promtool check metrics <"$out/metrics.prom" || { echo "promtool refuses the VM's metrics"; exit 1; }
fi
metric() {  # NAME DEVICE [LABEL=VALUE]: the sample's value
  awk -v name="$1" -v dev="device=\"$2\"" -v extra="${3:-}" \
    '$0 ~ "^" name "[{]" && index($0, dev) && (extra == "" || index($0, extra)) { print $NF }' "$out/metrics.prom"
}
for a in $(json korvex-health-sata '" ".join("%d:%d" % (a["id"], a["raw"]) for a in d["result"]["attributes"])'); do
  same "$(metric korvex_ata_attribute_raw "$(disk sata0)" "id=\"${a%%:*}\"")" "${a#*:}" "metrics: attribute ${a%%:*} raw"
done
same "$(metric korvex_health_ok "$(disk worn)")" 0 "metrics: the worn drive's verdict"
same "$(metric korvex_health_ok "$(disk sata0)")" 1 "metrics: the SATA drive's verdict"
same "$(metric korvex_scrape_ok "$(disk nvme0)")" 1 "metrics: the NVMe drive was read"
echo "korvex metrics in the VM: promtool accepts them and they agree with the health documents"
# Served by the node exporter's textfile collector in the VM: no scrape
# error, and each drive's samples hold what smartctl --json reads of it.
exited korvex_textfile 0
[ -s "$out/scrape.prom" ] || { echo "the node exporter in the VM served nothing"; cat "$out/textfile.err"; exit 1; }
same "$(awk '$1 == "node_textfile_scrape_error" { print $2 }' "$out/scrape.prom")" 0 "exporter: textfile scrape error"
for d in sata0 nvme0 worn; do
  echo "--- $(disk $d) as scraped, against smartctl --json:"
  compared=0
  /usr/bin/python3 "$here/scrape_vs_smartctl.py" "$out/scrape.prom" "$out/$d-smartctl-before.json" "$out/$d-smartctl.json" \
    "$(disk $d)" >"$out/compare-$d.txt" 2>&1 || compared=$?
  [ "$compared" = 0 ] || { cat "$out/compare-$d.txt"; exit 1; }
  echo "$(grep -c '^ok:' "$out/compare-$d.txt") values equal"
done
echo "--- scraped from the node exporter in the VM (excerpt):"
grep -E '^korvex_(device_info|health_status|temperature_celsius|power_on_seconds_total|ata_attribute_raw\{.*id="(5|9|194)"|nvme_(critical_warning\{.*read_only|percentage_used_ratio|data_written_bytes_total))' "$out/scrape.prom"

# The journal in the VM: each drive's verdict turned in the state of the
# "earlier run" gives one entry per drive, at warning priority, with its
# serial and the old and new verdict; each temperature marked critical
# there gives one entry back to normal.
exited korvex_journal_run 0
echo "--- journalctl -p warning SYSLOG_IDENTIFIER=korvex in the VM:"
cat "$out/journal.txt"
/usr/bin/python3 - "$out" sata0 nvme0 worn <<'PY' || exit 1
import json, re, sys
out = sys.argv[1]
entries = [json.loads(line) for line in open(out + '/journal.json') if line.strip()]
before = {}
for line in open(out + '/state-before'):
    m = re.match(r'(\S+) (\S+) model=.* serial=(.*)$', line.rstrip('\n'))
    if m: before[m.group(3)] = (m.group(1), m.group(2))
scrape = open(out + '/scrape.prom').read()
failures = []
verdicts = [e for e in entries if e.get('KORVEX_EVENT') == 'verdict']
temperatures = [e for e in entries if e.get('KORVEX_EVENT') == 'temperature']
if any(e.get('PRIORITY') != '4' for e in entries): failures.append('an entry not at warning priority')
for label in sys.argv[2:]:
    smart = json.load(open('%s/%s-smartctl.json' % (out, label)))
    serial = smart['serial_number']
    now = re.search(r'^korvex_health_status\{[^}]*serial="%s"[^}]*status="(\w+)"' % re.escape(serial), scrape, re.M)
    mine = [e for e in verdicts if e.get('KORVEX_SERIAL') == serial]
    if len(mine) != 1 or not now or (mine[0]['KORVEX_OLD_STATE'], mine[0]['KORVEX_NEW_STATE']) != (before[serial][0], now.group(1)):
        failures.append('%s (%s): verdict entries %s, state before %s' % (label, serial, mine, before.get(serial)))
    hot = [e for e in temperatures if e.get('KORVEX_SERIAL') == serial]
    celsius = re.search(r'^korvex_temperature_celsius\{[^}]*serial="%s"[^}]*\} (\S+)$' % re.escape(serial), scrape, re.M)
    want = 1 if celsius and float(celsius.group(1)) < 55 else 0
    if len(hot) != want or (hot and (hot[0]['KORVEX_OLD_STATE'], hot[0]['KORVEX_NEW_STATE']) != ('critical', 'normal')):
        failures.append('%s (%s): temperature entries %s' % (label, serial, hot))
if len(entries) != len(verdicts) + len(temperatures): failures.append('entries of another kind')
print('\n'.join(failures) or 'journal: %d verdict and %d temperature entries, as the state asked' % (len(verdicts), len(temperatures)))
sys.exit(1 if failures else 0)
PY
if [ -d "$out/screenshots" ]; then
  mkdir -p screenshots && cp "$out"/screenshots/*.png screenshots/
  echo "page screenshots from the VM: $PWD/screenshots"
fi
# The unattended error scan of the scan disk lists exactly its failed reads,
# and its exit status says the drive is in trouble.
exited errorscan 4
iconv -f GBK -t UTF-8 "$out/scan.txt" | tr -d '\r' > "$out/scan.utf8"
echo "--- /FUNCTION:ERRORSCAN log of $(disk scan) in the VM:"
cat "$out/scan.utf8"
same "$(grep -c '错误在' "$out/scan.utf8")" "${#scan_rows[@]}" "failed reads in the scan log"
for row in "${scan_rows[@]}"; do
  grep -qxF "$row" "$out/scan.utf8" || { echo "missing in the scan log: $row"; exit 1; }
done
same "$(sed -n 's/^损坏的块：//p' "$out/scan.utf8")" "0.1 %" "damaged share"
same "$(sed -n 's/^扫描数据       ：//p' "$out/scan.utf8")" "256 MB" "position reached"
# korvex scan of the same disk: status 4 (damaged blocks), the same failed
# reads, a document the schema accepts.
grep -qx "korvex_scan_status=4" "$out/status" || {
  echo "in the VM, korvex scan did not end with status 4:"; grep korvex_scan "$out/status"
  cat "$out/korvex-scan.err"; exit 1; }
/usr/bin/python3 "$here/../cli/validate_report.py" "$here/../../schema/korvex-report.schema.json" \
  "$out/korvex-scan.json" || { echo "the schema refuses korvex scan's JSON"; exit 1; }
same "$(/usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))["result"]
print(" ".join(str(f["lba"]) for f in d["failed_reads"]))' "$out/korvex-scan.json")" \
  "$scan_failed_lbas" "korvex scan: failed reads"
echo "korvex scan in the VM: status 4, failed reads $scan_failed_lbas"
# The self-tests: korvex's short test passed with status 0, the drive's log
# holds it and the extended one, and korvex's log is smartctl's entry for
# entry; the conveyance test the drive lacks is refused (2); the NVMe
# controller refuses self-tests (nvme-cli: Invalid Command Opcode) and korvex
# offers none (2), its error log the used entries nvme error-log lists.
exited korvex_selftest_sata 0
exited korvex_selftest_ext 0
exited korvex_selftest_conv 2
exited korvex_selftest_nvme 2
grep -q "offers no conveyance self-test" "$out/korvex-selftest-conv.err" \
  || { echo "korvex --selftest conveyance: $(cat "$out/korvex-selftest-conv.err")"; exit 1; }
grep -q "does not support self-tests" "$out/korvex-selftest-nvme.err" \
  || { echo "korvex --selftest on NVMe: $(cat "$out/korvex-selftest-nvme.err")"; exit 1; }
for doc in korvex-selftest-sata korvex-logs-sata korvex-logs-nvme; do valid "$doc"; done
same "$(json korvex-selftest-sata '(d["result"]["self_test_run"]["finished"], d["result"]["self_test_run"]["outcome"]["status"])')" \
  "(True, 'passed')" "korvex --selftest short --wait: its outcome"
echo "--- korvex's self-test log of $(disk sata1), then smartctl -l selftest:"
/usr/bin/python3 - "$out/korvex-logs-sata.json" "$out/smartctl-selftest.txt" <<'PY'
import json, re, sys
ours = json.load(open(sys.argv[1]))["result"]["self_test_log"]
types = {"short": "Short", "extended": "Extended", "conveyance": "Conveyance", "offline": "Offline"}
statuses = {"passed": "Completed without error", "aborted": "Aborted by host",
            "interrupted": "Interrupted (host reset)", "failed_read": "Completed: read failure"}
def row(e):
    kind = types[e["type"]] + (" captive" if e["captive"] else " offline")
    lba = "-" if e["first_error_lba"] is None else str(e["first_error_lba"])
    return (kind, statuses[e["status"]], "%02d%%" % e["remaining_percent"], str(e["lifetime_hours"]), lba)
theirs = []
for line in open(sys.argv[2]):
    m = re.match(r"#\s*\d+\s+(\S+ \S+)\s+(.+?)\s+(\d+%)\s+(\d+)\s+(\S+)\s*$", line)
    if m: theirs.append(m.groups())
mine = [row(e) for e in ours]
for a, b in zip(mine, theirs): print("korvex:", " | ".join(a), "   smartctl:", " | ".join(b))
if len(mine) < 2 or mine != theirs:
    print("the self-test logs differ: korvex %d entries, smartctl %d" % (len(mine), len(theirs)))
    sys.exit(1)
PY
same "$(json korvex-logs-sata '(d["result"]["error_log"]["count"], len(d["result"]["error_log"]["entries"]))')" "(0, 0)" \
  "korvex: the SATA drive's error log"
grep -q "No Errors Logged" "$out/smartctl-error.txt" || { echo "smartctl -l error: $(cat "$out/smartctl-error.txt")"; exit 1; }
same "$(json korvex-logs-nvme '(d["result"]["self_test"]["supported"], d["result"]["self_test_log"])')" \
  "({'conveyance': False, 'extended': False, 'short': False}, [])" "korvex: the NVMe controller's self-tests"
if [ -s "$out/nvme-error-log.txt" ]; then
  grep -qx "nvme_selftest_status=0" "$out/status" && { echo "nvme-cli ran a self-test on the emulated controller"; exit 1; }
  grep -q "Invalid Command Opcode" "$out/nvme-selftest.txt" || { echo "nvme device-self-test: $(cat "$out/nvme-selftest.txt")"; exit 1; }
  # nvme-cli lists every entry the controller keeps; the used ones have an error count.
  same "$(awk '$1 == "error_count" && $3 != 0 { printf "%s ", $3 }' "$out/nvme-error-log.txt")" \
    "$(json korvex-logs-nvme '"".join("%d " % e["number"] for e in d["result"]["error_log"]["entries"])')" \
    "the NVMe error log's used entries"
  echo "the NVMe error log agrees with nvme error-log ($(grep -c '^error_count' "$out/nvme-error-log.txt") entries listed)"
fi
echo "self-tests in the VM: korvex's log is smartctl's; the NVMe controller offers none"

# The history: drives known by their world wide names, the window's and
# korvex's scans of one drive side by side, the metrics' readings.
cat "$out/korvex-history.err"
for doc in korvex-history-sata korvex-history-nvme korvex-history-scan korvex-history-worn; do
  exited "${doc//-/_}" 0
  valid "$doc"
done
wwn=$(sed -n 's/^LU WWN Device Id: *//p' "$out/sata1-smartctl-i.txt" | tr -d ' ')
same "$(json korvex-history-sata '(d["result"]["drive"]["key"], d["result"]["drive"]["kind"])')" \
  "('wwn:naa.$wwn', 'wwn')" "history: the SATA drive by its world wide name (smartctl's)"
same "$(json korvex-history-sata '{r["test"] for r in d["result"]["runs"]}')" "{'health'}" "history: the SATA drive's runs"
same "$(json korvex-history-sata 'd["result"]["readings"][-1]["temperature_celsius"]')" \
  "$(json korvex-logs-sata 'd["result"]["temperature_celsius"]')" "history: the SATA drive's last temperature"
same "$(json korvex-history-nvme 'd["result"]["drive"]["key"]')" "wwn:$(cat "$out/nvme0-wwid")" \
  "history: the NVMe namespace by the kernel's identifier"
same "$(json korvex-history-nvme 'd["result"]["readings"][-1]["values"]["percentage_used"]')" \
  "$(json korvex-logs-nvme 'd["result"]["nvme"]["percentage_used"]')" "history: the NVMe drive's wear"
same "$(json korvex-history-scan 'sorted((r["program"], r["test"]) for r in d["result"]["runs"])')" \
  "[('korvex', 'scan'), ('korvexpro', 'scan')]" "history: the window's scan and korvex's"
same "$(json korvex-history-scan 'len({r["summary"]["blocks_damaged"] for r in d["result"]["runs"]}), d["result"]["regressions"]')" \
  "(1, [])" "history: both scans found the same damaged blocks, no regression"
same "$(json korvex-history-worn '(len(d["result"]["runs"]), len(d["result"]["readings"]) >= 2)')" "(0, True)" \
  "history: the metrics runs kept readings, no run"
echo "history in the VM: the drives by their world wide names, both programs' scans, the metrics' readings"
echo "vm_drives: all checks passed"
