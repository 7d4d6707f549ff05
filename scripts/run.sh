#!/usr/bin/env bash
# Installs what is missing, builds, and runs Korvex Pro: the window when a
# display is there; without one, the unattended benchmark of disk 0 with
# its report printed. Where no disk of the machine can be opened, it makes
# a scratch image on a loop device, says so, and runs on that.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
# Only the program (the tests are built by the test command); its output is
# kept and shown when the build fails, so a failed compile says why.
build_log=$(mktemp)
echo "Building Korvex Pro into $build ..."
if ! bash "$top/scripts/build.sh" korvexpro >"$build_log" 2>&1; then
  cat "$build_log"
  rm -f "$build_log"
  echo "The build failed (above)." >&2
  exit 1
fi
rm -f "$build_log"
korvexpro=$build/app/korvexpro

work=$(mktemp -d /var/tmp/korvexpro-run.XXXXXX)
loop=""
cleanup() {
  umount "$work/mnt" 2>/dev/null || true
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

devices=()
status=0
"$korvexpro" --list "$@" >/dev/null 2>&1 || status=$?
if [ "$status" -eq 3 ]; then   # 3: no disk could be opened
  truncate -s 256M "$work/scratch.img"
  printf 'label: gpt\n,128M,L\n,,L\n' | sfdisk -q "$work/scratch.img"
  loop=$(losetup --find --show --partscan "$work/scratch.img")
  # Kernels built without partition-table parsers learn the partitions here.
  partx --update "$loop" 2>/dev/null || true
  mkfs.ext4 -q -L KVXSCRATCH "${loop}p1"
  mkfs.vfat -n KVXFAT "${loop}p2" >/dev/null
  mkdir "$work/mnt"
  mount "${loop}p1" "$work/mnt"
  echo "No disk of this machine could be opened; using a scratch image on $loop ($work/scratch.img)."
  devices=(--device "$loop")
fi

"$korvexpro" "${devices[@]}" --list "$@"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$korvexpro" "${devices[@]}" "$@"
else
  echo "No display: running the benchmark of disk 0 unattended."
  "$korvexpro" "${devices[@]}" "$@" /DISK:0 /FUNCTION:BENCHMARK /START "/LOG:$work/benchmark.txt" /QUIT
  iconv -f GBK -t UTF-8 "$work/benchmark.txt"
fi
