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

# A disk number beyond the table ends the program with its message and status 1.
status=0
"$korvexpro" --device "$work/disk.img" /DISK:5 /QUIT 2> "$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "/DISK:5 exited with $status, not 1"
grep -q '选择的驱动器不存在' "$work/err.txt" || fail "no message for /DISK:5"

# Neither the program path nor the log path holds switches: "/disk:5/" in
# them selects no disk, as the help document says.
mkdir -p "$work/disk:5" "$work/start/disk:5"
ln -s "$(readlink -f "$korvexpro")" "$work/disk:5/korvexpro"
"$work/disk:5/korvexpro" --device "$work/disk.img" /FUNCTION:INFO "/LOG:$work/start/disk:5/info.txt" /QUIT \
  || fail "switch letters in the paths counted (exit $?)"
[ -s "$work/start/disk:5/info.txt" ] || fail "no info log under a path holding switch letters"

# --list prints the table (status 0), or says why there is none (status 3).
"$korvexpro" --device "$work/disk.img" --list > "$work/list.txt" || fail "--list exited with $?"
grep -q "^\[0\] $work/disk.img  disk.img (67 MB)\$" "$work/list.txt" || fail "--list: $(head -1 "$work/list.txt")"
status=0
"$korvexpro" --device "$work/missing.img" --list 2> "$work/err.txt" || status=$?
[ "$status" -eq 3 ] || fail "--list without a disk exited with $status, not 3"
[ -s "$work/err.txt" ] || fail "--list without a disk gave no reason"

# The settings were saved on the way out.
[ -f "$XDG_CONFIG_HOME/Taliven Software/korvexpro.ini" ] || fail "settings not saved"
echo "unattended runs: all checks passed"
