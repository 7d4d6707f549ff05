#!/usr/bin/env bash
# korvex scan: its refusals, a scan of a loop device whose blocks are those
# of the surface map's partition, a FUSE image with bad byte ranges whose
# failed reads are exactly the reads that touch them (status 4), and a
# disk that goes away mid-scan (status 1).
# usage: korvex_scan.sh KORVEX SOURCE_ROOT FAILING_IMAGE_HELPER
korvex=$1
src=$2
failing_image=$3
source "$src/tests/cli/korvex_support.sh"

k=$korvex
fuse_pids=()
cleanups+=('for p in "${fuse_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done')

# The partition of the surface map, worked out here on its own: at most
# 2,500 blocks of B sectors, the last one taking the remainder.
partition='
def blocks(n):
    b = max(n // 2500, 1)
    if n // b > 2500: b += 1
    count = n // b
    length = n // count
    return [(i * length, length + (n % count if i == count - 1 else 0)) for i in range(count)]
'
# expected_failed SECTORS RANGES: the first sector of each block'"'"'s first
# 128-sector read that touches a bad byte range (FIRST-LAST,...), one a line.
expected_failed() {
  /usr/bin/python3 -c "$partition
import sys
n = int(sys.argv[1])
bad = [tuple(map(int, r.split('-'))) for r in sys.argv[2].split(',')]
for start, length in blocks(n):
    for at in range(start, start + length, 128):
        end = min(at + 128, start + length)
        if any(first < end * 512 and last >= at * 512 for first, last in bad):
            print(at)
            break
" "$1" "$2"
}

expect "--help" 0 "" "$k" scan --help
grep -q "usage: korvex scan" "$work/out" || fail "scan --help: $(head -c 200 "$work/out")"
grep -q "^  scan " < <("$k" --help) || fail "korvex --help lists no scan command"
expect "no disk named" 2 "name the disk with --device PATH or --disk N" "$k" scan
expect "two disks named" 2 "name one disk only" "$k" scan --device /dev/null --disk 0
expect "unknown option" 2 "unknown option --bogus" "$k" scan --bogus
expect "quick and fast" 2 "--quick and --fast cannot go together" "$k" scan --device /dev/null --quick --fast
: >"$work/empty.img"
expect "an empty image is refused" 2 "磁盘为空，无法扫描！" "$k" scan --device "$work/empty.img"

# A loop device over an image of a size whose last block is longer.
sectors=$((131072 + 7))
truncate -s $((sectors * 512)) "$work/disk.img"
if need_root "scan of a loop device"; then
  loop_over "$work/disk.img"
  expect "scan of a loop device" 0 "" "$k" scan --device "$loop" --json && valid loop
  want=$(/usr/bin/python3 -c "$partition
print(len(blocks($sectors)))")
  same "loop: blocks_total" "$(field "$work/loop.json" 'd["result"]["blocks_total"]')" "$want"
  same "loop: every block where the partition lays it" "$(/usr/bin/python3 -c "$partition
import json, sys
d = json.load(open(sys.argv[1]))
print([(b['lba'], b['sectors']) for b in d['result']['blocks']] == blocks($sectors))" "$work/loop.json")" True
  same "loop: every byte read once" "$(field "$work/loop.json" 'd["result"]["bytes_read"]')" \
    "$(blockdev --getsize64 "$loop")"
  same "loop: no failed read" "$(field "$work/loop.json" 'len(d["result"]["failed_reads"])')" 0
  same "loop: every block good" \
    "$(field "$work/loop.json" '{b["state"] for b in d["result"]["blocks"]}')" "{'good'}"
  expect "quick scan as text" 0 "" "$k" scan --device "$loop" --quick --quiet
  grep -qx "损坏的块：0.0 %" "$work/out" || fail "quick scan as text: $(head -c 300 "$work/out")"
  [ -s "$work/err" ] && fail "--quiet printed progress: $(head -c 200 "$work/err")"
fi

# A FUSE image of 256 MiB (2,496 blocks of 210 sectors, read as 128 + 82)
# whose reads fail where they touch the bad byte ranges: one sector in
# block 1000's second read, two in block 1500, the first sector of block
# 2000 and a range over two blocks.
if [ -c /dev/fuse ]; then
  bad_sectors=(210150-210150 315005-315005 315200-315200 420000-420000 460000-460300)
  ranges=$(for r in "${bad_sectors[@]}"; do
    echo "$(( ${r%-*} * 512 ))-$(( ${r#*-} * 512 + 511 ))"; done | paste -sd,)
  mkdir "$work/bad"
  "$failing_image" "$work/bad" $((256 << 20)) "$ranges" &
  fuse_pids+=($!)
  for _ in $(seq 50); do [ -e "$work/bad/disk.img" ] && break; sleep 0.1; done
  if expect "scan over bad ranges" 4 "" "$k" scan --device "$work/bad/disk.img" --json; then
    valid bad
    same "bad ranges: the failed reads" \
      "$(field "$work/bad.json" '" ".join(str(f["lba"]) for f in d["result"]["failed_reads"])')" \
      "$(expected_failed 524288 "$ranges" | paste -sd' ')"
    same "bad ranges: damaged blocks" "$(field "$work/bad.json" 'd["result"]["blocks_damaged"]')" \
      "$(expected_failed 524288 "$ranges" | wc -l)"
    same "bad ranges: the report's outcome" "$(field "$work/bad.json" 'd["outcome"]')" completed
    # The fast scan (pieces of 1 MiB, four in flight) reads a block with a
    # failed piece again in 128-sector reads: the same map and list.
    if expect "fast scan over bad ranges" 4 "" "$k" scan --device "$work/bad/disk.img" --fast --json --quiet; then
      valid fast
      same "fast scan: the block map and the failed reads" "$(/usr/bin/python3 -c "
import json, sys
a, b = (json.load(open(p))['result'] for p in sys.argv[1:])
print(b['fast'] and [x['state'] for x in a['blocks']] == [x['state'] for x in b['blocks']] and
      a['failed_reads'] == b['failed_reads'] and a['bytes_read'] == b['bytes_read'])" \
        "$work/bad.json" "$work/fast.json")" True
    fi
  fi
  expect "scan over bad ranges as text" 4 "" "$k" scan --device "$work/bad/disk.img" --quiet
  same "bad ranges: rows of the text report" "$(grep -c '错误在' "$work/out")" \
    "$(expected_failed 524288 "$ranges" | wc -l)"
  grep -qxF "1  错误在： 102 MB (LBA 210128)" "$work/out" || fail "no first row: $(head -c 400 "$work/out")"
  umount "$work/bad"

  # The FUSE server exits at its 300th request, a tenth into the scan.
  for kind in file json; do
    mkdir -p "$work/gone"
    "$failing_image" "$work/gone" $((64 << 20)) $((64 << 20)) 300 &
    fuse_pids+=($!)
    for _ in $(seq 50); do [ -e "$work/gone/disk.img" ] && break; sleep 0.1; done
    if [ "$kind" = json ]; then
      expect "a disk that goes away (JSON)" 1 "read at LBA" \
        "$k" scan --device "$work/gone/disk.img" --json --quiet && valid gone
      same "gone: outcome" "$(field "$work/gone.json" 'd["outcome"]')" disk_gone
      same "gone: no failed read" "$(field "$work/gone.json" 'len(d["result"]["failed_reads"])')" 0
      same "gone: the read's errno" "$(field "$work/gone.json" 'd["error"]["errno"] > 0')" True
    else
      expect "a disk that goes away" 1 "korvex scan: read at LBA" \
        "$k" scan --device "$work/gone/disk.img"
      grep -q '错误在' "$work/out" && fail "the scan of a disk that went away lists failed reads"
    fi
    umount --lazy "$work/gone" 2>/dev/null
  done
else
  skip "scans over FUSE images: no /dev/fuse"
fi
finish
