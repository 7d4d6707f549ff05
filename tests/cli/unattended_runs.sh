#!/usr/bin/env bash
# Unattended runs of the program itself, with no display, over an image
# file: the benchmark and the Info report written as GBK logs.
set -euo pipefail
korvexpro=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

truncate -s 64M "$work/disk.img"
fail() { echo "FAILED: $*"; exit 1; }

# The benchmark of disk 0, started, logged and ended by the command line.
"$korvexpro" --device "$work/disk.img" /DISK:0 /FUNCTION:BENCHMARK /START "/LOG:$work/bench.txt" /QUIT \
  || fail "benchmark run exited with $?"
[ -s "$work/bench.txt" ] || fail "no benchmark log"
iconv -f GBK -t UTF-8 "$work/bench.txt" > "$work/bench.utf8" || fail "the log is not GBK"
grep -q $'\r$' "$work/bench.txt" || fail "log lines do not end in CR LF"
cat "$work/bench.utf8"
grep -q 'disk.img' "$work/bench.utf8" || fail "the disk is not named in the report"

# The Info report is written during start-up.
"$korvexpro" --device "$work/disk.img" /FUNCTION:INFO "/LOG:$work/info.txt" /QUIT \
  || fail "info run exited with $?"
iconv -f GBK -t UTF-8 "$work/info.txt" > "$work/info.utf8" || fail "the info log is not GBK"
cat "$work/info.utf8"
[ -s "$work/info.utf8" ] || fail "no info log"

# A disk number beyond the table ends the program with its message.
status=0
"$korvexpro" --device "$work/disk.img" /DISK:5 /QUIT 2> "$work/err.txt" || status=$?
[ "$status" -ne 0 ] || fail "/DISK:5 did not fail"
grep -q '选择的驱动器不存在' "$work/err.txt" || fail "no message for /DISK:5"

# The settings were saved on the way out.
[ -f "$XDG_CONFIG_HOME/Taliven Software/korvexpro.ini" ] || fail "settings not saved"
echo "unattended runs: all checks passed"
