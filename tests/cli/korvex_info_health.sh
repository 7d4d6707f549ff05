#!/usr/bin/env bash
# korvex info and korvex health over an image file and a loop device (no
# SMART behind either): their help, refusals, text reports and JSON the
# schema accepts, the size against blockdev and the mounted volume's space
# against statvfs (stat -f). The SMART paths run on the VM's emulated
# drives (tests/vm).
# usage: korvex_info_health.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"

k=$korvex
img=$work/disk.img
truncate -s 64M "$img"

for command in info health; do
  expect "$command --help" 0 "" "$k" "$command" --help
  grep -q "^usage: korvex $command (--device PATH | --disk N)" "$work/out" \
    || fail "$command --help: $(head -c 200 "$work/out")"
  grep -q "^Exit status:" "$work/out" || fail "$command --help names no exit status"
  expect "$command without a disk" 2 "name the disk with --device PATH or --disk N" "$k" "$command"
  expect "$command with two disks" 2 "name one disk only" "$k" "$command" --device "$img" --device "$img"
  expect "$command with an operand" 2 "unexpected extra" "$k" "$command" --device "$img" extra
  expect "$command of no such path" 2 "No such file or directory" "$k" "$command" --device "$work/none"
done

expect "info of an image" 0 "" "$k" info --device "$img"
grep -qx "Capacity         : 64 MB (~67.1 MB)" "$work/out" || fail "info as text: $(head -c 400 "$work/out")"
grep -q $'\r' "$work/out" && fail "info: the text report keeps CR LF line ends"
expect "info --json of an image" 0 "" "$k" info --device "$img" --json && valid info_image
same "info: the image's size" "$(field "$work/info_image.json" 'd["result"]["capacity_bytes"]')" \
  "$(stat -c %s "$img")"
same "info: nothing is known of an image's features" \
  "$(field "$work/info_image.json" 'sorted(set(d["result"]["features"].values()))')" "['unknown']"

expect "health of an image" 0 "" "$k" health --device "$img"
grep -qx "健康状态              ：n/a" "$work/out" || fail "health as text: $(head -c 400 "$work/out")"
expect "health --json of an image" 0 "" "$k" health --device "$img" --json && valid health_image
same "health: an image has no SMART" \
  "$(field "$work/health_image.json" '(d["result"]["smart_available"], d["result"]["verdict"], d["result"]["attributes"])')" \
  "(False, 'unknown', [])"

# --selftest: its values, --wait only with it, and a disk without SMART has no self-tests.
expect "health --selftest of an unknown test" 2 "--selftest takes short, extended, conveyance or abort" \
  "$k" health --device "$img" --selftest long
expect "health --wait without --selftest" 2 "--wait goes with --selftest" "$k" health --device "$img" --wait
expect "health --selftest of an image" 2 "the drive does not support self-tests" \
  "$k" health --device "$img" --selftest short --wait
same "health: an image keeps no logs" \
  "$(field "$work/health_image.json" '(d["result"]["self_test_log"], d["result"]["error_log"], d["result"]["self_test"]["supported"])')" \
  "([], None, {'conveyance': False, 'extended': False, 'short': False})"

if need_root "info and health of a partitioned loop device with a 4096-byte sector"; then
  loop_over "$img" --sector-size 4096 --partscan
  printf 'label: gpt\nsize=32MiB, type=linux\n' | sfdisk -q "$loop" >/dev/null 2>&1
  partx -u "$loop" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do [ -b "${loop}p1" ] && break; sleep 0.2; done
  mkdir "$work/mnt"
  if mkfs.ext4 -q -L KVXINFO "${loop}p1" && mount "${loop}p1" "$work/mnt"; then
    mounts+=("$work/mnt")
    expect "info of a loop device" 0 "" "$k" info --device "$loop" --json && valid info_loop
    r='d["result"]'
    same "info: the loop device's size" "$(field "$work/info_loop.json" "$r[\"capacity_bytes\"]")" \
      "$(blockdev --getsize64 "$loop")"
    same "info: sectors of the loop device" \
      "$(field "$work/info_loop.json" "$r[\"sector_count\"] * $r[\"logical_sector_bytes\"]")" \
      "$(blockdev --getsize64 "$loop")"
    same "info: the loop device's sector" "$(field "$work/info_loop.json" "$r[\"logical_sector_bytes\"]")" 4096
    v="$r[\"volumes\"][0]"
    same "info: the volume" "$(field "$work/info_loop.json" "($v[\"path\"], $v[\"mount_point\"], $v[\"label\"], $v[\"file_system\"])")" \
      "('${loop}p1', '$work/mnt', 'KVXINFO', 'ext4')"
    # statvfs: total f_blocks * f_frsize, free f_bavail * f_frsize; nothing writes to it meanwhile.
    same "info: the volume's space" "$(field "$work/info_loop.json" "($v[\"total_bytes\"], $v[\"free_bytes\"])")" \
      "$(stat -f -c '(%b * %S, %a * %S)' "$work/mnt" | /usr/bin/python3 -c 'import sys; print(eval(sys.stdin.read()))')"
    expect "health of a loop device" 0 "" "$k" health --device "$loop" --json && valid health_loop
    same "health: a loop device has no SMART" \
      "$(field "$work/health_loop.json" '(d["result"]["source"], d["result"]["verdict"], d["outcome"])')" \
      "('none', 'unknown', 'completed')"
  else
    fail "could not make and mount a filesystem on ${loop}p1"
  fi
fi
finish
