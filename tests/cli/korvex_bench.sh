#!/usr/bin/env bash
# korvex bench: the benchmark of an image file and of a loop device, its
# JSON accepted by the schema with 200 samples rising over the disk and the
# size blockdev reports; a read error of a FUSE image with bad sectors
# named with its errno and LBA; the refusals of a bad command line.
# usage: korvex_bench.sh KORVEX SOURCE_ROOT FAILING_IMAGE_HELPER
korvex=$1
src=$2
failing_image=$3
source "$src/tests/cli/korvex_support.sh"

k=$korvex
img=$work/disk.img
truncate -s 64M "$img"
truncate -s 1M "$work/small.img"
mkfifo "$work/fifo"

# samples FILE SECTORS: the transfer samples of a completed run are 200,
# each at its LBA's share of SECTORS, rising from 0 to below 100; the
# access samples are 800 within the disk.
samples() {
  /usr/bin/python3 - "$1" "$2" <<'PY' && ok "$1: samples consistent" || fail "$1: samples inconsistent"
import json, sys
d = json.load(open(sys.argv[1]))
sectors = int(sys.argv[2])
r = d["result"]
t, a = r["transfer"], r["access"]
assert t["completed"] and a["completed"], "a phase did not complete"
p = [s["position_percent"] for s in t["samples"]]
assert len(p) == 200, len(p)
assert all(0 <= x < 100 for x in p) and all(x < y for x, y in zip(p, p[1:])), p
assert all(abs(s["lba"] * 100 / sectors - s["position_percent"]) < 1e-9 for s in t["samples"])
rates = [s["rate_bytes_per_s"] for s in t["samples"]]
assert min(rates) == t["minimum_bytes_per_s"] and max(rates) == t["maximum_bytes_per_s"]
assert abs(sum(rates) / 200 - t["average_bytes_per_s"]) <= 1e-9 * t["average_bytes_per_s"]
assert len(a["samples"]) == 800 and all(s["lba"] < sectors for s in a["samples"])
assert r["burst_bytes_per_s"] > 0
PY
}

expect "help bench" 0 "" "$k" help bench
grep -q "usage: korvex bench" "$work/out" || fail "help bench: $(head -c 200 "$work/out")"
expect "no disk named" 2 "name the disk" "$k" bench
for size in 1,5 3 0 32768 -128 x; do
  expect "--block-size $size" 2 "--block-size takes a power of two" \
    "$k" bench --device "$img" --block-size "$size"
done
expect "a FIFO is no disk" 2 "not a block device or regular file" "$k" bench --device "$work/fifo"
expect "a disk too small for its blocks" 2 "too small" "$k" bench --device "$work/small.img"
expect "no such disk number" 3 "" "$k" bench --disk 99

expect "bench of an image as text" 0 "" "$k" bench --device "$img" --quiet
grep -q "基准$" "$work/out" && grep -q "^平均传输速率 *：[0-9.]* MB/秒$" "$work/out" ||
  fail "bench as text: $(head -c 400 "$work/out")"
grep -q $'\r' "$work/out" && fail "the text report keeps CR LF line ends"
expect "bench of an image --json" 0 "" "$k" bench --device "$img" --json --block-size 256 &&
  valid bench_image
same "bench: the image's size" "$(field "$work/bench_image.json" 'd["device"]["size_bytes"]')" \
  "$(stat -c %s "$img")"
same "bench: the block size asked for" \
  "$(field "$work/bench_image.json" 'd["result"]["block_bytes"]')" $((256 * 512))
samples "$work/bench_image.json" $((64 << 11))
[ -s "$work/err" ] || fail "bench: no progress on standard error"

