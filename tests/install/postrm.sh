#!/usr/bin/env bash
# The korvexpro package's postrm under a scratch DPKG_ROOT: the machine-wide
# autostart entry earlier versions wrote at run time is removed, and nothing
# of ours is left, while a file of the administrator's stays.
# usage: postrm.sh SOURCE_DIR
set -uo pipefail
postrm=$1/debian/korvexpro.postrm
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for action in remove purge; do
  mkdir -p "$root/etc/xdg/autostart"
  printf '[Desktop Entry]\nType=Application\nName=Korvex Pro\nExec=pkexec "/usr/bin/korvexpro" /MINIMIZE\n' \
    >"$root/etc/xdg/autostart/korvexpro.desktop"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$root/etc/xdg/autostart/other.desktop"
  DPKG_ROOT=$root sh "$postrm" "$action" || fail "postrm $action ended with $?"
  left=$(find "$root" -iname '*korvex*')
  [ -z "$left" ] || fail "postrm $action left: $left"
  [ -f "$root/etc/xdg/autostart/other.desktop" ] || fail "postrm $action removed another program's entry"
done

# An administrator's own file of that name, not written by the program, stays.
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/local/bin/mine\n' \
  >"$root/etc/xdg/autostart/korvexpro.desktop"
DPKG_ROOT=$root sh "$postrm" purge || fail "postrm purge ended with $?"
[ -f "$root/etc/xdg/autostart/korvexpro.desktop" ] || fail "postrm removed the administrator's own file"

[ "$failures" -eq 0 ] && echo "postrm: all checks passed"
exit $((failures > 0))
