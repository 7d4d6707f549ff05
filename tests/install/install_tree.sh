#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the installed tree:
# every file where it is looked for, and each passing its validator.
# usage: install_tree.sh BUILD_DIR BINDIR DATADIR MANDIR VERSION UNITDIR (full paths)
set -uo pipefail
build=$1 bindir=$2 datadir=$3 mandir=$4 version=$5 unitdir=$6
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

if ! DESTDIR=$root cmake --install "$build" >"$root.log" 2>&1; then
  cat "$root.log"
  rm -f "$root.log"
  echo "FAILED: cmake --install"
  exit 1
fi
rm -f "$root.log"

program=$root$bindir/korvexpro
if [ -x "$program" ]; then
  got=$("$program" --version 2>&1)
  [ "$got" = "korvexpro $version" ] || fail "installed --version says: $got"
else
  fail "no program at $bindir/korvexpro"
fi

# F1 in the installed program opens the help document in the data folder
# whose path was built into it.
help=$datadir/korvexpro/korvexpro.html
[ -s "$root$help" ] || fail "no help document at $help"
[ -x "$program" ] && ! grep -qaF "$help" "$program" && fail "the installed program does not look for $help"

icons=$root$datadir/icons/hicolor
[ -s "$icons/scalable/apps/korvexpro.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x$size/apps/korvexpro.png
  # The PNG signature, then the IHDR width and height as 32-bit big-endian.
  header=$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')
  want=$(printf '89504e470d0a1a0a%s49484452%08x%08x' 0000000d "$size" "$size")
  [ "$header" = "$want" ] || fail "no ${size}x$size PNG icon: header $header"
done

desktop=$root$datadir/applications/korvexpro.desktop
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  # Hints pass: "System;Utility;" is the wanted pair of main categories.
  grep -qE ': (error|warning):' <<<"$out" && fail "desktop-file-validate says: $out"
  grep -qxF "Exec=$bindir/korvexpro-launch" "$desktop" || fail "the desktop entry does not start $bindir/korvexpro-launch"
  grep -qx 'Icon=korvexpro' "$desktop" || fail "the desktop entry names another icon"
else
  fail "no desktop entry"
fi

# The launcher, run as an ordinary user (a stand-in id and pkexec that
# prints what it was given), hands pkexec the program and the session's
# scale, language and Wayland socket.
launcher=$root$bindir/korvexpro-launch
if [ -x "$launcher" ]; then
  fake=$root/fake-bin
  mkdir -p "$fake"
  printf '#!/bin/sh\necho 1000\n' >"$fake/id"
  printf '#!/bin/sh\nfor a in "$@"; do echo "[$a]"; done\n' >"$fake/pkexec"
  chmod +x "$fake/id" "$fake/pkexec"
  got=$(env -i PATH="$fake:/usr/bin:/bin" QT_SCALE_FACTOR=2 LANG=zh_CN.UTF-8 WAYLAND_DISPLAY=wayland-1 \
        XDG_RUNTIME_DIR=/run/user/1000 LD_PRELOAD= QT_PLUGIN_PATH=/tmp/evil \
        sh "$launcher" /MINIMIZE 2>&1 | tr '\n' ' ')
  for want in "[$bindir/korvexpro]" "[--session-env] [QT_SCALE_FACTOR=2]" "[--session-env] [LANG=zh_CN.UTF-8]" \
              "[--session-env] [WAYLAND_DISPLAY=/run/user/1000/wayland-1]" "[/MINIMIZE]"; do
    grep -qF -- "$want" <<<"$got" || fail "the launcher does not pass $want: $got"
  done
  grep -qE 'LD_PRELOAD|QT_PLUGIN_PATH' <<<"$got" && fail "the launcher passes variables off its list: $got"
else
  fail "no launcher at $bindir/korvexpro-launch"
fi

policy=$root$datadir/polkit-1/actions/com.taliven.korvexpro.policy
if [ -f "$policy" ]; then
  # pkexec takes the action whose exec.path is exactly the program it runs.
  grep -qF "<annotate key=\"org.freedesktop.policykit.exec.path\">$bindir/korvexpro</annotate>" "$policy" ||
    fail "the polkit action is not for $bindir/korvexpro"
  grep -qF '<annotate key="org.freedesktop.policykit.exec.allow_gui">true</annotate>' "$policy" ||
    fail "the polkit action drops the display"
  for rule in '<allow_any>no</allow_any>' '<allow_inactive>no</allow_inactive>' \
    '<allow_active>auth_admin_keep</allow_active>'; do
    grep -qF "$rule" "$policy" || fail "the polkit action lacks $rule"
  done
else
  fail "no polkit action"
fi

metainfo=$root$datadir/metainfo/com.taliven.korvexpro.metainfo.xml
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  grep -qF '<launchable type="desktop-id">korvexpro.desktop</launchable>' "$metainfo" ||
    fail "the metainfo launches no installed desktop entry"
else
  fail "no AppStream metainfo"
fi

man=$root$mandir/man1/korvexpro.1
if [ -f "$man" ]; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>"$root/man.err")
  [ -s "$root/man.err" ] && fail "man -l warns: $(head -c 300 "$root/man.err")"
  for section in SYNOPSIS OPTIONS SWITCHES "EXIT STATUS" FILES SAFETY EXAMPLES; do
    grep -qx "$section" <<<"$page" || fail "the man page has no $section section"
  done
  grep -qF "$help" <<<"$page" || fail "the man page names another help document"
