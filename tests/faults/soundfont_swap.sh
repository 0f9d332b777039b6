#!/usr/bin/env bash
# The soundfont changes while the clock runs, as removing the soundfont
# package that default-GM.sf2 pointed at does: the link now names another
# soundfont and the old file is gone. The quarter chime before the change
# and the half-hour chime after it are both heard on a PulseAudio null sink
# (the system's soundfont folder is a tmpfs of the test's own mount
# namespace; the local time jumps from after the first chime to just before
# the second).
FAULT_MOUNTS=1
source "$(dirname "$0")/faultlib.sh"
SF2=/usr/share/sounds/sf2
SOURCE=$SF2/TimGM6mb.sf2
SFSHIFT=${TOCSAL_BINARY_DIR:?}/tests/faults/sfshift
ONSETS=${TOCSAL_BINARY_DIR:?}/tests/e2e/e2e_onsets
need_faketime
can_mount || { echo "skipped: replacing $SF2 needs root and a mount namespace"; exit 77; }
[ -r "$SOURCE" ] || { echo "skipped: the timgm6mb-soundfont package is not installed"; exit 77; }
[ -x "$SFSHIFT" ] && [ -x "$ONSETS" ] || fail "the helpers $SFSHIFT and $ONSETS are not built"

# Two soundfonts with the same instruments; in the new one every sample
# lies 8 MB further into the sample data, behind silence: samples loaded
# by name from the new file with the old file's sample headers are silent.
mkdir -p "$W/sf"
cp "$SOURCE" "$W/sf/old.sf2"
"$SFSHIFT" "$SOURCE" "$W/sf/new.sf2" 8000000
mount_tmpfs "$SF2" 1m
ln -s "$W/sf/old.sf2" "$SF2/default-GM.sf2"

start_xvfb
start_pulse

grown() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 4096 ]; }
record() {  # file
  parecord -d ci.monitor --latency-msec=10 --file-format=wav "$1" >>"$W/parecord.log" 2>&1 &
  REC=$!
  PIDS+=($REC)
  wait_for grown "$1" || fail "parecord records nothing"
}
stop_recording() {
  kill -INT "$REC"
  wait "$REC" || true
}
# The local time is moment in the given number of seconds from now.
set_time() {  # "YYYY-MM-DD hh:mm:ss" seconds
  local offset=$(($(TZ=Europe/London date -d "$1" +%s) - $(date +%s) - $2))
  [ "$offset" -ge 0 ] && offset="+$offset"
  echo "$offset" >"$W/faketime"
}
onsets() {  # file: the count of onsets heard
  local a
  read -r -a a <<<"$("$ONSETS" "$1")" || true
  [ "${a[0]:-}" = data ] || fail "the recording $1 could not be read"
  echo $((${#a[@]} - 9))
}

record "$W/before.wav"
set_time "2026-12-18 15:15:00" 4
TZ=Europe/London FAKETIME_TIMESTAMP_FILE="$W/faketime" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=$FAKETIME_LIB start_program
wait_window
# The stroke rings out and the stream closes three seconds later, letting
# the samples go.
sleep 11
expect_running
stop_recording

ln -sfn "$W/sf/new.sf2" "$SF2/default-GM.sf2"
rm "$W/sf/old.sf2"

record "$W/after.wav"
set_time "2026-12-18 15:30:00" 3
sleep 9
expect_running
stop_recording
stop_program

before=$(onsets "$W/before.wav")
after=$(onsets "$W/after.wav")
[ "$before" -ge 1 ] || fail "the quarter chime before the change was not heard"
[ "$after" -ge 1 ] || fail "the half-hour chime after the change was silent"
echo "ok: soundfont swapped while running: $before onset(s) before the change, $after after it"
