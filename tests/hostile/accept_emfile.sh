#!/usr/bin/env bash
# The clock out of descriptors while a later start waits on its channel:
# it does not spin, and answers once it has descriptors again.
source "$(dirname "$0")/hostilelib.sh"
need prlimit
# The sanitizers look at objects through a pipe of their own: out of
# descriptors they take sound objects for bad ones and end the program.
if grep -q '^TOCSAL_SANITIZE:BOOL=ON' "${TOCSAL_BINARY_DIR:-}/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: a sanitizer build cannot run out of descriptors"
  exit 77
fi
start_xvfb
write_settings "Mute=1" "SystemTray=0"
start_program
wait_window
sleep 1
# The lowest free descriptor number as the limit: the next accept fails.
lowest=$(ls "/proc/$APP/fd" | sort -n | awk 'BEGIN { n = 0 } $1 == n { n++ } END { print n }')
hard=$(prlimit --pid "$APP" --nofile --output HARD --noheadings)
prlimit --pid "$APP" --nofile="$lowest:$hard"
/usr/bin/python3 "$HERE/channel_client.py" ask "$LOCK" >/dev/null 2>&1 &
ASKER=$!
PIDS+=($ASKER)
sleep 0.5
before=$(cpu_ticks "$APP")
sleep 5
ticks=$(($(cpu_ticks "$APP") - before))
prlimit --pid "$APP" --nofile="$hard:$hard"
[ "$ticks" -le 100 ] || fail "the clock used $ticks CPU ticks in 5 s out of descriptors"
status=0
t0=$(now_ms)
wait "$ASKER" || status=$?
answered_ms=$(($(now_ms) - t0))
[ "$status" -eq 0 ] || fail "the waiting start was not answered once descriptors were there again"
kill -TERM "$APP"
expect_exit 0
echo "out of descriptors: $ticks CPU ticks in 5 s ($(getconf CLK_TCK) a second);" \
  "the waiting start answered $answered_ms ms after the limit rose"
