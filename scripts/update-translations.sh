#!/usr/bin/env bash
# Brings translations/korvexpro_en.ts up to date with the marked texts of
# the sources (tr(), QT_TRANSLATE_NOOP and the logic layers'
# KVX_TRANSLATE_NOOP); new texts arrive unfinished, for a translator.
# With --check FILE it writes the result to FILE instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ts=$top/translations/korvexpro_en.ts
if [ "${1-}" = --check ]; then
  cp "$ts" "$2"
  ts=$2
fi
cd "$top"
/usr/lib/qt6/bin/lupdate -silent -locations none -no-obsolete -source-language zh_CN -target-language en_US \
  -tr-function-alias QT_TRANSLATE_NOOP+=KVX_TRANSLATE_NOOP -I "$top" \
  disk jobs text ui pages app -ts "$ts"
