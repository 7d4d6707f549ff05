# Runs inside the test VM (busybox sh): the guest test programs (the logic,
# and the pages offscreen), then the program's disk listing, Info, Health
# and Error Scan functions and korvex scan, info and health, beside hdparm
# and smartctl.
# run_vm_suite.sh checks what lands in $KVX_VM_OUT.
out=$KVX_VM_OUT
cp "$KVX_VM_MAP" "$out/map"
kvx_vm_guest --gtest_brief=0 2>&1
echo "guest_status=$?" >"$out/status"
kvx_vm_guest_pages --gtest_brief=0 2>&1
echo "pages_status=$?" >>"$out/status"
korvexpro --list >"$out/list.txt" 2>&1
echo "list_status=$?" >>"$out/status"
sata=$(sed -n "s|^\[\([0-9]*\)\] $KVX_VM_SATA0 .*|\1|p" "$out/list.txt")
export XDG_CONFIG_HOME=/tmp/config
# The history both programs keep of every run and reading.
export KORVEX_STATE_DIR=/tmp/history
korvexpro /DISK:$sata /FUNCTION:INFO /LOG:$out/info.txt /QUIT 2>/dev/null
echo "info_status=$?" >>"$out/status"
korvexpro /DISK:$sata /FUNCTION:HEALTH /LOG:$out/health.txt /QUIT 2>/dev/null
echo "health_status=$?" >>"$out/status"
nvme=$(sed -n "s|^\[\([0-9]*\)\] $KVX_VM_NVME0 .*|\1|p" "$out/list.txt")
korvexpro /DISK:$nvme /FUNCTION:INFO /LOG:$out/nvme-info.txt /QUIT 2>/dev/null
echo "nvme_info_status=$?" >>"$out/status"
korvexpro /DISK:$nvme /FUNCTION:HEALTH /LOG:$out/nvme-health.txt /QUIT 2>/dev/null
echo "nvme_health_status=$?" >>"$out/status"
smartctl -a "$KVX_VM_NVME0_CTRL" >"$out/nvme-smartctl.txt"
nvme id-ctrl "$KVX_VM_NVME0_CTRL" >"$out/nvme-id-ctrl.txt" 2>/dev/null
# korvex on the SATA and NVMe drives, and on the NVMe drive whose log
# reports a critical warning.
korvex info --device "$KVX_VM_SATA0" --json >"$out/korvex-info-sata.json"
echo "korvex_info_sata_status=$?" >>"$out/status"
cat "/sys/block/${KVX_VM_SATA0#/dev/}/size" >"$out/sata-sectors"
korvex health --device "$KVX_VM_SATA0" --json >"$out/korvex-health-sata.json"
echo "korvex_health_sata_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_NVME0" --json >"$out/korvex-health-nvme.json"
echo "korvex_health_nvme_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_WORN" --json >"$out/korvex-health-worn.json"
echo "korvex_health_worn_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_WORN" >"$out/korvex-health-worn.txt"
echo "korvex_health_worn_text_status=$?" >>"$out/status"
korvex metrics --device "$KVX_VM_SATA0" --device "$KVX_VM_NVME0" --device "$KVX_VM_WORN" \
  >"$out/metrics.prom" 2>"$out/metrics.err"
echo "korvex_metrics_status=$?" >>"$out/status"
smartctl -a "$KVX_VM_WORN_CTRL" >"$out/worn-smartctl.txt"
# The same disks through the node exporter's textfile collector, scraped
# over loopback, beside smartctl's JSON of each.
# smartctl reads before and after korvex: the NVMe data counters grow
# with the reads of the run itself.
smartctl_json() {  # SUFFIX
  smartctl -a -j "$KVX_VM_SATA0" >"$out/sata0-smartctl$1.json"
  smartctl -a -j "$KVX_VM_NVME0" >"$out/nvme0-smartctl$1.json"
  smartctl -a -j "$KVX_VM_WORN" >"$out/worn-smartctl$1.json"
}
ip link set lo up
mkdir -p /tmp/textfile /tmp/state
smartctl_json -before
korvex metrics --textfile /tmp/textfile/korvex.prom --state-dir /tmp/state \
  --device "$KVX_VM_SATA0" --device "$KVX_VM_NVME0" --device "$KVX_VM_WORN" 2>"$out/textfile.err"
echo "korvex_textfile_status=$?" >>"$out/status"
smartctl_json ""
prometheus-node-exporter --web.listen-address=127.0.0.1:9100 --collector.disable-defaults \
  --collector.textfile --collector.textfile.directory=/tmp/textfile >/tmp/exporter.log 2>&1 &
exporter=$!
for _ in $(seq 50); do
  wget -q -O "$out/scrape.prom" http://127.0.0.1:9100/metrics 2>/dev/null && break
  rm -f "$out/scrape.prom"
  sleep 0.2
done
kill $exporter
# The journal: the state the first run kept, each verdict turned (ok to
# failing, anything else to ok) and each temperature marked critical, as if
# an earlier run had seen that; the next run tells the journal of each.
# journald wants a machine id and the cgroup tree, which this init has not.
cat /proc/sys/kernel/random/uuid | tr -d - >/etc/machine-id
mount -t cgroup2 none /sys/fs/cgroup
mkdir -p /run/systemd/journal
systemd-journald >"$out/journald.log" 2>&1 &
journald=$!
for _ in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done
sed -i -e 's/^ok /WAS_OK /' -e 's/^[a-z]* /ok /' -e 's/^WAS_OK /failing /' -e 's/^\([a-z]*\) normal /\1 critical /' \
  /tmp/state/metrics-state
