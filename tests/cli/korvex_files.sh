#!/usr/bin/env bash
# korvex usage and korvex filebench: a folder tree walked and checked
# against du, an unreadable folder walked as nobody, a tree 5000 levels
# deep; the file benchmark on an ext4 volume of a loop device, stopped by a
# signal, on a full volume, and refused where no disk's volume is mounted.
# usage: korvex_files.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
source "$src/tests/cli/korvex_support.sh"
k=$korvex
chmod 755 "$work"

# du's apparent bytes of a folder on its own filesystem, each inode once as
# du counts hard links, less the folders' own sizes (the walk counts files).
du_files() {
  local all dirs
  all=$(du -s -x -b --apparent-size "$1" | cut -f1)
  dirs=$(find "$1" -xdev -type d -printf '%s\n' | paste -sd+ | bc)
  echo $((all - dirs))
}

# ---- korvex usage -------------------------------------------------------
tree=$work/tree
mkdir -p "$tree/a/b/c" "$tree/x" "$tree/locked/inner" "$tree/with blank"
head -c 123 /dev/zero >"$tree/top.bin"
head -c 1000 /dev/zero >"$tree/a/b/c/file"
ln "$tree/a/b/c/file" "$tree/a/link"  # three links, counted once
ln "$tree/a/b/c/file" "$tree/x/again"
head -c 5000 /dev/zero >"$tree/locked/secret"
head -c 10 /dev/zero >"$tree/with blank/f"
ln -s a "$tree/sym"  # a link's own size, never followed

expect "usage --help" 0 "" "$k" usage --help
grep -q "usage: korvex usage PATH" "$work/out" || fail "usage --help: $(head -c 200 "$work/out")"
expect "usage of nothing" 2 "name one folder" "$k" usage
expect "usage of a file" 2 "$tree/top.bin: Not a directory" "$k" usage "$tree/top.bin"
expect "usage of a missing path" 2 "No such file or directory" "$k" usage "$work/none"
expect "usage with --device" 2 "do not apply" "$k" usage --device /dev/null "$tree"

expect "usage --json" 0 "" "$k" usage "$tree" --json && valid usage
same "usage: the root is the folder" "$(field "$work/usage.json" 'd["result"]["root"]["name"]')" "$tree"
same "usage: bytes as du counts them" "$(field "$work/usage.json" 'd["result"]["root"]["bytes"]')" \
  "$(du_files "$tree")"
same "usage: the total is the root's" "$(field "$work/usage.json" 'd["result"]["bytes"]')" \
  "$(du_files "$tree")"
same "usage: a folder's bytes as du counts them" \
  "$(field "$work/usage.json" '[c for c in d["result"]["root"]["children"] if c["name"]=="a"][0]["bytes"]')" \
  "$(du_files "$tree/a")"
same "usage: files, one per inode" "$(field "$work/usage.json" 'd["result"]["files"]')" \
  "$(find "$tree" -xdev ! -type d -printf '%i\n' | sort -u | wc -l)"
same "usage: folders below the root" "$(field "$work/usage.json" 'd["result"]["folders"]')" \
  "$(($(find "$tree" -xdev -type d | wc -l) - 1))"
same "usage: completed" "$(field "$work/usage.json" 'd["result"]["completed"]')" True

expect "usage as text" 0 "" "$k" usage "$tree"
grep -qF "Korvex Pro:  文件夹占用率" "$work/out" || fail "usage text: no title: $(head -c 200 "$work/out")"
grep -qF "$(printf '%s\t' "$tree")" "$work/out" || fail "usage text: no line of the root"
grep -qF "$(printf ' with blank\t10 字节')" "$work/out" || fail "usage text: no line of 'with blank'"
grep -q $'\r' "$work/out" && fail "usage text keeps CR LF line ends"

# Root reads every folder: the unreadable one is walked as nobody.
pub=$work/pub
mkdir -m 777 "$pub"
cp "$k" "$pub/korvex"
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [ "$(id -u)" -eq 0 ] && "${as_user[@]}" test -x "$pub/korvex"; then
  chmod 0 "$tree/locked"
  expect "usage as nobody" 0 "" "${as_user[@]}" "$pub/korvex" usage "$tree" --json && valid usage_nobody
  chmod 755 "$tree/locked"
  same "usage: one folder unreadable" \
    "$(field "$work/usage_nobody.json" 'd["result"]["unreadable_folders"]')" 1
  same "usage: the unreadable folder is marked" \
    "$(field "$work/usage_nobody.json" '[c for c in d["result"]["root"]["children"] if c["name"]=="locked"][0]["unreadable"]')" True
  same "usage: nothing in it counted" \
    "$(field "$work/usage_nobody.json" 'd["result"]["bytes"]')" "$(($(du_files "$tree") - 5000))"
else
  skip "usage of an unreadable folder: needs root to run the walk as nobody"
fi

