#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite twice: in the
# normal build, then in an AddressSanitizer and UndefinedBehaviorSanitizer
# build beside it ($KVX_BUILD_DIR-asan), where any report fails its test.
# Both runs go to the end; the status is a failure when either failed.
# The ThreadSanitizer run (scripts/test-tsan.sh) has its own command: with
# it this one would pass 45 minutes on a 2-core machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
status=0
(cd "$build" && ctest --output-on-failure --timeout 900 -j "$(nproc)") || status=1

asan=$build-asan
# -O1 and line tables: what sanitizer builds want (exact stack traces), and
# half the compile time of -O2 with full debug information.
cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
ninja -C "$asan"
# A report aborts the program that made it; a leak at exit is a report.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
(cd "$asan" && ctest --output-on-failure --timeout 900 -j "$(nproc)") || status=1
exit "$status"
