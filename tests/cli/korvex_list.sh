#!/usr/bin/env bash
# korvex itself: its help, its refusals of a bad command line, the disk
# list as text and as JSON the schema accepts, and that it needs no
# graphical library.
# usage: korvex_list.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"

k=$korvex
img=$work/disk.img
truncate -s 64M "$img"
mkfifo "$work/fifo"

# The program loads Qt Core and nothing of Qt Gui, Widgets or X.
graphical=$(ldd "$k" | grep -E 'libQt6(Gui|Widgets)|libX|libxcb|libGL|libEGL')
[ -z "$graphical" ] && ok "ldd shows no graphical library" || fail "korvex links $graphical"

expect "no command" 2 "usage: korvex COMMAND" "$k"
expect "unknown command" 2 "unknown command nope" "$k" nope
expect "--help" 0 "" "$k" --help
grep -q "^  list " "$work/out" || fail "--help lists no list command"
expect "--version" 0 "" "$k" --version
grep -q "^korvex [0-9]" "$work/out" || fail "--version: $(cat "$work/out")"
expect "help list" 0 "" "$k" help list
grep -q "usage: korvex list" "$work/out" || fail "help list: $(head -c 200 "$work/out")"
expect "unknown option" 2 "unknown option --bogus" "$k" list --bogus
expect "a FIFO is no disk" 2 "not a block device or regular file" "$k" list --device "$work/fifo"
expect "no such path" 2 "No such file or directory" "$k" list --device "$work/none"
expect "--disk with list" 2 "--disk does not apply" "$k" list --disk 0

expect "list as text" 0 "" "$k" list --device "$img"
grep -qF "[0] $img" "$work/out" || fail "list as text: $(head -c 300 "$work/out")"
grep -q $'\r' "$work/out" && fail "the text report keeps CR LF line ends on a terminal's output"
expect "list --json" 0 "" "$k" list --device="$img" --json && valid list
same "list: the image's size" "$(field "$work/list.json" 'd["result"]["disks"][0]["size_bytes"]')" \
  "$(stat -c %s "$img")"

if need_root "list of a loop device with a 4096-byte sector"; then
  loop_over "$img" --sector-size 4096
  expect "list of a loop device" 0 "" "$k" list --device "$loop" --json && valid list_loop
  same "list: the loop device's size" \
    "$(field "$work/list_loop.json" 'd["result"]["disks"][0]["size_bytes"]')" \
    "$(blockdev --getsize64 "$loop")"
  same "list: the loop device's sector" \
    "$(field "$work/list_loop.json" 'd["result"]["disks"][0]["logical_sector_bytes"]')" 4096
fi

# An ordinary user: an image it may not read fails the run, saying which
# rights are missing; that is no wrong command line.
if need_root "an ordinary user's unreadable image"; then
  pub=$work/pub
  chmod 755 "$work"
  mkdir -m 777 "$pub"
  cp "$k" "$pub/korvex"  # its build folder may be closed to others
  truncate -s 8M "$pub/private.img"
  chmod 600 "$pub/private.img"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  for command in list info; do
    expect "$command of an unreadable image, ordinary user" 1 \
      "$pub/private.img: Permission denied (administrator rights needed: run it with sudo or pkexec)" \
      "${as_user[@]}" "$pub/korvex" "$command" --device "$pub/private.img"
  done
fi
finish
