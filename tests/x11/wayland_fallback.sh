#!/usr/bin/env bash
# The window asked for Wayland where no compositor answers ends a /QUIT run
# with status 0: on the X display it falls back to xcb, without any
# display it runs offscreen; never Qt's abort for a platform it cannot load.
# Run on a display (run_under_xvfb.sh).
# usage: wayland_fallback.sh KORVEXPRO
set -uo pipefail
korvexpro=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
truncate -s 64M "$work/disk.img"
failures=0

# row NAME ENV...: the Info page's unattended run, with its log.
row() {
  local name=$1 status=0
  shift
  rm -f "$work/info.txt"
  env "$@" timeout 60 "$korvexpro" --device "$work/disk.img" /FUNCTION:INFO "/LOG:$work/info.txt" /QUIT \
    >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$work/info.txt" ]; then
    echo "FAILED: $name: status $status: $(head -c 600 "$work/err")"
    failures=$((failures + 1))
  elif grep -q "XDG_RUNTIME_DIR" "$work/err"; then
    echo "FAILED: $name: warned about the runtime folder: $(head -c 600 "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

# The program's private runtime folders go here when XDG_RUNTIME_DIR is unset.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
row "wayland without a compositor, on X11" -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=wayland \
  WAYLAND_DISPLAY=$work/no-compositor
row "wayland;xcb without a compositor, on X11" "QT_QPA_PLATFORM=wayland;xcb" WAYLAND_DISPLAY=$work/no-compositor
row "wayland without any display" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=wayland
# The private runtime folders are gone with the program.
left=$(ls -A "$TMPDIR")
[ -z "$left" ] || { echo "FAILED: left in the temporary folder: $left"; failures=$((failures + 1)); }
exit $((failures > 0))
