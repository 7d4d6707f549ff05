#!/usr/bin/env bash
# Builds the ThreadSanitizer build beside the normal one ($KVX_BUILD_DIR-tsan,
# CMake option KVX_SANITIZE=thread) and runs every test suite in it, where
# any report fails its test. tests/tsan.supp names the only accesses left
# alone: Qt's own hand-off between threads (Qt is not instrumented).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_BUILD_DIR:-$top/build}
tsan=$build-tsan
cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_SANITIZE=thread >/dev/null
ninja -C "$tsan"
# The sanitizer maps its shadow memory at fixed addresses, which a kernel
# with more mmap randomisation than 28 bits cannot leave free.
if [[ $(sysctl -n vm.mmap_rnd_bits 2>/dev/null || echo 28) -gt 28 ]]; then
  sysctl -q -w vm.mmap_rnd_bits=28
fi
# A report ends the program that made it. Interceptors called from
# uninstrumented libraries (Qt's own threads, its allocations) are not checked.
export TSAN_OPTIONS="halt_on_error=1:ignore_noninstrumented_modules=1:suppressions=$top/tests/tsan.supp"
cd "$tsan" && ctest --output-on-failure --timeout 900 -j "$(nproc)"