# 5000 levels: paths far beyond PATH_MAX, made one level at a time.
deep=$work/deep
mkdir "$deep"
/usr/bin/python3 - "$deep" <<'PY'
import os, sys
os.chdir(sys.argv[1])
for level in range(5000):
    if level % 1000 == 0:
        with open("f", "wb") as f:
            f.write(b"x" * (level // 1000 + 1))
    os.mkdir("d")
    os.chdir("d")
PY
expect "usage of 5000 levels" 0 "" "$k" usage "$deep" --json && valid usage_deep
same "usage: 5000 levels, bytes as du counts them" \
  "$(field "$work/usage_deep.json" 'd["result"]["bytes"]')" "$(du_files "$deep")"
same "usage: 5000 levels, folders" "$(field "$work/usage_deep.json" 'd["result"]["folders"]')" 5000
same "usage: the JSON stops at its depth limit" \
  "$(field "$work/usage_deep.json" 'd["result"]["depth_limit"]')" 32
expect "usage of 5000 levels as text" 0 "" "$k" usage "$deep"
same "usage: 5000 levels, one line each" "$(grep -c $'\t' "$work/out")" 5001

# ---- korvex filebench ---------------------------------------------------
expect "filebench --help" 0 "" "$k" filebench --help
expect "filebench without --mount" 2 "name the volume with --mount DIR" "$k" filebench
expect "filebench of a bad file size" 2 "--file-size 3M" "$k" filebench --mount / --file-size 3M
expect "filebench of a bad time" 2 "--seconds 0" "$k" filebench --mount / --seconds 0
expect "filebench of a folder" 2 "$tree: not the mount point of a disk's volume" \
  "$k" filebench --mount "$tree"

if need_root "filebench on a loop device"; then
  img=$work/volume.img
  truncate -s 64M "$img"
  echo 'start=2048, type=83' | sfdisk -q "$img"
  loop_over "$img" --partscan
  # partx adds what the kernel's own table parsers (if any) left out.
  partx --update "$loop" 2>/dev/null
  for _ in $(seq 50); do [ -b "${loop}p1" ] && break; sleep 0.1; done
  mnt=$work/mnt
  mkdir "$mnt"
  if mkfs.ext4 -q -F -m 0 "${loop}p1" && mount "${loop}p1" "$mnt"; then
    mounts+=("$mnt")
    own_files() { find "$mnt" -maxdepth 1 -name 'TESTFILE-*' | wc -l; }

    expect "filebench --json" 0 "" "$k" filebench --mount "$mnt/" --file-size 32K --seconds 0.02 --json &&
      valid filebench
    same "filebench: 15 sizes" "$(field "$work/filebench.json" 'len(d["result"]["sizes"])')" 15
    same "filebench: every size written and read" \
      "$(field "$work/filebench.json" 'all(s["write_bytes_per_s"] > 0 and s["read_bytes_per_s"] > 0 for s in d["result"]["sizes"])')" True
    same "filebench: each direction measured for at least --seconds" \
      "$(field "$work/filebench.json" 'all(s["write_seconds"] >= 0.02 and s["read_seconds"] >= 0.02 for s in d["result"]["sizes"])')" True
    same "filebench: the mount point as listed" "$(field "$work/filebench.json" 'd["result"]["mount_point"]')" "$mnt"
    same "filebench: the volume's disk" "$(field "$work/filebench.json" 'd["device"]["path"]')" "$loop"
    same "filebench: the file size" "$(field "$work/filebench.json" 'd["result"]["file_size_bytes"]')" 32768
    same "filebench: no test file left" "$(own_files)" 0

    expect "filebench as text" 0 "" "$k" filebench --mount "$mnt" --file-size 32K --seconds 0.01 --quiet
    grep -qF "驱动器$mnt" "$work/out" || fail "filebench text: no drive line: $(head -c 300 "$work/out")"
    same "filebench text: 30 rates" "$(grep -c ' KB/s$' "$work/out")" 30

    # A stop signal mid-run: the file is gone, the run counts as failed.
    "$k" filebench --mount "$mnt" --file-size 32K --seconds 5 --quiet >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 100); do [ "$(own_files)" -gt 0 ] && break; sleep 0.05; done
    [ "$(own_files)" -gt 0 ] || fail "filebench: no test file appeared"
    kill -INT "$pid"
    got=0
    wait "$pid" || got=$?
    same "filebench stopped by a signal: status" "$got" 1
    grep -q "stopped by Interrupt" "$work/err" || fail "filebench stopped: $(head -c 300 "$work/err")"
    same "filebench stopped: no test file left" "$(own_files)" 0

    # Where the volume is not mounted: a folder in it, a bind mount of one.
    mkdir "$mnt/sub" "$work/bound"
    expect "filebench of a folder in the volume" 2 "not the mount point of a disk's volume" \
      "$k" filebench --mount "$mnt/sub"
    if mount --bind "$mnt/sub" "$work/bound"; then
      mounts=("$work/bound" "${mounts[@]}")
      expect "filebench of a bind mount" 2 "not where a volume of $loop is mounted" \
        "$k" filebench --mount "$work/bound"
      umount "$work/bound"
    fi
    mkdir "$work/tmpfs"
    if mount -t tmpfs -o size=1m kvxfiles "$work/tmpfs"; then
      mounts=("$work/tmpfs" "${mounts[@]}")
      expect "filebench of a tmpfs" 2 "not the mount point of a disk's volume" \
        "$k" filebench --mount "$work/tmpfs"
    fi

    # A full volume: refused before anything is written.
    fallocate -l $(($(stat -f -c '%a*%S' "$mnt") - (1 << 20))) "$mnt/filler"
    expect "filebench on a full volume" 1 "room for the test file on $mnt" \
      "$k" filebench --mount "$mnt" --file-size 32K --seconds 0.01 --json && valid filebench_full
    same "filebench full: outcome" "$(field "$work/filebench_full.json" 'd["outcome"]')" failed
    same "filebench full: errno" "$(field "$work/filebench_full.json" 'd["error"]["errno"]')" 28
    same "filebench full: no test file left" "$(own_files)" 0
  else
    fail "filebench: no ext4 on ${loop}p1"
  fi
fi
finish
