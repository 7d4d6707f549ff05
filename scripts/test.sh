#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
