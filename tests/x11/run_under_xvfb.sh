#!/usr/bin/env bash
# Runs COMMAND on a private Xvfb display with Qt's xcb platform and returns
# its status. With --tray the notification area $KVX_TRAY_HOST runs there
# too; its lines go to the file named in KVX_TRAY_LOG. KVX_TRAY_EXPECTED
# tells COMMAND which of the two it got. No session bus is reachable: with
# one that has a StatusNotifierWatcher, Qt would put its icons there instead.
# Exits 77 (skipped) when Xvfb cannot start here, 2 on a usage error.
# Usage: run_under_xvfb.sh [--tray] COMMAND...
set -uo pipefail

tray=0
if [ "${1-}" = --tray ]; then
  tray=1
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: run_under_xvfb.sh [--tray] COMMAND..." >&2
  exit 2
fi
if ((tray)) && [ ! -x "${KVX_TRAY_HOST-}" ]; then
  echo "run_under_xvfb.sh: --tray needs KVX_TRAY_HOST, the tray host program (got '${KVX_TRAY_HOST-}')" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed (Debian package xvfb)" >&2
  exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/kvx-xvfb.XXXXXX") || exit 1
xvfb_pid=
host_pid=
command_pid=
display=

# Ends a process we started: SIGTERM, then SIGKILL after five seconds.
# Sets stopped_status to its exit status.
stop() {
  local pid=$1 i
  stopped_status=0
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  stopped_status=$?
}

cleanup() {
  trap - EXIT INT TERM
  stop "$command_pid"
  stop "$host_pid"
  stop "$xvfb_pid"
  # Only an Xvfb that had to be killed leaves its socket and lock behind.
  if [ -n "$display" ] && [ "$stopped_status" = 137 ]; then
    rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Prints the log of a helper that failed, for the test's output.
show_log() {
  echo "--- $1" >&2
  cat "$2" >&2
}

: >"$dir/display"
# -displayfd picks a free display and writes its number once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  display=$(tr -dc 0-9 <"$dir/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "skipped: Xvfb could not start a display (waited up to 10 s)" >&2
  show_log "Xvfb output" "$dir/xvfb.log"
  exit 77
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
export KVX_TRAY_EXPECTED=$tray

if ((tray)); then
  export KVX_TRAY_LOG="$dir/tray.log"
  "$KVX_TRAY_HOST" >"$KVX_TRAY_LOG" 2>"$dir/tray.err" &
  host_pid=$!
  waited=0
  until grep -q '^manager ' "$KVX_TRAY_LOG"; do
    if ! kill -0 "$host_pid" 2>/dev/null || ((++waited > 100)); then
      echo "run_under_xvfb.sh: the tray host did not take the system-tray selection" >&2
      show_log "tray host errors" "$dir/tray.err"
      exit 1
    fi
    sleep 0.1
  done
else
  unset KVX_TRAY_LOG
fi

# In the background so that a signal to this script is handled at once;
# the explicit redirection keeps standard input, which & would close.
"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=

if ((tray)); then
  stop "$host_pid"
  host_pid=
  if [ "$stopped_status" != 0 ]; then
    echo "run_under_xvfb.sh: the tray host did not end cleanly on SIGTERM (status $stopped_status)" >&2
    show_log "tray host errors" "$dir/tray.err"
    ((status == 0)) && status=1
  fi
fi
exit "$status"
