#!/usr/bin/env bash
# korvex history over images of its own: the runs kept in the state folder
# (--state-dir before or after the command), the JSON and its schema,
# --since, the CSV export, a scan that found more damaged blocks than the
# last one (a regression in its JSON and on standard error), --forget, and a
# history that cannot be written (the run completes all the same).
# usage: korvex_history.sh KORVEX SOURCE_ROOT FAILING_IMAGE_HELPER
korvex=$1
src=$2
failing_image=$3
source "$src/tests/cli/korvex_support.sh"

k=$korvex
fuse_pids=()
cleanups+=('for p in "${fuse_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done')

expect "--help" 0 "" "$k" history --help
grep -q "usage: korvex history" "$work/out" || fail "history --help: $(head -c 200 "$work/out")"
grep -q "^  history " < <("$k" --help) || fail "korvex --help lists no history command"

truncate -s 16M "$work/a.img" "$work/b.img"
expect "bench of a" 0 "" "$k" bench --device "$work/a.img" --quiet
# An image's rates swing with the page cache, so a regression may or may
# not be found here; the document has the list either way.
expect "bench of a again" 0 "" "$k" bench --device "$work/a.img" --quiet --json && valid bench_again
same "the document lists its regressions" "$(field "$work/bench_again.json" 'type(d["regressions"]).__name__')" list
expect "bench of b" 0 "" "$k" bench --device "$work/b.img" --quiet
[ -f "$KORVEX_STATE_DIR/history.db" ] && ok "the history is in KORVEX_STATE_DIR" ||
  fail "no $KORVEX_STATE_DIR/history.db: $(ls -la "$KORVEX_STATE_DIR" 2>&1)"

expect "history of a" 0 "" "$k" history --device "$work/a.img" --json && valid history_a
doc=$work/history_a.json
same "a: its runs" "$(field "$doc" '[r["test"] for r in d["result"]["runs"]]')" "['bench', 'bench']"
same "a: the drive, by its image's path" "$(field "$doc" 'd["result"]["drive"]["key"], d["result"]["drive"]["kind"]')" \
  "path:$(realpath "$work/a.img") path"
same "a: each run's average measured" \
  "$(field "$doc" 'all(r["summary"]["average_bytes_per_s"] > 0 for r in d["result"]["runs"])')" True
same "a: each run's settings" "$(field "$doc" '{r["settings"] for r in d["result"]["runs"]}')" \
  "{'mode=read block_bytes=65536'}"
same "a: in the order they ran" \
  "$(field "$doc" 'all(r["started"] <= r["ended"] for r in d["result"]["runs"]) and d["result"]["runs"][0]["ended"] <= d["result"]["runs"][1]["started"]')" True
expect "history as text" 0 "" "$k" history --device "$work/a.img"
same "text: a line per run" "$(grep -c '  bench  (mode=read block_bytes=65536)  .*average [0-9.]* MB/s' "$work/out")" 2

expect "--since tomorrow" 0 "" "$k" history --device "$work/a.img" --since "$(date -u -d tomorrow +%F)" --json
same "--since tomorrow: no run" "$(field "$work/out" 'len(d["result"]["runs"])')" 0
expect "--since an ISO time" 0 "" "$k" history --device "$work/a.img" --since 2020-01-01T00:00:00Z --json
same "--since 2020: both runs" "$(field "$work/out" 'len(d["result"]["runs"])')" 2
expect "--since no date" 2 "--since takes a date" "$k" history --device "$work/a.img" --since 2026-13-01
expect "--since a decimal comma" 2 "--since takes a date" "$k" history --device "$work/a.img" --since 1,5
expect "--export with --json" 2 "--export goes with neither" "$k" history --export "$work/x.csv" --json

# The state folder named on the command line, before or after the command.
expect "--state-dir before the command" 0 "" "$k" --state-dir "$work/s1" bench --device "$work/a.img" --quiet
expect "--state-dir= after it" 0 "" "$k" history --device "$work/a.img" --state-dir="$work/s1" --json
same "--state-dir: the one run kept there" "$(field "$work/out" 'len(d["result"]["runs"])')" 1
expect "--state-dir empty" 2 "--state-dir names no folder" "$k" history --device "$work/a.img" --state-dir=
expect "--state-dir with no value" 2 "--state-dir needs a value" "$k" --state-dir

