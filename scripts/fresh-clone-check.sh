#!/usr/bin/env bash
# Clones the committed main branch into an empty temporary folder, with
# nothing beside it, and runs the README's test command there: what a new
# contributor's clone does. Not part of the test command itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /var/tmp/korvexpro-clone.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q --branch "${1:-main}" "file://$top" "$work/korvexpro"
cd "$work/korvexpro"
echo "Fresh clone of $(git rev-parse --short HEAD) in $work/korvexpro; siblings: $(ls -A "$work" | tr '\n' ' ')"
bash scripts/test.sh
