#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# The folders are the layers: platform -> disk, text -> jobs -> ui -> pages -> app;
# cli (the command-line program) stands on jobs beside ui.
# Usage: check_layers.sh SOURCE_ROOT
set -uo pipefail
root=$1
declare -A allowed=(
  [platform]="platform"
  [disk]="platform disk"
  [text]="platform text"
  [jobs]="platform disk text jobs"
  [ui]="platform disk text jobs ui"
  [pages]="platform disk text jobs ui pages"
  [app]="platform disk text jobs ui pages app"
  [bench]="platform disk text jobs bench"
  [cli]="platform disk text jobs cli"
)
bad=0
for layer in "${!allowed[@]}"; do
  [ -d "$root/$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -n 's|.*#include *"\([a-z_]*\)/.*|\1|p' <<<"$text")
    [ -n "$target" ] || continue
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $layer/ includes $target/: ${text#"${text%%[![:space:]]*}"}"
      bad=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#include *"[a-z_]*/' "$root/$layer")
done
[ "$bad" = 0 ] && echo "every include points down the layers"
exit "$bad"
