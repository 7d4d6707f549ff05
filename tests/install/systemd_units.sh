#!/usr/bin/env bash
# The metrics service and timer as the korvex package installs them, read by
# systemd's own checker. systemd-analyze verify needs no running systemd, but
# it looks for the ExecStart program and the Documentation page on this
# machine: the check runs on a copy whose program path points at the staged
# install, with MANPATH at the staged man pages. Every line it prints fails.
# usage: systemd_units.sh BUILD_DIR BINDIR UNITDIR MANDIR (full paths)
set -uo pipefail
build=$1 bindir=$2 unitdir=$3 mandir=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

if ! DESTDIR=$root/stage cmake --install "$build" --component korvex >"$root/log" 2>&1; then
  cat "$root/log"
  echo "FAILED: cmake --install --component korvex"
  exit 1
fi
stage=$root/stage
service=$stage$unitdir/korvex-metrics.service
timer=$stage$unitdir/korvex-metrics.timer
[ -f "$service" ] && [ -f "$timer" ] || { echo "FAILED: no units in $unitdir"; exit 1; }
# Installed, not enabled: no .wants link comes with the package.
wants=$(find "$stage" -name '*.wants' -o -name '*.requires')
[ -z "$wants" ] || fail "the install enables units: $wants"

command="ExecStart=$bindir/korvex metrics --textfile /var/lib/prometheus/node-exporter/korvex.prom"
grep -qxF "$command" "$service" || fail "the service does not run: $command"

mkdir "$root/check"
for unit in "$service" "$timer"; do
  sed "s|^ExecStart=$bindir/|ExecStart=$stage$bindir/|" "$unit" >"$root/check/${unit##*/}"
done
out=$(cd "$root" && MANPATH=$stage$mandir systemd-analyze verify \
  "$root/check/korvex-metrics.service" "$root/check/korvex-metrics.timer" 2>&1)
status=$?
[ "$status" = 0 ] && [ -z "$out" ] || fail "systemd-analyze verify ($status): $out"

# The sandbox as systemd reads it: each asked-for setting in effect, and of
# all capabilities only the two that raw disk commands need.
security=$(systemd-analyze security --offline=true "$root/check/korvex-metrics.service" 2>&1)
for setting in ProtectSystem NoNewPrivileges PrivateTmp ProtectHome; do
  grep -q "^✓ $setting= " <<<"$security" || fail "systemd does not apply $setting="
done
grep -q '^✗ DeviceAllow= .*block-\*:r *[0-9.]*$' <<<"$security" ||
  fail "the device list is not read-only block devices: $(grep DeviceAllow= <<<"$security")"
held=$(grep -o '^✗ CapabilityBoundingSet=~[A-Z0-9_]*' <<<"$security" | sed 's/.*=~//' | sort | tr '\n' ' ')
[ "$held" = "CAP_SYS_ADMIN CAP_SYS_RAWIO " ] || fail "the service keeps capabilities: $held"

# The service's command run once by hand (no systemd runs as PID 1 here,
# and the machine's own textfile folder and disks stay untouched): the
# same line, its file and state in the scratch folder, over an image.
mkdir "$root/textfile" "$root/state"
truncate -s 8M "$root/disk.img"
line=$(sed -n "s|^ExecStart=||p" "$root/check/korvex-metrics.service")
line=${line/\/var\/lib\/prometheus\/node-exporter/$root/textfile}
# shellcheck disable=SC2086  # the unit's line is split as systemd splits it (no quotes in it)
if KORVEX_STATE_DIR=$root/state $line --device "$root/disk.img" >"$root/run.log" 2>&1; then
  grep -q '^korvex_scrape_ok{device="'"$root"'/disk.img",serial=""} 1$' "$root/textfile/korvex.prom" ||
    fail "the service's command wrote no metrics of the image: $(head -c 300 "$root/textfile/korvex.prom")"
  [ -s "$root/state/metrics-state" ] || fail "the service's command kept no state"
else
  fail "the service's command failed: $(head -c 300 "$root/run.log")"
fi

# Every 5 minutes, by the calendar (Persistent= only acts on OnCalendar=).
calendar=$(sed -n 's/^OnCalendar=//p' "$timer")
normal=$(systemd-analyze calendar "$calendar" 2>&1 | sed -n 's/^ *Normalized form: //p')
[ "$normal" = '*-*-* *:00/5:00' ] || fail "the timer runs at $calendar ($normal)"
grep -qx 'Persistent=true' "$timer" || fail "the timer forgets runs missed while off"

if [ "$failures" -gt 0 ]; then
  echo "systemd units: $failures failed"
  exit 1
fi
echo "systemd units: verify, security and calendar checks passed"
