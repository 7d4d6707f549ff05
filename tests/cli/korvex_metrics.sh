#!/usr/bin/env bash
# korvex metrics over an image file and a loop device: its help and
# refusals, output that promtool accepts, a textfile replaced whole, and
# Debian's node exporter serving that file through its textfile collector
# with our samples and no scrape error.
# usage: korvex_metrics.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"

k=$korvex
img=$work/disk.img
truncate -s 64M "$img"
exporter=/usr/bin/prometheus-node-exporter

if ! command -v promtool >/dev/null || [ ! -x "$exporter" ]; then
  [ "$(id -u)" = 0 ] && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    prometheus prometheus-node-exporter >/dev/null 2>&1
  if ! command -v promtool >/dev/null || [ ! -x "$exporter" ]; then
    echo "SKIPPED: promtool and prometheus-node-exporter cannot be installed"
    exit 77
  fi
fi

# promtool_ok NAME FILE: promtool's linter accepts the exposition.
promtool_ok() {
  if promtool check metrics <"$2" >"$work/lint" 2>&1; then
    ok "$1: promtool accepts the metrics"
  else
    fail "$1: promtool: $(head -c 600 "$work/lint")"
  fi
}

# sample FILE NAME DEVICE: the value of NAME{device="DEVICE",...} in FILE,
# a whole number written as one (the exporter writes 67108864 as 6.7108864e+07).
sample() {
  /usr/bin/python3 - "$@" <<'PY'
import re, sys
text, name, device = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3]
for m in re.finditer(r'^' + re.escape(name) + r'\{([^}]*)\} (\S+)$', text, re.M):
    if 'device="%s"' % device in m.group(1):
        v = float(m.group(2))
        print(int(v) if v.is_integer() else v)
PY
}

expect "metrics --help" 0 "" "$k" metrics --help
grep -q "^usage: korvex metrics \[--textfile PATH\] \[--device PATH\]..." "$work/out" \
  || fail "metrics --help: $(head -c 200 "$work/out")"
grep -q "^Exit status:" "$work/out" || fail "metrics --help names no exit status"
expect "metrics --json" 2 "--json does not apply here" "$k" metrics --json --device "$img"
expect "metrics --disk" 2 "--disk does not apply here" "$k" metrics --disk 0
expect "metrics with an operand" 2 "unexpected extra" "$k" metrics --device "$img" extra
expect "metrics of no such path" 2 "No such file or directory" "$k" metrics --device "$work/none"
expect "metrics --textfile of a folder" 2 "--textfile names no file" "$k" metrics --textfile "$work/" --device "$img"
expect "metrics into a missing folder" 1 "cannot be written" "$k" metrics --textfile "$work/none/m.prom" --device "$img"

expect "metrics of an image" 0 "" "$k" metrics --device "$img" && promtool_ok image "$work/out"
same "metrics: the image is read" "$(sample "$work/out" korvex_scrape_ok "$img")" 1
same "metrics: the image's size" "$(sample "$work/out" korvex_capacity_bytes "$img")" "$(stat -c %s "$img")"
same "metrics: an image has no verdict" "$(grep -c '^korvex_health_status{.*status="unknown"} 1$' "$work/out")" 1

if need_root "metrics of a loop device served by the node exporter"; then
  loop_over "$img"
  textdir=$work/textfile
  mkdir "$textdir"
  echo stale >"$textdir/korvex.prom"
  expect "metrics --textfile" 0 "" "$k" metrics --textfile "$textdir/korvex.prom" --device "$loop" --device "$img"
  [ -s "$work/out" ] && fail "metrics --textfile also printed: $(head -c 200 "$work/out")"
  same "metrics: the folder holds the file alone" "$(ls -A "$textdir")" korvex.prom
  same "metrics: the file is readable by the exporter's user" "$(stat -c %a "$textdir/korvex.prom")" 644
  promtool_ok "loop device" "$textdir/korvex.prom"

  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults --collector.textfile \
    --collector.textfile.directory="$textdir" >"$work/exporter.log" 2>&1 &
  exporter_pid=$!
  cleanups+=("kill $exporter_pid 2>/dev/null; wait $exporter_pid 2>/dev/null")
  scraped=$work/scraped
  for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$port/metrics" -o "$scraped" && break
    sleep 0.1
  done
  if [ -s "$scraped" ]; then
    same "exporter: the loop device is read" "$(sample "$scraped" korvex_scrape_ok "$loop")" 1
    same "exporter: the loop device's size" "$(sample "$scraped" korvex_capacity_bytes "$loop")" \
      "$(blockdev --getsize64 "$loop")"
    same "exporter: the image's size" "$(sample "$scraped" korvex_capacity_bytes "$img")" "$(stat -c %s "$img")"
    same "exporter: no textfile scrape error" \
      "$(grep -E '^node_textfile_scrape_error ' "$scraped" | cut -d' ' -f2)" 0
  else
    fail "the node exporter did not answer on port $port: $(head -c 600 "$work/exporter.log")"
  fi
fi
finish
