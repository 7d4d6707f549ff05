#!/usr/bin/env bash
# Builds the fuzz harnesses with clang as libFuzzer programs under ASan and
# UBSan and runs them side by side for [seconds] each (default 60), or only
# the harnesses named after it. A run goes on past a fault and keeps every
# reproducer: new inputs and faults go to $KVX_FUZZ_DIR (build-fuzz/) under
# runs/<harness>/{corpus,faults}; the checked-in corpus is read, never
# written. Exits 1 when a harness found a fault.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_FUZZ_DIR:-$top/build-fuzz}
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for source in "$top"/tests/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    harnesses+=("${name%_fuzz.cpp}")
  done
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
flags+=" -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVX_FUZZ=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
ninja -C "$build" "${harnesses[@]/#/kvx_fuzz_}"

# The code under test handles a failed allocation (and says so on standard
# error); an allocation that would succeed but is larger than the code ever
# needs is a fault (-malloc_limit_mb).
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1
# The engine's largest buffer, a block of 16384 sectors of 64 KB (the
# largest sector it takes), is 1 GB; libFuzzer reports an allocation of
# the limit itself.
declare -A limit_mb=([benchmark_engine]=1025)
pids=()
for h in "${harnesses[@]}"; do
  run=$build/runs/$h
  mkdir -p "$run/corpus" "$run/faults"
  touch "$run/started"
  "$build/tests/fuzz/kvx_fuzz_$h" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -timeout=10 -malloc_limit_mb="${limit_mb[$h]:-2048}" \
    -artifact_prefix="$run/faults/" "$run/corpus" "$top/tests/fuzz/corpus/$h" >"$run/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  run=$build/runs/$h
  wait "${pids[$i]}" || true
  # "#executions: cov: edges ft: features corp: inputs ... oom/timeout/crash: o/t/c"
  last=$(grep -E '^#[0-9]+: cov:' "$run/log" | tail -1)
  faults=$(find "$run/faults" -type f -newer "$run/started" | wc -l)
  printf '%-18s %s\n' "$h" "${last:-did not run, see $run/log}"
  [ -n "$last" ] || status=1
  if ((faults > 0)); then
    echo "    $faults new fault reproducers in $run/faults"
    status=1
  fi
done
exit "$status"
