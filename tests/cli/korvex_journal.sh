#!/usr/bin/env bash
# korvex metrics telling the system journal of a disk's change: Debian's
# systemd-journald runs for the test in a mount namespace of its own, with
# its socket and its volatile journal on tmpfs there, so neither the
# machine's journal nor its disks see anything. The state of an earlier
# run is a fixture: the image was "ok" then; as an image without SMART it
# is "unknown" now. Read back with journalctl --output=json.
# usage: korvex_journal.sh KORVEX SOURCE_ROOT
korvex=$1
src=$2
if [ "${KVX_IN_JOURNAL_NS:-}" != 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "SKIPPED: a journald of its own needs root"; exit 77; }
  journald=/lib/systemd/systemd-journald
  [ -x "$journald" ] && command -v journalctl >/dev/null || {
    echo "SKIPPED: no systemd-journald and journalctl (package systemd)"; exit 77; }
  exec env KVX_IN_JOURNAL_NS=1 unshare --mount --propagation private bash "$0" "$@"
fi
source "$src/tests/cli/korvex_support.sh"
k=$korvex

# Only inside this namespace: tmpfs over /run (the journal's socket and its
# volatile files) and over a persistent journal folder, and a configuration
# that keeps the journal in memory.
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -p /run/systemd/journal
[ -d /var/log/journal ] && mount -t tmpfs tmpfs /var/log/journal
printf '[Journal]\nStorage=volatile\nReadKMsg=no\nForwardToSyslog=no\nForwardToWall=no\nRateLimitBurst=0\n' \
  >"$work/journald.conf"
[ -e /etc/systemd/journald.conf ] && mount --bind "$work/journald.conf" /etc/systemd/journald.conf
/lib/systemd/systemd-journald >"$work/journald.log" 2>&1 &
journald_pid=$!
cleanups+=("kill $journald_pid 2>/dev/null; wait $journald_pid 2>/dev/null")
for _ in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done
[ -S /run/systemd/journal/socket ] || { fail "journald did not start: $(head -c 400 "$work/journald.log")"; finish; }

# entries: korvex's entries in the journal, one JSON object a line.
entries() {
  journalctl --directory=/run/log/journal --output=json --no-pager SYSLOG_IDENTIFIER=korvex "$@" 2>/dev/null
}
# entry_field N NAME: the field of the Nth entry (from 1).
entry_field() { entries | sed -n "$1p" | /usr/bin/python3 -c "import json,sys; print(json.load(sys.stdin).get('$2', ''))"; }

img=$work/disk.img
truncate -s 16M "$img"
state=$work/state
mkdir -p "$state"
printf 'korvex-watch-state 1\nok normal device=%s\n' "$img" >"$state/metrics-state"

expect "metrics after a change" 0 "" "$k" metrics --device "$img" --state-dir "$state"
[ -s "$work/err" ] && fail "metrics after a change wrote to standard error: $(head -c 300 "$work/err")"
expect "metrics again" 0 "" "$k" metrics --device "$img" --state-dir "$state"
# journald writes what it was sent before it answers a reader's request.
journalctl --directory=/run/log/journal --sync >/dev/null 2>&1 || sleep 0.5

same "journal: one entry for one change over two runs" "$(entries | wc -l)" 1
same "journal: the entry at warning priority" "$(entries -p warning | wc -l)" 1
same "journal: priority" "$(entry_field 1 PRIORITY)" 4
same "journal: message" "$(entry_field 1 MESSAGE)" \
  "Disk $img (disk.img): health verdict changed from ok to unknown"
same "journal: the device field" "$(entry_field 1 KORVEX_DEVICE)" "$img"
same "journal: the old state field" "$(entry_field 1 KORVEX_OLD_STATE)" ok
same "journal: the new state field" "$(entry_field 1 KORVEX_NEW_STATE)" unknown
same "journal: the serial field (an image has none)" "$(entries | grep -c '"KORVEX_SERIAL":""')" 1
same "state: this run is kept" "$(sed -n 2p "$state/metrics-state")" "unknown normal device=$img"

# Without a journal the change is not lost silently: it goes to standard error.
kill "$journald_pid"; wait "$journald_pid" 2>/dev/null
rm -f /run/systemd/journal/socket
printf 'korvex-watch-state 1\nfailing - device=%s\n' "$img" >"$state/metrics-state"
expect "metrics without a journal" 0 \
  "no journal takes the entry \"Disk $img (disk.img): health verdict changed from failing to unknown\"" \
  "$k" metrics --device "$img" --state-dir "$state"
# A state file of something else is said and written anew.
echo "not ours" >"$state/metrics-state"
expect "metrics over a foreign state file" 0 "is not a state file; it is written anew" \
  "$k" metrics --device "$img" --state-dir "$state"
same "state: written anew" "$(head -1 "$state/metrics-state")" "korvex-watch-state 1"
expect "metrics --state-dir empty" 2 "--state-dir names no folder" "$k" metrics --device "$img" --state-dir ""
expect "metrics --critical-temperature 5,5" 2 "--critical-temperature takes whole degrees" \
  "$k" metrics --device "$img" --critical-temperature 5,5
finish
