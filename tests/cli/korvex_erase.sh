#!/usr/bin/env bash
# korvex erase on loop devices over images of its own: every method writes
# its passes over every byte (a zero fill compared with /dev/zero), the
# read-back passes, the JSON follows the schema, and every refusal (no or a
# wrong confirmation, a disk with something on it, a read-only one, a bad
# pass or method) ends with status 2 and the image untouched.
# usage: korvex_erase.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"

k=$korvex
expect "help erase" 0 "" "$k" erase --help
grep -q "usage: korvex erase" "$work/out" || fail "erase --help: $(head -c 200 "$work/out")"

need_root "erase of loop devices" || finish

# image NAME MIB: an image of MIB full of 'Z', so that what is erased shows.
image() {
  tr '\0' 'Z' </dev/zero | head -c "$(($2 << 20))" >"$work/$1.img"
  echo "$work/$1.img"
}
sum() { sha256sum "$1" | cut -d' ' -f1; }
# The bytes of the loop device as its image holds them once the device is flushed.
flushed() { blockdev --flushbufs "$1"; }

# Each method: its passes in order with their patterns, every byte of the
# device written in each, the image no longer what it was.
methods=(
  "zero 1 00"
  "random 1 random"
  "dod 7 F6,00,FF,random,00,FF,random"
  "gutmann 35 random,random,random,random,55,AA,92 49 24,49 24 92,24 92 49,00,11,22,33,44,55,66,77,88,99,AA,BB,CC,DD,EE,FF,92 49 24,49 24 92,24 92 49,6D B6 DB,B6 DB 6D,DB 6D B6,random,random,random,random"
)
for row in "${methods[@]}"; do
  read -r method passes patterns <<<"$row"
  patterns=${row#* * }
  img=$(image "$method" 4)
  loop_over "$img" || { fail "$method: no loop device"; continue; }
  name=$(basename "$loop")
  size=$(blockdev --getsize64 "$loop")
  expect "erase $method" 0 "" "$k" erase --device "$loop" --method "$method" --yes-erase "$name" \
    --json --quiet && valid "erase_$method"
  doc=$work/erase_$method.json
  [ -f "$doc" ] || continue
  same "$method: passes" "$(field "$doc" 'len(d["result"]["passes"])')" "$passes"
  same "$method: patterns" "$(field "$doc" '",".join(p["pattern"] for p in d["result"]["passes"])')" \
    "$patterns"
  same "$method: every pass wrote the device's bytes" \
    "$(field "$doc" 'sorted(set(p["bytes"] for p in d["result"]["passes"]))')" "[$size]"
  same "$method: no write errors" "$(field "$doc" 'sum(p["errors"] for p in d["result"]["passes"])')" 0
  same "$method: outcome" "$(field "$doc" 'd["outcome"]')" completed
  flushed "$loop"
  if [ "$method" = zero ]; then
    cmp -s -n "$size" "$loop" /dev/zero && ok "zero: the device reads as /dev/zero" ||
      fail "zero: the device differs from /dev/zero: $(cmp -n "$size" "$loop" /dev/zero 2>&1)"
    same "zero: the image's bytes that are not zero" "$(tr -d '\0' <"$img" | wc -c)" 0
  else
    # The last pass is random: neither the old bytes nor zeros are left.
    same "$method: no 'Z' sector left" "$(od -An -v -w512 -tx1 "$img" | grep -c '^\( 5a\)\{512\}$')" 0
    [ "$(sum "$img")" != "$(head -c "$size" /dev/zero | sha256sum | cut -d' ' -f1)" ] &&
      ok "$method: the image is not all zeros" || fail "$method: the image is all zeros"
  fi
done

# The read-back of a healthy device passes, from a pass chosen; the text
# report says so.
img=$(image verify 8)
loop_over "$img"
name=$(basename "$loop")
size=$(blockdev --getsize64 "$loop")
expect "erase --verify" 0 "" "$k" erase --device "$loop" --method dod --from-pass 6 --verify \
  --yes-erase "$name" --json --quiet && valid erase_verify
same "verify: passes 6 and 7" "$(field "$work/erase_verify.json" '[p["number"] for p in d["result"]["passes"]]')" \
  "[6, 7]"
same "verify: done" "$(field "$work/erase_verify.json" 'd["result"]["verify"]["done"]')" True
same "verify: every byte read back" "$(field "$work/erase_verify.json" 'd["result"]["verify"]["bytes"]')" "$size"
same "verify: no errors" "$(field "$work/erase_verify.json" 'd["result"]["verify"]["errors"]')" 0
expect "erase --verify as text" 0 "" "$k" erase --device "$loop" --method zero --verify \
  --yes-erase "$name" --quiet
grep -q "^校验结果      ：校验通过$" "$work/out" || fail "erase as text: $(head -c 400 "$work/out")"
grep -q $'\r' "$work/out" && fail "the text report keeps CR LF line ends"

# refused NAME FRAGMENT IMAGE ARGS...: status 2, the fragment said, the image as it was.
refused() {
  local what=$1 fragment=$2 img=$3 before
  shift 3
  before=$(sum "$img")
  expect "refused: $what" 2 "$fragment" "$k" erase --quiet "$@"
  same "refused: $what: the image is unchanged" "$(sum "$img")" "$before"
}
img=$(image refusals 8)
loop_over "$img"
blank=$loop
name=$(basename "$blank")
refused "no --yes-erase" "to go on, add --yes-erase $name" "$img" --device "$blank" --method zero
refused "a wrong name" "type --yes-erase $name" "$img" --device "$blank" --method zero --yes-erase sda
refused "the image's name for the loop device" "type --yes-erase $name" "$img" \
  --device "$blank" --method zero --yes-erase refusals.img
refused "--from-pass 0" "has passes 1 to 7" "$img" --device "$blank" --method dod --from-pass 0 \
  --yes-erase "$name"
refused "--from-pass 99" "has passes 1 to 7" "$img" --device "$blank" --method dod --from-pass 99 \
  --yes-erase "$name"
refused "--from-pass 2 of zero" "has passes 1 to 1" "$img" --device "$blank" --method zero \
  --from-pass 2 --yes-erase "$name"
refused "--method nope" "unknown method nope" "$img" --device "$blank" --method nope --yes-erase "$name"
refused "no --method" "--method" "$img" --device "$blank" --yes-erase "$name"
# The image itself, while a loop device reads and writes it.
refused "an image backing a loop device" "is not erased" "$img" --device "$img" --method zero \
  --yes-erase refusals.img

img=$(image readonly 8)
loop_over "$img" --read-only
refused "a read-only loop device" "is not erased" "$img" --device "$loop" --method zero \
  --yes-erase "$(basename "$loop")"

img=$(image mounted 16)
loop_over "$img"
mkfs.ext4 -q -F "$loop"
mkdir -p "$work/mnt"
# Read-only, so that the filesystem itself changes nothing of the image.
if mount -o ro "$loop" "$work/mnt"; then
  mounts+=("$work/mnt")
  refused "a mounted ext4" "mounted at $work/mnt" "$img" --device "$loop" --method zero \
    --yes-erase "$(basename "$loop")"
else
  fail "cannot mount the ext4 of $loop"
fi
finish
