#!/usr/bin/env bash
# The runner's contract: the command's status comes back, 77 with a reason
# when Xvfb cannot start, and no server, tray host, command or file of it
# outlives it, also when it is stopped by SIGTERM.
# Usage: run_under_xvfb_test.sh RUNNER TRAY_HOST
set -uo pipefail
runner=$1
export KVX_TRAY_HOST=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
failures=0
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed (Debian package xvfb)"
  exit 77
fi

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Checks that nothing of a finished run is left: its files and the `count`
# processes in $scratch/pids (killed if they are). Display sockets are not checked:
# a parallel run may take the number as soon as it is free.
expect_nothing_left() {
  local what=$1 count=$2 pid
  [ "$(cat "$scratch/pids" 2>/dev/null | wc -l)" = "$count" ] ||
    fail "$what: the probe found $(cat "$scratch/pids" 2>/dev/null | wc -l) processes, expected $count"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$what: files left in TMPDIR: $(ls -A "$TMPDIR")"
  for pid in $(cat "$scratch/pids" 2>/dev/null); do
    if kill -0 "$pid" 2>/dev/null; then
      fail "$what: process $pid still runs"
      kill -KILL "$pid"
    fi
  done
  rm -f "$scratch/pids"
}

# A command's prefix that records the pids of the runner's Xvfb and tray host.
probe="pgrep -P \$PPID -x Xvfb >>$scratch/pids; pgrep -P \$PPID -f -x \"\$KVX_TRAY_HOST\" >>$scratch/pids;"

while read -r name expected processes args; do
  bash "$runner" $args bash -c "$probe exit 3" >"$scratch/out" 2>&1
  status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, expected $expected: $(cat "$scratch/out")"
  expect_nothing_left "$name" "$processes"
done <<'CASES'
status_comes_back          3  1
status_comes_back_tray     3  2  --tray
CASES

bash "$runner" bash -c "[ \"\$KVX_TRAY_EXPECTED\" = 0 ] && [ -z \"\${KVX_TRAY_LOG-}\" ]" ||
  fail "without --tray the command was not told KVX_TRAY_EXPECTED=0"
bash "$runner" --tray bash -c "[ \"\$KVX_TRAY_EXPECTED\" = 1 ] && grep -q '^manager 0x' \"\$KVX_TRAY_LOG\"" ||
  fail "with --tray the command did not see KVX_TRAY_EXPECTED=1 and the host's manager line"

# No Xvfb at all, and an Xvfb that cannot open a display.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "cannot open display" >&2\nexit 1\n' >"$scratch/bin/Xvfb"
chmod +x "$scratch/bin/Xvfb"
for path in "$scratch/empty" "$scratch/bin:$PATH"; do
  out=$(PATH=$path /bin/bash "$runner" /bin/true 2>&1)
  status=$?
  [ "$status" = 77 ] || fail "PATH=$path: status $status, expected 77 (skip): $out"
  [[ "$out" == skipped:* ]] || fail "PATH=$path: no reason for the skip: $out"
done
[ -z "$(ls -A "$TMPDIR")" ] || fail "a skipped run left files: $(ls -A "$TMPDIR")"

out=$(env -u KVX_TRAY_HOST bash "$runner" --tray true 2>&1)
[ $? = 2 ] || fail "--tray without KVX_TRAY_HOST was not a usage error: $out"

# SIGTERM while the command runs: everything stops and goes.
bash "$runner" --tray bash -c "$probe echo \$\$ >>$scratch/pids; exec sleep 60" >"$scratch/out" 2>&1 &
runner_pid=$!
for ((i = 0; i < 100 && $(cat "$scratch/pids" 2>/dev/null | wc -l) < 3; i++)); do sleep 0.1; done
kill -TERM "$runner_pid"
wait "$runner_pid"
status=$?
[ "$status" = 143 ] || fail "SIGTERM: status $status, expected 143: $(cat "$scratch/out")"
expect_nothing_left "SIGTERM" 3

((failures == 0)) && echo "the runner keeps its contract"
exit $((failures > 0))