cp /tmp/state/metrics-state "$out/state-before"
korvex metrics --textfile /tmp/textfile/korvex.prom --state-dir /tmp/state \
  --device "$KVX_VM_SATA0" --device "$KVX_VM_NVME0" --device "$KVX_VM_WORN" 2>"$out/journal-run.err"
echo "korvex_journal_run_status=$?" >>"$out/status"
journalctl --sync 2>/dev/null
journalctl --directory=/run/log/journal --output=json --no-pager SYSLOG_IDENTIFIER=korvex >"$out/journal.json"
journalctl --directory=/run/log/journal --no-pager -p warning SYSLOG_IDENTIFIER=korvex >"$out/journal.txt"
kill $journald
scan=$(sed -n "s|^\[\([0-9]*\)\] $KVX_VM_SCAN .*|\1|p" "$out/list.txt")
korvexpro /DISK:$scan /FUNCTION:ERRORSCAN /START /LOG:$out/scan.txt /QUIT 2>/dev/null
echo "errorscan_status=$?" >>"$out/status"
korvex scan --device "$KVX_VM_SCAN" --json --quiet >"$out/korvex-scan.json" 2>"$out/korvex-scan.err"
echo "korvex_scan_status=$?" >>"$out/status"
korvex aam --device "$KVX_VM_SATA0" --json >"$out/aam.json" 2>"$out/aam.err"
echo "aam_status=$?" >>"$out/status"
korvex aam --device "$KVX_VM_SATA0" --set 200 >/dev/null 2>"$out/aam-set.err"
echo "aam_set_status=$?" >>"$out/status"
korvex aam --device "$KVX_VM_SATA0" --test --json --quiet >"$out/aam-test.json" 2>"$out/aam-test.err"
echo "aam_test_status=$?" >>"$out/status"
hdparm -I "$KVX_VM_SATA0" >"$out/hdparm.txt" 2>/dev/null
smartctl -A -v 190,raw48 "$KVX_VM_SATA0" >"$out/smartctl.txt"
echo "smartctl_status=$?" >>"$out/status"
# The drive's own self-tests: a short one started and followed by korvex on
# the second SATA drive, then an extended one left to the drive (the emulated
# drive completes both at once), the log beside smartctl's; the NVMe
# controller offers none, and its error log beside nvme-cli's.
korvex health --device "$KVX_VM_SATA1" --selftest short --wait --json \
  >"$out/korvex-selftest-sata.json" 2>"$out/korvex-selftest-sata.err"
echo "korvex_selftest_sata_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_SATA1" --selftest extended >/dev/null 2>"$out/korvex-selftest-ext.err"
echo "korvex_selftest_ext_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_SATA1" --selftest conveyance >/dev/null 2>"$out/korvex-selftest-conv.err"
echo "korvex_selftest_conv_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_SATA1" --json >"$out/korvex-logs-sata.json"
echo "korvex_logs_sata_status=$?" >>"$out/status"
smartctl -l selftest "$KVX_VM_SATA1" >"$out/smartctl-selftest.txt"
smartctl -l error "$KVX_VM_SATA1" >"$out/smartctl-error.txt"
korvex health --device "$KVX_VM_NVME0" --selftest short >/dev/null 2>"$out/korvex-selftest-nvme.err"
echo "korvex_selftest_nvme_status=$?" >>"$out/status"
korvex health --device "$KVX_VM_NVME0" --json >"$out/korvex-logs-nvme.json"
if command -v nvme >/dev/null; then
  nvme device-self-test "$KVX_VM_NVME0_CTRL" -s 1 >"$out/nvme-selftest.txt" 2>&1
  echo "nvme_selftest_status=$?" >>"$out/status"
  nvme error-log "$KVX_VM_NVME0_CTRL" >"$out/nvme-error-log.txt" 2>&1
fi
# What the runs above kept: the SATA drive known by its world wide name, the
# NVMe namespace by the kernel's identifier; the scans of the window and of
# korvex side by side; the readings of the metrics runs in their own folder.
korvex history --device "$KVX_VM_SATA1" --json >"$out/korvex-history-sata.json" 2>"$out/korvex-history.err"
echo "korvex_history_sata_status=$?" >>"$out/status"
smartctl -i "$KVX_VM_SATA1" >"$out/sata1-smartctl-i.txt"
korvex history --device "$KVX_VM_NVME0" --json >"$out/korvex-history-nvme.json" 2>>"$out/korvex-history.err"
echo "korvex_history_nvme_status=$?" >>"$out/status"
cat "/sys/block/${KVX_VM_NVME0#/dev/}/wwid" >"$out/nvme0-wwid" 2>/dev/null
korvex history --device "$KVX_VM_SCAN" --json >"$out/korvex-history-scan.json" 2>>"$out/korvex-history.err"
echo "korvex_history_scan_status=$?" >>"$out/status"
korvex history --state-dir /tmp/state --device "$KVX_VM_WORN" --json >"$out/korvex-history-worn.json" \
  2>>"$out/korvex-history.err"
echo "korvex_history_worn_status=$?" >>"$out/status"
