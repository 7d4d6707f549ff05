#!/usr/bin/env bash
# The layer check over tests/data/layers must fail, naming exactly its two wrong includes.
set -uo pipefail
out=$(bash "$1" "$2"); status=$?
echo "$out"
[ "$status" -ne 0 ] || { echo "the check passed a tree with wrong includes"; exit 1; }
want=$'disk/sibling.h:2: disk/ includes text/: #include "text/gbk_text.h"\nui/upward.cpp:2: ui/ includes pages/: #include "pages/info_page.h"'
[ "$(sort <<<"$out")" = "$want" ] || { echo "expected:"; echo "$want"; exit 1; }