else
  fail "no man page"
fi

# The command-line program, its man page and its schema, as the korvex
# package has them; a component install gives exactly its own files.
cli=$root$bindir/korvex
if [ -x "$cli" ]; then
  got=$("$cli" --version 2>&1)
  [ "$got" = "korvex $version" ] || fail "installed korvex --version says: $got"
  graphical=$(ldd "$cli" | grep -E 'libQt6(Gui|Widgets)|libX|libxcb|libGL')
  [ -z "$graphical" ] || fail "the installed korvex links $graphical"
else
  fail "no program at $bindir/korvex"
fi
schema=$root$datadir/korvex/korvex-report.schema.json
/usr/bin/python3 -c 'import json,sys,jsonschema; jsonschema.Draft202012Validator.check_schema(json.load(open(sys.argv[1])))' "$schema" ||
  fail "no valid schema at $datadir/korvex/korvex-report.schema.json"
man=$root$mandir/man1/korvex.1
if [ -f "$man" ]; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>"$root/man.err")
  [ -s "$root/man.err" ] && fail "man -l korvex.1 warns: $(head -c 300 "$root/man.err")"
  for section in SYNOPSIS OPTIONS COMMANDS "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" <<<"$page" || fail "korvex.1 has no $section section"
  done
  grep -qF "$datadir/korvex/korvex-report.schema.json" <<<"$page" || fail "korvex.1 names another schema"
else
  fail "no man page korvex.1"
fi
component=$(mktemp -d)
if DESTDIR=$component cmake --install "$build" --component korvex >/dev/null 2>&1; then
  files=$(cd "$component" && find . -type f | sort | tr '\n' ' ')
  want=". ${bindir#/}/korvex ${datadir#/}/korvex/korvex-report.schema.json ${mandir#/}/man1/korvex.1
    ${unitdir#/}/korvex-metrics.service ${unitdir#/}/korvex-metrics.timer "
  want=$(tr ' ' '\n' <<<"$want" | grep -v '^\.$' | sed 's|^|./|' | grep -v '^\./$' | sort | tr '\n' ' ')
  [ "$files" = "$want" ] || fail "the korvex component installs: $files (not $want)"
else
  fail "cmake --install --component korvex"
fi
rm -rf "$component"

if [ "$failures" -gt 0 ]; then
  echo "install tree: $failures failed"
  exit 1
fi
echo "install tree: all checks passed"
