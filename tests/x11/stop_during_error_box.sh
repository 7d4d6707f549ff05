#!/usr/bin/env bash
# A stop signal while a run's error box is up ends the program: the run's
# worker never waits for the box, so closing does not wait for the worker.
# Run on a display (run_under_xvfb.sh): the benchmark over a disk whose
# reads fail from 32 MiB on, and the error scan over a disk whose server
# goes away, each started by its switches without /QUIT so the box shows;
# once it is up, SIGTERM, and the program must be gone within 10 s.
# usage: stop_during_error_box.sh KORVEXPRO FAILING_IMAGE_HELPER
set -uo pipefail
korvexpro=$1
failing_image=$2
[ -c /dev/fuse ] || { echo "skipped: no /dev/fuse"; exit 77; }
work=$(mktemp -d)
fuse_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  mountpoint -q "$work/img" 2>/dev/null && umount "$work/img"
  [ -d "$work/img" ] && umount --lazy "$work/img" 2>/dev/null
  [ -n "$fuse_pid" ] && { kill "$fuse_pid" 2>/dev/null; wait "$fuse_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
failures=0

# The box is a top-level window titled "Korvex Pro" (the main window's
# caption differs).
box_up() { xwininfo -root -tree 2>/dev/null | grep -q '"Korvex Pro"'; }

# row NAME PAGE SIZE FIRST_BAD [LAST_REQUEST]
row() {
  local name=$1 page=$2
  mkdir -p "$work/img"
  "$failing_image" "$work/img" "$3" "$4" ${5:+"$5"} &
  fuse_pid=$!
  for _ in $(seq 50); do [ -e "$work/img/disk.img" ] && break; sleep 0.1; done
  "$korvexpro" --device "$work/img/disk.img" "/FUNCTION:$page" /START 2>"$work/err" &
  program_pid=$!
  local waited=0
  until box_up; do
    if ! kill -0 "$program_pid" 2>/dev/null || ((++waited > 300)); then
      echo "FAILED: $name: no error box within 30 s: $(head -c 300 "$work/err")"
      failures=$((failures + 1))
      kill -KILL "$program_pid" 2>/dev/null
      wait "$program_pid" 2>/dev/null
      program_pid=""
      umount --lazy "$work/img" 2>/dev/null
      wait "$fuse_pid" 2>/dev/null
      fuse_pid=""
      return
    fi
    sleep 0.1
  done
  kill -TERM "$program_pid"
  local status="still running" i
  for ((i = 0; i < 100; i++)); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  if [ "$status" = 1 ] && grep -q "stopped by Terminated" "$work/err"; then
    echo "ok: $name: ended by SIGTERM with the box up (status 1)"
  else
    echo "FAILED: $name: after SIGTERM with the box up: $status: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
    kill -KILL "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  program_pid=""
  umount --lazy "$work/img" 2>/dev/null
  kill "$fuse_pid" 2>/dev/null
  wait "$fuse_pid" 2>/dev/null
  fuse_pid=""
}

row "benchmark read error" BENCHMARK $((64 << 20)) $((32 << 20))
row "error scan, disk gone" ERRORSCAN $((64 << 20)) $((64 << 20)) 300
echo "$failures failed"
[ "$failures" = 0 ]
