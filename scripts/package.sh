#!/usr/bin/env bash
# Builds the Debian package from the files a clone of this tree holds (in a
# scratch folder, so the tree stays clean) and checks it with lintian.
# The .deb and lintian's report land in out/ (or $KVX_PACKAGE_DIR).
# usage: scripts/package.sh   (Debian 12, as root; installs what it needs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${KVX_PACKAGE_DIR:-$top/out}
bash "$top/scripts/install-deps.sh"
for p in debhelper dpkg-dev lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Tracked and new files, as the next commit will have them; ignored build folders stay out.
mkdir "$work/korvexpro"
git -C "$top" ls-files -z --cached --others --exclude-standard |
  (cd "$top" && tar --null -T - --ignore-failed-read -cf -) | tar -xf - -C "$work/korvexpro"

(cd "$work/korvexpro" && dpkg-buildpackage -us -uc -b -j"$(nproc)")
mkdir -p "$out"
cp "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"/
# lintian exits non-zero on errors only; warnings and notes are listed.
lintian --info --display-info "$work"/*.changes | tee "$out/lintian.txt"
for deb in "$work"/korvexpro_*.deb "$work"/korvex_*.deb; do echo "package: $out/$(basename "$deb")"; done