expect "export as CSV" 0 "" "$k" history --export "$work/h.csv"
same "CSV: the averages of every drive's benches" "$(/usr/bin/python3 -c "
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
print(sorted((r['drive'].rsplit('/', 1)[-1], r['test']) for r in rows if r['figure'] == 'average_bytes_per_s'))" \
  "$work/h.csv")" "[('a.img', 'bench'), ('a.img', 'bench'), ('b.img', 'bench')]"
expect "export into no folder" 1 "cannot write $work/none/h.csv" "$k" history --export "$work/none/h.csv"

# The same image path served twice: one bad sector, then two more in
# another block. The second scan found more damaged blocks than the first.
if [ -c /dev/fuse ]; then
  mkdir "$work/bad"
  # serve RANGES: the FUSE image at $work/bad/disk.img with these bad byte ranges.
  serve() {
    "$failing_image" "$work/bad" $((16 << 20)) "$1" &
    fuse_pids+=($!)
    for _ in $(seq 50); do [ -e "$work/bad/disk.img" ] && break; sleep 0.1; done
  }
  one=$((100 * 512))-$((100 * 512 + 511))
  two=$one,$((20000 * 512))-$((20000 * 512 + 511))
  serve "$one"
  expect "a scan with one damaged block" 4 "" "$k" scan --device "$work/bad/disk.img" --json --quiet &&
    valid scan1 && same "the first scan: no regression" "$(field "$work/scan1.json" 'd["regressions"]')" "[]"
  umount "$work/bad"
  serve "$two"
  expect "a scan with two" 4 "warning: 2 damaged blocks, the last scan found 1"     "$k" scan --device "$work/bad/disk.img" --json --quiet && valid scan2 &&
    same "the second scan: more damaged blocks"       "$(field "$work/scan2.json" '[(r["kind"], r["previous"], r["current"]) for r in d["regressions"]]')"       "[('more_damaged_blocks', 1, 2)]"
  expect "history of the scanned image" 0 "" "$k" history --device "$work/bad/disk.img" --json &&
    valid history_bad
  same "the history lists the regression"     "$(field "$work/history_bad.json" '[(r["kind"], r["current"]) for r in d["result"]["regressions"]]')"     "[('more_damaged_blocks', 2)]"
  umount "$work/bad"
else
  skip "scans over FUSE images: no /dev/fuse"
fi

expect "forget a" 0 "" "$k" history --forget --device "$work/a.img"
grep -qF "forgotten: path:$(realpath "$work/a.img")" "$work/out" || fail "forget: $(head -c 200 "$work/out")"
expect "history of a forgotten drive" 0 "" "$k" history --device "$work/a.img" --json
same "forgotten: no run left" "$(field "$work/out" 'len(d["result"]["runs"])')" 0
expect "history of b" 0 "" "$k" history --device "$work/b.img" --json
same "the other drive keeps its run" "$(field "$work/out" 'len(d["result"]["runs"])')" 1
expect "--forget with --since" 2 "takes no --since" "$k" history --forget --device "$work/b.img" --since 2020-01-01

# A history that cannot be written: the run completes and says so.
mkdir -p "$work/broken"
head -c 4096 /dev/urandom >"$work/broken/history.db"
expect "a bench over a damaged history" 0 "the run is not kept" \
  "$k" bench --device "$work/a.img" --quiet --state-dir "$work/broken"
expect "history of a damaged database" 1 "not a database" \
  "$k" history --device "$work/a.img" --state-dir "$work/broken"
if need_root "a history on a full file system"; then
  mkdir -p "$work/full"
  if mount -t tmpfs -o size=64k tmpfs "$work/full"; then
    mounts+=("$work/full")
    head -c 1M /dev/zero >"$work/full/filler" 2>/dev/null
    expect "a bench with a full state folder" 0 "the run is not kept" \
      "$k" bench --device "$work/a.img" --quiet --state-dir "$work/full"
  else
    fail "cannot mount a tmpfs"
  fi
fi
finish