if need_root "bench of a loop device"; then
  # 200 blocks of 128 sectors of 4096 bytes need 100 MiB.
  truncate -s 128M "$work/large.img"
  loop_over "$work/large.img" --sector-size 4096
  expect "bench of a loop device" 0 "" "$k" bench --device "$loop" --json && valid bench_loop
  size=$(blockdev --getsize64 "$loop")
  same "bench: the loop device's size" "$(field "$work/bench_loop.json" 'd["device"]["size_bytes"]')" \
    "$size"
  same "bench: 128 sectors of 4096 bytes a block" \
    "$(field "$work/bench_loop.json" 'd["result"]["block_bytes"]')" $((128 * 4096))
  samples "$work/bench_loop.json" $((size / 4096))
  same "bench: a loop device's link has no known ceiling" \
    "$(field "$work/bench_loop.json" '(d["device"]["link"]["bus"], d["device"]["link"]["ceiling_bytes_per_s"])')" \
    "('virtual', None)"

  # The queue-depth profiles: the default set read over 16 MiB, a second each;
  # writes on the disk only when confirmed.
  expect "profiles of a loop device" 0 "" "$k" bench --profile default --device "$loop" \
    --size 16 --seconds 1 --json --quiet && valid profiles
  same "profiles: the default set, read" \
    "$(field "$work/profiles.json" '[(p["name"], p["operation"], p["queue_depth"], p["block_bytes"]) for p in d["result"]["profiles"]]')" \
    "[('SEQ1M Q8T1', 'read', 8, 1048576), ('SEQ1M Q1T1', 'read', 1, 1048576), ('RND4K Q32T1', 'read', 32, 4096), ('RND4K Q1T1', 'read', 1, 4096)]"
  same "profiles: every one moved data" \
    "$(field "$work/profiles.json" 'all(p["iops"] > 0 and p["latency_us"]["p50"] <= p["latency_us"]["max"] for p in d["result"]["profiles"])')" True
  expect "profile writes unconfirmed" 2 "to go on, add --yes-erase" \
    "$k" bench --profile default --device "$loop" --write --size 16 --seconds 1
  expect "an unknown profile set" 2 "--profile takes default or nvme" "$k" bench --profile fast --device "$loop"
  expect "--size without --profile" 2 "--size goes with --profile only" "$k" bench --device "$loop" --size 16
fi

# Bad sectors from 32 MiB of a 64 MiB image: the transfer rate meets them
# in its sample at half the disk, in the block that holds the first one.
mkdir "$work/bad"
if [ -c /dev/fuse ]; then
  "$failing_image" "$work/bad" $((64 << 20)) $((32 << 20)) &
  fuse_pid=$!
  cleanups+=("mountpoint -q '$work/bad' && umount '$work/bad'")
  for _ in $(seq 50); do [ -e "$work/bad/disk.img" ] && break; sleep 0.1; done
  if [ -e "$work/bad/disk.img" ]; then
    expect "bench over bad sectors" 1 "Input/output error" \
      "$k" bench --device "$work/bad/disk.img" --json && valid bench_bad
    grep -q "read at LBA [0-9]*: Input/output error" "$work/err" ||
      fail "bench over bad sectors: $(head -c 300 "$work/err")"
    same "bench over bad sectors: errno" "$(field "$work/bench_bad.json" 'd["error"]["errno"]')" 5
    same "bench over bad sectors: the run" "$(field "$work/bench_bad.json" 'd["outcome"]')" failed
    lba=$(field "$work/bench_bad.json" 'd["error"]["context"].split()[-1]')
    first_bad=$(((32 << 20) / 512))
    [ "$lba" -le "$first_bad" ] && [ $((lba + 128)) -gt "$first_bad" ] &&
      ok "bench over bad sectors: LBA $lba holds the first bad sector" ||
      fail "bench over bad sectors: LBA $lba is not the block of sector $first_bad"
    same "bench over bad sectors: the samples before it" \
      "$(field "$work/bench_bad.json" 'len(d["result"]["transfer"]["samples"])')" 100
    umount "$work/bad"
  else
    skip "bench over bad sectors: the FUSE image did not appear"
    kill "$fuse_pid"
  fi
  wait "$fuse_pid"
else
  skip "bench over bad sectors: no /dev/fuse"
fi
finish
