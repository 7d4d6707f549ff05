#!/usr/bin/env bash
# Configures and builds into build/ (or $KVX_BUILD_DIR): the named targets,
# or all of them (the tests included) when none is named.
# usage: build.sh [TARGET]...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVX_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" "$@"
