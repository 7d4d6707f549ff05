# Rows of a command-line test (sourced): each row a command that must end
# within $limit seconds with its exit status, so that a hang fails the row
# instead of the suite. The sourcing script sets $work (a scratch folder)
# and $limit first.
failures=0
skips=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
skip() { echo "SKIPPED: $*"; skips=$((skips + 1)); }
ok() { echo "ok: $*"; }

# expect NAME STATUS FRAGMENT COMMAND...: the command ends within $limit s
# with STATUS and FRAGMENT (when not empty) on standard error. Its standard
# output is left in $work/out, its standard error in $work/err. Whether
# the row passed.
expect() {
  local name=$1 status=$2 fragment=$3 got=0
  shift 3
  timeout "$limit" "$@" >"$work/out" 2>"$work/err" || got=$?
  if [ "$got" -eq 124 ]; then
    fail "$name: still running after $limit s"
  elif [ "$got" -ne "$status" ]; then
    fail "$name: exit status $got, not $status: $(head -c 400 "$work/err")"
  elif [ -n "$fragment" ] && ! grep -qF -- "$fragment" "$work/err"; then
    fail "$name: no \"$fragment\" in: $(head -c 400 "$work/err")"
  else
    ok "$name"
    return 0
  fi
  return 1
}
