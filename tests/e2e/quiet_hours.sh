#!/usr/bin/env bash
# Quiet hours from 22:00 to 07:00, heard on a PulseAudio null sink under a
# faked clock: at 21:00 the hour sounds at full volume; at 23:00 it sounds
# at the night volume 30 (the curve's -17.4 dB, within 2 dB of the 21:00
# level) and not at all with the night volume silent; at 07:00, the end of
# the quiet hours, it sounds again. Each hour is a start of the program a
# few seconds before it, with the settings written first.
source "$(dirname "$0")/lib.sh"
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -r "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "skipped: no soundfont in /usr/share/sounds/sf2"; exit 77; }
need sox
# 10 log2(30 / 100): the chime volume's curve at 30.
NIGHT_30_DB=-17.4

start_xvfb
start_pulse

# The loudest 400 ms of what the clock plays from the given time, in dBFS
# ("-inf" for silence): the program starts three seconds before the hour
# and is heard for six seconds after it.
level_at() {
  local at=$1 night=$2
  write_settings "ChimeName=Westminster" "QuietFrom=22:00" "QuietTo=07:00" ${night:+"NightVolume=$night"}
  rm -f "$W/rec.wav"
  parecord -d ci.monitor --latency-msec=10 --file-format=wav "$W/rec.wav" >"$W/parecord.log" 2>&1 &
  local rec=$!
  PIDS+=($rec)
  wait_for sh -c "[ \$(stat -c %s '$W/rec.wav' 2>/dev/null || echo 0) -gt 4096 ]" || fail "parecord records nothing"
  TZ=Europe/London FAKETIME="@2026-12-18 $at" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
  wait_window
  sleep 9
  kill -INT "$rec"
  wait "$rec" || true
  kill -TERM "$APP"
  expect_exit 0
  sox "$W/rec.wav" -n stats -w 0.4 2>&1 | awk '/^RMS Pk dB/ { print $4 }'
}

L21=$(level_at 20:59:57 30)
L23=$(level_at 22:59:57 30)
L23_SILENT=$(level_at 22:59:57 "")
L07=$(level_at 06:59:57 "")
echo "loudest 400 ms, dBFS: 21:00 $L21; 23:00 at night volume 30 $L23; 23:00 silent $L23_SILENT; 07:00 $L07"

heard() { awk -v l="$1" 'BEGIN { exit !(l != "-inf" && l + 0 > -50) }'; }
heard "$L21" || fail "the 21:00 chime was not heard ($L21 dBFS)"
heard "$L07" || fail "the 07:00 chime was not heard ($L07 dBFS)"
heard "$L23" || fail "the 23:00 chime at night volume 30 was not heard ($L23 dBFS)"
awk -v l="$L23_SILENT" 'BEGIN { exit !(l == "-inf" || l + 0 < -70) }' ||
  fail "the 23:00 chime sounded in silent quiet hours ($L23_SILENT dBFS)"
DIFF=$(awk -v a="$L23" -v b="$L21" 'BEGIN { printf "%.1f", a - b }')
awk -v d="$DIFF" -v w="$NIGHT_30_DB" 'BEGIN { exit !(d >= w - 2 && d <= w + 2) }' ||
  fail "the 23:00 chime at night volume 30 lay $DIFF dB below the 21:00 one, not $NIGHT_30_DB"
echo "ok: 23:00 at night volume 30 is $DIFF dB below 21:00 (curve $NIGHT_30_DB); silent at 23:00 without it; 07:00 heard"
