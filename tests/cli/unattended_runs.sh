#!/usr/bin/env bash
# The program itself run with no display: one table of command lines and
# devices, each expected to end within 20 s (the file benchmark 90) with its exit status and a
# fragment of its message on standard error, so that a hang fails its row
# instead of the suite.
# usage: unattended_runs.sh KORVEXPRO FAILING_IMAGE_HELPER
set -uo pipefail
korvexpro=$1
failing_image=$2
work=$(mktemp -d)
fuse_pid=""
loop=""
mnt=""
gone_loop=""
cleanup() {
  for mount in "$work/full" "$work/bad" "$mnt"; do
    mountpoint -q "$mount" 2>/dev/null && umount "$mount"
  done
  [ -n "$loop" ] && losetup -d "$loop"
  [ -n "$gone_loop" ] && losetup -d "$gone_loop"
  # A FUSE mount whose server exited cannot even be looked at.
  [ -d "$work/gone" ] && umount --lazy "$work/gone" 2>/dev/null
  [ -n "$fuse_pid" ] && { kill "$fuse_pid" 2>/dev/null; wait "$fuse_pid"; }
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# The rows read the messages of the Chinese interface, whatever the locale:
# its setting says so.
mkdir -p "$XDG_CONFIG_HOME/Taliven Software"
printf '[General]\nLanguage=1\n' >"$XDG_CONFIG_HOME/Taliven Software/korvexpro.ini"

limit=20
here=$(cd "$(dirname "$0")" && pwd)
source "$here/rows.sh"

k=$korvexpro
img=$work/disk.img
truncate -s 64M "$img"
mkfifo "$work/fifo"
mkdir "$work/folder"
long=$(printf 'x%.0s' {1..4000})

# Command lines that could never end without a user are refused at start.
expect "no display, no /QUIT" 2 "no display: add /QUIT to run unattended, or set DISPLAY" \
  "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/none.txt"
[ -e "$work/none.txt" ] && fail "a refused run wrote its log"
expect "--device without a path" 2 "--device needs a path" "$k" --device
expect "--json without a file" 2 "--json needs a file" "$k" --device "$img" --json
expect "no page" 2 "no /FUNCTION: page chosen" "$k" --device "$img" /QUIT
expect "unknown page" 2 "/FUNCTION: names no page" "$k" --device "$img" /FUNCTION:NOPE /START /QUIT
expect "benchmark without /START" 2 "/FUNCTION:BENCHMARK without /START" \
  "$k" --device "$img" /FUNCTION:BENCHMARK /QUIT
expect "error scan without /START" 2 "/FUNCTION:ERRORSCAN without /START" \
  "$k" --device "$img" /FUNCTION:ERRORSCAN /QUIT
expect "file benchmark without a mounted volume" 1 "此磁盘没有已挂载的卷" \
  "$k" --device "$img" /FUNCTION:FILEBENCHMARK /START /QUIT
for page in FOLDERUSAGE ERASE DISKMONITOR AAM; do
  expect "$page page" 2 "/FUNCTION:$page cannot run unattended" \
    "$k" --device "$img" "/FUNCTION:$page" /START /QUIT
done

# --help and --version answer on standard output before anything else runs;
# any other "--" word is a mistyped option, refused in one line naming it.
expect "--help" 0 "" "$k" --help
for word in "usage: korvexpro" "--device PATH" "--list" "/FUNCTION:PAGE" "/LOG:FILE" "Exit status"; do
  grep -qF -- "$word" "$work/out" || fail "--help does not describe $word"
done
[ -s "$work/err" ] && fail "--help wrote to standard error: $(head -c 300 "$work/err")"
expect "--help after a run's switches" 0 "" "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/help.txt" /QUIT --help
[ -e "$work/help.txt" ] && fail "--help ran the page"
grep -qF "usage: korvexpro" "$work/out" || fail "--help after switches printed no usage"
expect "--version" 0 "" "$k" --version
grep -qx 'korvexpro [0-9][0-9.]*' "$work/out" || fail "--version printed: $(head -c 300 "$work/out")"
for word in --bogus --helpme --list=1 --DEVICE --; do
  expect "unknown option $word" 2 "Korvex Pro: unknown option $word (see korvexpro --help)" \
    "$k" --device "$img" "$word" /FUNCTION:INFO /QUIT
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$word: more than one line: $(head -c 300 "$work/err")"
done

# --device paths that are no disk are refused before anything opens them.
expect "FIFO" 2 "$work/fifo: not a block device or regular file" "$k" --device "$work/fifo" --list
expect "FIFO for a run" 2 "$work/fifo: not a block device or regular file" \
  "$k" --device "$work/fifo" /FUNCTION:INFO /QUIT
expect "directory" 2 "$work/folder: Is a directory" "$k" --device "$work/folder" --list
expect "character device" 2 "/dev/null: not a block device or regular file" "$k" --device /dev/null --list
expect "missing path" 2 "$work/missing.img: No such file or directory" \
  "$k" --device "$work/missing.img" --list
expect "4000-byte --device path" 2 "File name too long" "$k" --device "/$long" --list

# A log FIFO never holds the program: no reader fails the run at once, a
# reader gets the report.
mkfifo "$work/logfifo"
expect "log FIFO without a reader" 1 "cannot write the log $work/logfifo: no reader" \
  "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/logfifo" /QUIT
timeout "$limit" cat "$work/logfifo" >"$work/piped.txt" &
reader=$!
expect "log FIFO with a reader" 0 "" "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/logfifo" /QUIT
wait "$reader" || fail "the FIFO's reader did not end"
iconv -f GBK -t UTF-8 "$work/piped.txt" 2>/dev/null | grep -q 'disk.img' || fail "no report through the FIFO"

# expect_stopped NAME DELAY COMMAND...: SIGTERM DELAY s after the start ends
# the program within $limit s with status 1, saying why.
expect_stopped() {
  local name=$1 delay=$2 got=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" &
  local pid=$!
  sleep "$delay"
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq $((limit * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    fail "$name: still running $limit s after SIGTERM"
    return
  fi
  wait "$pid" || got=$?
  if [ "$got" -ne 1 ] || ! grep -qF "stopped by Terminated" "$work/err"; then
    fail "$name: status $got: $(head -c 300 "$work/err")"
  else
    echo "ok: $name"
  fi
}
# Start-up held in a call that blocks: its settings file is a FIFO nobody writes.
mkdir -p "$work/fifoconfig/Taliven Software"
mkfifo "$work/fifoconfig/Taliven Software/korvexpro.ini"
if [ "${KVX_SANITIZE:-}" = thread ]; then
  # ThreadSanitizer runs a signal's handler only once the open it arrived
  # in (Qt's, of the settings FIFO) has returned, which here is never.
  echo "not run under ThreadSanitizer: SIGTERM during a start-up that blocks"
else
  expect_stopped "SIGTERM during a start-up that blocks" 1 env "XDG_CONFIG_HOME=$work/fifoconfig" \
    "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/blocked.txt" /QUIT
  [ -e "$work/blocked.txt" ] && fail "a start-up ended by a signal wrote its log"
fi

# Runs that end, with their logs.
expect "benchmark" 0 "" "$k" --device "$img" /DISK:0 /FUNCTION:BENCHMARK /START "/LOG:$work/bench.txt" /QUIT
if iconv -f GBK -t UTF-8 "$work/bench.txt" >"$work/bench.utf8" 2>/dev/null; then
  grep -q $'\r$' "$work/bench.txt" || fail "benchmark log lines do not end in CR LF"
  grep -q 'disk.img' "$work/bench.utf8" || fail "the disk is not named in the benchmark report"
else
  fail "no benchmark log in GBK"
fi
expect "info" 0 "" "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/info.txt" /QUIT
iconv -f GBK -t UTF-8 "$work/info.txt" 2>/dev/null | grep -q 'disk.img' || fail "no info log naming the disk"
expect "health" 0 "" "$k" --device "$img" /FUNCTION:HEALTH "/LOG:$work/health.txt" /QUIT
[ -s "$work/health.txt" ] || fail "no health log"
expect "error scan" 0 "" "$k" --device "$img" /FUNCTION:ERRORSCAN /START "/LOG:$work/scan.txt" /QUIT
iconv -f GBK -t UTF-8 "$work/scan.txt" 2>/dev/null | grep -q '^扫描数据       ：64 MB' || fail "no error scan log reaching 64 MB"
expect "log to standard output" 0 "" "$k" --device "$img" /FUNCTION:INFO /LOG:/dev/stdout /QUIT
iconv -f GBK -t UTF-8 "$work/out" 2>/dev/null | grep -q 'disk.img' || fail "no report on standard output"
expect "/DISK:abc is disk 0" 0 "" "$k" --device "$img" /DISK:abc /FUNCTION:INFO "/LOG:$work/abc.txt" /QUIT
[ -s "$work/abc.txt" ] || fail "no log for /DISK:abc"
expect "/DISK:5" 1 "选择的驱动器不存在" "$k" --device "$img" /DISK:5 /FUNCTION:INFO /QUIT
expect "/DISK:99999999999999" 1 "选择的驱动器不存在" "$k" --device "$img" /DISK:99999999999999 /FUNCTION:INFO /QUIT
expect "4000-byte argument" 0 "" "$k" --device "$img" /FUNCTION:INFO "$long" /QUIT
# A log path over 259 bytes is cut there, and the log written at the cut.
longLog=$work/$(printf 'r%.0s' {1..300})
expect "long /LOG: path" 0 "" "$k" --device "$img" /FUNCTION:INFO "/LOG:$longLog" /QUIT
[ -s "${longLog:0:259}" ] || fail "no log at the first 259 bytes of a longer /LOG: path"

# Neither the program path nor the log path holds switches: "/disk:5/" in
# them selects no disk.
mkdir -p "$work/disk:5" "$work/start/disk:5"
ln -s "$(readlink -f "$k")" "$work/disk:5/korvexpro"
expect "switch letters in the paths" 0 "" \
  "$work/disk:5/korvexpro" --device "$img" /FUNCTION:INFO "/LOG:$work/start/disk:5/info.txt" /QUIT
[ -s "$work/start/disk:5/info.txt" ] || fail "no info log under a path holding switch letters"

expect "--list" 0 "" "$k" --device "$img" --list
grep -q "^\[0\] $img  disk.img (67 MB)\$" "$work/out" || fail "--list: $(head -1 "$work/out")"
[ -f "$XDG_CONFIG_HOME/Taliven Software/korvexpro.ini" ] || fail "settings not saved"

# Logs that cannot be written fail the run, with the reason.
expect "log into a directory" 1 "cannot write the log $work/folder: Is a directory" \
  "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/folder" /QUIT
expect "log into /proc" 1 "cannot write the log /proc/x:" "$k" --device "$img" /FUNCTION:INFO /LOG:/proc/x /QUIT
mkdir "$work/full"
if mount -t tmpfs -o size=64k kvxfull "$work/full"; then
  printf 'the report of yesterday\r\n' >"$work/full/report.txt"
  cp "$work/full/report.txt" "$work/yesterday.txt"
  dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
  expect "log into a full filesystem" 1 "No space left on device" \
    "$k" --device "$img" /FUNCTION:INFO "/LOG:$work/full/report.txt" /QUIT
  cmp -s "$work/yesterday.txt" "$work/full/report.txt" || fail "the older report lost its bytes"
  [ "$(ls -A "$work/full" | tr '\n' ' ')" = "filler report.txt " ] ||
    fail "the full filesystem holds: $(ls -A "$work/full")"
  umount "$work/full"
else
  skip "log into a full filesystem: no tmpfs could be mounted"
fi

# Every page that ends by itself, on a loop device holding a mounted
# filesystem: its report in GBK with CR LF lines, its first line the
# report's title with the device's name.
truncate -s 128M "$work/fs.img"
# Mounted where the path holds a byte that is no UTF-8: the kernel's bytes
# must reach every open unchanged.
mnt=$work/mnt$'\xff'
mkdir "$mnt"
if mkfs.ext4 -q -F "$work/fs.img" && loop=$(losetup --find --show "$work/fs.img") &&
  mount "$loop" "$mnt"; then
  # A 1 MB test file keeps the file benchmark short.
  mkdir -p "$work/small/Taliven Software"
  printf '[General]\nFile%%20Size=5\n' >"$work/small/Taliven Software/korvexpro.ini"
  for row in BENCHMARK:/START INFO: HEALTH: ERRORSCAN:/START FILEBENCHMARK:/START; do
    page=${row%%:*}
    # Each of the file benchmark's 30 measurements lasts two seconds.
    limit=20
    [ "$page" = FILEBENCHMARK ] && limit=90
    expect "$page on a loop device" 0 "" env "XDG_CONFIG_HOME=$work/small" \
      "$k" --device "$loop" "/FUNCTION:$page" ${row#*:} "/LOG:$work/$page.txt" /QUIT
    if ! iconv -f GBK -t UTF-8 "$work/$page.txt" >"$work/$page.utf8" 2>/dev/null || [ ! -s "$work/$page.txt" ]; then
      fail "$page: no log in GBK"
    elif grep -qv $'\r$' "$work/$page.txt"; then
      fail "$page: a log line does not end in CR LF"
    fi
  done
  grep -q "^扫描数据       ：128 MB" "$work/ERRORSCAN.utf8" || fail "the error scan did not reach 128 MB"
  grep -qF "$work/mnt" "$work/FILEBENCHMARK.utf8" || fail "the file benchmark names no volume"
  grep -q "^文件大小： 1 MB" "$work/FILEBENCHMARK.utf8" || fail "the file benchmark's file is not 1 MB"
  [ -z "$(ls -A "$mnt" | grep -v lost+found)" ] || fail "the file benchmark left: $(ls -A "$mnt")"
  limit=20
  # A stop signal stops the run: its test file is deleted, no log is
  # written, and the status says the run did not complete.
  env "XDG_CONFIG_HOME=$work/small" "$k" --device "$loop" /FUNCTION:FILEBENCHMARK /START \
    "/LOG:$work/stopped.txt" /QUIT 2>"$work/err" &
  pid=$!
  for _ in $(seq 50); do ls "$mnt" | grep -q TESTFILE && break; sleep 0.1; done
  kill -TERM "$pid"
  got=0
  wait "$pid" || got=$?
  if [ "$got" -ne 1 ] || ! grep -qF "stopped by Terminated" "$work/err"; then
    fail "SIGTERM during a run: status $got: $(head -c 300 "$work/err")"
  else
    echo "ok: SIGTERM during a run"
  fi
  [ -e "$work/stopped.txt" ] && fail "a stopped run wrote its log"
  [ -z "$(ls -A "$mnt" | grep -v lost+found)" ] || fail "the stopped run left: $(ls -A "$mnt")"
  umount "$mnt"
  losetup -d "$loop"
  loop=""
else
  skip "pages on a loop device: no loop device or ext4 here"
fi

# An ordinary user: told what failed, not that root is needed.
pub=$work/pub
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env "XDG_CONFIG_HOME=$pub/config")
chmod 755 "$work"
mkdir -m 777 "$pub"
# A copy of the program, since its build folder may be closed to others.
cp "$k" "$pub/korvexpro"
# So are the sanitizer's suppressions, where a sanitizer build names them.
if [[ ${TSAN_OPTIONS:-} == *suppressions=* ]]; then
  supp=${TSAN_OPTIONS##*suppressions=}
  supp=${supp%%:*}
  cp "$supp" "$pub/tsan.supp"
  as_user+=("TSAN_OPTIONS=${TSAN_OPTIONS/suppressions=$supp/suppressions=$pub/tsan.supp}")
fi
if [ "$(id -u)" -eq 0 ] && "${as_user[@]}" test -x "$pub/korvexpro"; then
  truncate -s 8M "$pub/ro.img" "$pub/private.img"
  chmod 444 "$pub/ro.img"
  chmod 600 "$pub/private.img"
  expect "read-only image, ordinary user" 0 "" "${as_user[@]}" "$pub/korvexpro" --device "$pub/ro.img" /FUNCTION:INFO "/LOG:$pub/ro.txt" /QUIT
  [ -s "$pub/ro.txt" ] || fail "no log of the read-only image"
  # Missing rights are a failed run, not a wrong command line.
  expect "unreadable image, ordinary user" 1 \
    "$pub/private.img: Permission denied (administrator rights needed: run it with sudo or pkexec)" \
    "${as_user[@]}" "$pub/korvexpro" --device "$pub/private.img" --list
  expect "no disk of the machine, ordinary user" 3 "需要管理员权限：请用 sudo 或 pkexec 运行" \
    "${as_user[@]}" "$pub/korvexpro" --list
  # The window's start-up speaks the interface's language, --list the command line's.
  expect "no disk of the machine at start-up, ordinary user, in English" 3 \
    "Administrator rights needed: run it with sudo or pkexec" \
    "${as_user[@]}" LANGUAGE=en_US "$pub/korvexpro" /FUNCTION:INFO "/LOG:$pub/none.txt" /QUIT
  expect "missing path, ordinary user" 2 "/nonexistent-kvx.img: No such file or directory" \
    "${as_user[@]}" "$pub/korvexpro" --device /nonexistent-kvx.img --list
  grep -qi administrator "$work/err" && fail "a missing path was blamed on the user's rights"
else
  skip "ordinary user rows: the program cannot be run as nobody here (that needs root)"
fi

# A disk with bad sectors beyond 32 MiB: the benchmark meets its read
# error, reports it, and the run fails.
mkdir "$work/bad"
if [ -c /dev/fuse ]; then
  "$failing_image" "$work/bad" $((64 << 20)) $((32 << 20)) &
  fuse_pid=$!
  for _ in $(seq 50); do [ -e "$work/bad/disk.img" ] && break; sleep 0.1; done
  if [ -e "$work/bad/disk.img" ]; then
    expect "benchmark over bad sectors" 1 "读取错误" \
      "$k" --device "$work/bad/disk.img" /FUNCTION:BENCHMARK /START "/LOG:$work/bad.txt" /QUIT
    [ -s "$work/bad.txt" ] || fail "no report of the failed benchmark"
    # The scan completes and finds damaged blocks: the drive is in trouble.
    expect "error scan over bad sectors" 4 "" \
      "$k" --device "$work/bad/disk.img" --json "$work/scan.json" /FUNCTION:ERRORSCAN /START \
      "/LOG:$work/scan.txt" /QUIT
    iconv -f GBK -t UTF-8 "$work/scan.txt" 2>/dev/null | grep -q "错误在" ||
      fail "the scan's report lists no failed read: $(iconv -f GBK -t UTF-8 "$work/scan.txt" 2>&1 | head -c 600)"
    # The same run's JSON: the schema accepts it, and its first failed read
    # is the one of 128 sectors at most that holds the first bad sector.
    if /usr/bin/python3 "$here/validate_report.py" "$here/../../schema/korvex-report.schema.json" \
      "$work/scan.json"; then
      first=$(/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); bad=int(sys.argv[2]); lba=d["result"]["failed_reads"][0]["lba"]
print(d["program"]["name"], d["test"], bad - 128 < lba <= bad)' "$work/scan.json" $(((32 << 20) / 512)))
      [ "$first" = "korvexpro scan True" ] && echo "ok: the scan's JSON" ||
        fail "the scan's JSON: $first"
    else
      fail "the scan's JSON is refused by the schema"
    fi
    umount "$work/bad"
  else
    skip "benchmark over bad sectors: the FUSE image did not appear"
    kill "$fuse_pid"
  fi
  wait "$fuse_pid"
  fuse_pid=""
else
  skip "benchmark over bad sectors: no /dev/fuse"
fi

# A disk whose FUSE server exits mid-run, named itself (its reads then
# fail with ENOTCONN) or under a loop device (which says EIO everywhere):
# the run ends with the disk gone and status 1, and the scan's report
# lists no failed read.
mkdir "$work/gone"
if [ -c /dev/fuse ]; then
  for row in ERRORSCAN:file BENCHMARK:file ERRORSCAN:loop BENCHMARK:loop; do
    page=${row%%:*}
    kind=${row#*:}
    # The 300th read: a third into the scan, in the transfer-rate phase.
    "$failing_image" "$work/gone" $((64 << 20)) $((64 << 20)) 300 &
    fuse_pid=$!
    for _ in $(seq 50); do [ -e "$work/gone/disk.img" ] && break; sleep 0.1; done
    device=$work/gone/disk.img
    [ "$kind" = loop ] && gone_loop=$(losetup --find --show --read-only "$device") && device=$gone_loop
    if [ -e "$device" ]; then
      expect "$page on a disk that goes away ($kind)" 1 "磁盘已不可访问（已移除或断开）" \
        "$k" --device "$device" "/FUNCTION:$page" /START "/LOG:$work/gone.txt" /QUIT
      if [ "$page" = ERRORSCAN ] && iconv -f GBK -t UTF-8 "$work/gone.txt" | grep -q '错误在'; then
        fail "the scan of a disk that went away lists failed reads"
      fi
    else
      skip "$page on a disk that goes away ($kind): no device"
    fi
    [ -n "$gone_loop" ] && losetup -d "$gone_loop"
    gone_loop=""
    umount --lazy "$work/gone"
    kill "$fuse_pid" 2>/dev/null
    wait "$fuse_pid"
    fuse_pid=""
  done
else
  skip "runs on a disk that goes away: no /dev/fuse"
fi

if [ "$failures" -gt 0 ]; then
  echo "unattended runs: $failures failed"
  exit 1
fi
[ "$skips" -gt 0 ] && exit 77
echo "unattended runs: all checks passed"
