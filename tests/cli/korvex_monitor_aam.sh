#!/usr/bin/env bash
# korvex monitor and korvex aam: the monitor's bytes over a loop device
# under a dd load against what dd moved and the kernel's own counters of
# that device, all disks as JSON the schema accepts, AAM on a loop device
# (not supported: the query works, --set fails), and the refusals.
# usage: korvex_monitor_aam.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"

k=$korvex
img=$work/disk.img
truncate -s 96M "$img"
mib=$((1024 * 1024))

expect "monitor --help" 0 "" "$k" monitor --help
grep -q "usage: korvex monitor" "$work/out" || fail "monitor --help: $(head -c 200 "$work/out")"
expect "aam --help" 0 "" "$k" aam --help
for bad in 1,5 0 -1 1.5 x; do
  expect "monitor --seconds $bad" 2 "--seconds takes a whole number" "$k" monitor --all --seconds "$bad"
done
expect "monitor without --seconds" 2 "--seconds N is needed" "$k" monitor --all
expect "monitor --interval-ms 5" 2 "--interval-ms takes" "$k" monitor --all --seconds 1 --interval-ms 5
expect "monitor without a disk" 2 "give --device PATH or --all" "$k" monitor --seconds 1
expect "monitor --device and --all" 2 "give --device PATH or --all" \
  "$k" monitor --all --device "$img" --seconds 1
expect "monitor of an image file" 2 "the kernel keeps no counters" \
  "$k" monitor --device "$img" --seconds 1
for bad in 127 255 200x; do
  expect "aam --set $bad" 2 "--set takes a level from 128 to 254" "$k" aam --device "$img" --set "$bad"
done

# All disks: every sample's sum is its disks' sum.
expect "monitor --all" 0 "" "$k" monitor --all --seconds 1 --interval-ms 250 --json && valid monitor_all
same "monitor --all: all_disks" "$(field "$work/monitor_all.json" 'd["result"]["all_disks"]')" True
same "monitor --all: samples" "$(field "$work/monitor_all.json" 'len(d["result"]["samples"])')" 4
same "monitor --all: each sum is its disks' sum" "$(field "$work/monitor_all.json" \
  'all(s["read_bytes"] == sum(x["read_bytes"] for x in s["disks"]) and s["writes"] == sum(x["writes"] for x in s["disks"]) for s in d["result"]["samples"])')" True

if need_root "monitor and aam of a loop device"; then
  loop_over "$img"
  udevadm settle 2>/dev/null
  name=$(basename "$(readlink -f "$loop")")
  stat_field() { awk -v f="$1" '{ print $f }' "/sys/block/$name/stat"; }

  # The monitor samples for 4 s; dd reads 48 MiB uncached in its middle.
  sectors_before=$(stat_field 3)
  timeout "$limit" "$k" monitor --device "$loop" --seconds 4 --interval-ms 500 --json \
    >"$work/monitor.json" 2>"$work/monitor.err" &
  monitor=$!
  sleep 1.5
  dd if="$loop" of=/dev/null bs=1M count=48 iflag=direct status=none || fail "dd of $loop"
  status=0
  wait "$monitor" || status=$?
  sectors_after=$(stat_field 3)
  same "monitor of a loop device under dd: status" "$status" 0
  valid monitor "$work/monitor.json"
  sampled=$(field "$work/monitor.json" 'sum(s["read_bytes"] for s in d["result"]["samples"])')
  kernel=$(((sectors_after - sectors_before) * 512))
  moved=$((48 * mib))
  echo "dd moved $moved bytes, the samples sum to $sampled, the kernel counted $kernel"
  # What dd read, and at most the little the kernel counted beside it
  # (the program's identification of the disk, before the baseline).
  if [ "$sampled" -ge "$moved" ] && [ "$sampled" -le "$kernel" ] && [ "$kernel" -le $((moved + 2 * mib)) ]; then
    ok "monitor: the samples add up to what dd read"
  else
    fail "monitor: the samples sum to $sampled, dd moved $moved, the kernel counted $kernel"
  fi
  same "monitor: the device's name" "$(field "$work/monitor.json" 'd["result"]["disks"]')" "['$name']"
  same "monitor: 8 intervals of 0.5 s" "$(field "$work/monitor.json" \
    '[len(d["result"]["samples"]), all(abs(s["interval_ns"] - 5e8) < 2.5e8 for s in d["result"]["samples"])]')" \
    "[8, True]"
  same "monitor: the peak is the fastest sample" "$(field "$work/monitor.json" \
    'd["result"]["read_peak_bytes_per_s"] == max(s["read_bytes_per_s"] for s in d["result"]["samples"]) > 0')" True
  expect "monitor as text" 0 "" "$k" monitor --device "$loop" --seconds 1
  grep -q "read bytes/s" "$work/out" || fail "monitor as text: $(head -c 300 "$work/out")"

  # A loop device has no AAM: the query says so, --set fails, the test reads.
  expect "aam query of a loop device" 0 "" "$k" aam --device "$loop"
  grep -q "^AAM: not supported" "$work/out" || fail "aam query: $(head -c 300 "$work/out")"
  expect "aam --json" 0 "" "$k" aam --device "$loop" --json && valid aam
  same "aam: not supported" "$(field "$work/aam.json" '[d["result"]["supported"], d["result"]["current_level"]]')" \
    "[False, None]"
  expect "aam --set without AAM" 1 "the drive does not support AAM" "$k" aam --device "$loop" --set 200
  expect "aam --sweep without AAM" 1 "the drive does not support AAM" "$k" aam --device "$loop" --sweep
  reads_before=$(stat_field 1)
  expect "aam --test" 0 "" "$k" aam --device "$loop" --test --json && valid aam_test
  reads_after=$(stat_field 1)
  same "aam --test: 800 timed reads" "$(field "$work/aam_test.json" \
    '[len(d["result"]["test"]["reads"]), d["result"]["test"]["average_access_us"] > 0]')" "[800, True]"
  # The kernel saw them, with the untimed first read and the identification.
  reads=$((reads_after - reads_before))
  if [ "$reads" -ge 801 ] && [ "$reads" -le 900 ]; then ok "aam --test: the kernel counted $reads reads"
  else fail "aam --test: the kernel counted $reads reads, not 801 and a few"; fi

  # The monitored device goes away: the run ends as a disk gone.
  # Detached once its first sample is taken (its progress line is out); the
  # kernel lets it go only at its last close, which a busy machine's udev
  # probe may delay, so the run has time to see it go.
  timeout "$limit" "$k" monitor --device "$loop" --seconds 25 --json >"$work/gone.json" 2>"$work/gone.err" &
  monitor=$!
  for _ in $(seq 100); do [ -s "$work/gone.err" ] && break; sleep 0.1; done
  losetup -d "$loop"
  for _ in $(seq 100); do [ -e "/sys/block/${loop#/dev/}/loop/backing_file" ] || break; sleep 0.1; done
  status=0
  wait "$monitor" || status=$?
  same "monitor of a device detached meanwhile: status" "$status" 1
  valid gone "$work/gone.json"
  same "monitor: the device gone" "$(field "$work/gone.json" 'd["outcome"]')" disk_gone
fi
finish
