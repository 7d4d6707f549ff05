# Shared by the korvex_*.sh tests (sourced): a scratch folder removed at the
# end with every loop device and mount the test made, rows that must end
# in time with their exit status (rows.sh), and JSON checked against the
# schema.
# The sourcing test sets korvex (the program) and src (the source root)
# before sourcing, and calls finish at its end.
set -uo pipefail
work=$(mktemp -d)
loops=()
mounts=()
cleanups=()
cleanup() {
  local c
  for c in "${cleanups[@]}"; do eval "$c"; done
  for c in "${mounts[@]}"; do mountpoint -q "$c" 2>/dev/null && umount "$c"; done
  for c in "${loops[@]}"; do detach_ours "${c%% *}" "${c#* }"; done
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$work/config
# What korvex keeps between runs stays in the scratch folder.
export KORVEX_STATE_DIR=$work/state

limit=${limit:-30}
schema=$src/schema/korvex-report.schema.json
validator=$src/tests/cli/validate_report.py
source "$src/tests/cli/rows.sh"

# valid NAME [FILE]: FILE (default $work/out) is one document the schema
# accepts; it is kept as $work/NAME.json for later checks.
valid() {
  local name=$1 file=${2:-$work/out}
  if /usr/bin/python3 "$validator" "$schema" "$file" 2>"$work/verr"; then
    cp "$file" "$work/$name.json"
    ok "$name: the schema accepts the JSON"
  else
    fail "$name: the schema refuses the JSON: $(head -c 600 "$work/verr")"
  fi
}

# field FILE EXPR: the value of a Python expression over the document `d`.
field() { /usr/bin/python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print($2)" "$1"; }

# same NAME GOT WANT: two values are equal.
same() {
  if [ "$2" = "$3" ]; then ok "$1 ($2)"; else fail "$1: $2, not $3"; fi
}

# loop_over IMAGE [OPTIONS...]: attaches a loop device over the image,
# detached at the end; the device is in $loop.
loop_over() {
  local image=$1
  shift
  loop=$(losetup --find --show "$@" "$image") || return 1
  loops+=("$loop $image")
}

# detach_ours LOOP IMAGE: detaches LOOP while it still reads IMAGE. Once a
# loop device is detached, the next test to ask for a free one gets its
# number: detaching it again by name would pull that test's disk away.
detach_ours() {
  losetup --list --noheadings --output NAME --associated "$2" 2>/dev/null | grep -qxF "$1" &&
    losetup -d "$1" 2>/dev/null
}

need_root() {
  [ "$(id -u)" = 0 ] || { skip "$1: needs root"; return 1; }
}

finish() {
  echo "$failures failed, $skips skipped"
  [ "$failures" = 0 ] || exit 1
  [ "$skips" = 0 ] || exit 77
  exit 0
}
