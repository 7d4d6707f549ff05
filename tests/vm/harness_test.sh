#!/usr/bin/env bash
# The harness's contract with ctest: where the VM cannot run it exits 77
# ("skipped") and says why; a command that fails inside a VM that booted is
# a failure, even one exiting 77, and its output is relayed as it was.
set -euo pipefail
harness=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
bad() { echo "FAIL: $*"; failed=1; }

# A PATH with everything of this machine's but qemu.
mkdir "$work/noqemu" "$work/stub"
for dir in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
  for tool in "$dir"/*; do
    name=${tool##*/}
    [[ $name == qemu-system-* ]] || [ -e "$work/noqemu/$name" ] || ln -s "$tool" "$work/noqemu/$name"
  done
done
# A qemu that is never started: the cases below stop before booting.
printf '#!/bin/sh\nexit 1\n' >"$work/stub/qemu-system-x86_64"
chmod +x "$work/stub/qemu-system-x86_64"

# case | environment | what the reason names
cases=(
  "no qemu|PATH=$work/noqemu|qemu-system-x86_64"
  "no kernel package|PATH=$work/stub:$PATH KVX_VM_CACHE=$work/cache KVX_VM_KERNEL_PKG=linux-image-0.0.0-0-korvexpro-none|linux-image-0.0.0-0-korvexpro-none"
  "cache not writable|PATH=$work/stub:$PATH KVX_VM_CACHE=/proc/korvexpro-vm|/proc/korvexpro-vm"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what environment reason <<<"$c"
  status=0
  # shellcheck disable=SC2086
  env $environment bash "$harness" --sata @8M -- true >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$what" != "no qemu" ] && grep -q 'busybox-static' "$work/stderr"; then
    echo "$what: not checked, busybox-static is missing"
    continue
  fi
  echo "$what: status $status, $(cat "$work/stderr")"
  [ "$status" = 77 ] || bad "$what: status $status, not 77"
  grep -q "^korvexvm: SKIP: .*$reason" "$work/stderr" || bad "$what: the reason does not name $reason"
  [ ! -s "$work/stdout" ] || bad "$what: printed on stdout: $(cat "$work/stdout")"
done

# One boot: the command's output comes through byte for byte and its 77 is
# reported as a failure.
status=0
bash "$harness" --sata @8M -- 'echo "relayed $KVX_VM_SATA0"; printf "no newline"; exit 77' \
  >"$work/stdout" 2>"$work/stderr" || status=$?
if [ "$status" = 77 ]; then
  cat "$work/stderr"
  echo "the VM cannot run here: the boot case is skipped"
  [ "$failed" = 0 ] && exit 77
  exit 1
fi
[ "$status" = 1 ] || bad "a command exiting 77: status $status, not 1"
printf 'relayed /dev/sda\nno newline' | cmp -s - "$work/stdout" ||
  bad "relayed output differs: $(od -c "$work/stdout" | head -5)"
grep -q 'the command exited 77, reported as 1' "$work/stderr" || bad "no note on the 77: $(cat "$work/stderr")"
[ "$failed" = 0 ] && echo "vm_harness: all checks passed"
exit "$failed"
