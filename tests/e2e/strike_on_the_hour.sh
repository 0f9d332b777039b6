#!/usr/bin/env bash
# With "Strike on the Hour" ticked, the Westminster intro starts before
# 15:00 and the first stroke of three sounds within 50 ms of 15:00:00.
# Heard on a PulseAudio null sink, under a faked clock.
# TOCSAL_STRIKE_SET, TOCSAL_STRIKE_HOUR and TOCSAL_STRIKE_BELLS (the intro's
# strikes) hear another set or hour; TOCSAL_STRIKE_KEEP names a file that
# keeps the recording.
# A sound server's stream under a busy machine can stall once: a stroke off
# the hour fails every try, a stall passes the next.
if [ -z "${TOCSAL_CHIME_TRY:-}" ]; then
  for try in 1 2 3; do
    TOCSAL_CHIME_TRY=$try bash "$0" "$@" && exit 0
    status=$?
    [ "$status" -eq 77 ] && exit 77
    echo "(try $try of 3 failed)"
  done
  exit 1
fi
source "$(dirname "$0")/lib.sh"
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
ONSETS=${TOCSAL_BINARY_DIR:-$(dirname "$PROGRAM")}/tests/e2e/e2e_onsets
[ -r "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "skipped: no soundfont in /usr/share/sounds/sf2"; exit 77; }
[ -x "$ONSETS" ] || fail "the onset tool $ONSETS is not built"
SET=${TOCSAL_STRIKE_SET:-Westminster}
HOUR=${TOCSAL_STRIKE_HOUR:-15}
BELLS=${TOCSAL_STRIKE_BELLS:-8}
STROKES=$((HOUR % 12 == 0 ? 12 : HOUR % 12))

start_xvfb
start_pulse
write_settings "ChimeName=$SET" "StrikeOnTheHour=1"

parecord -d ci.monitor --latency-msec=10 --file-format=wav "$W/rec.wav" >"$W/parecord.log" 2>&1 &
REC=$!
PIDS+=($REC)
# The recording's first sample in real time, read off the file's growth
# (each poll's time less the length recorded so far; the smallest lags least).
recorded() { stat -c %s "$W/rec.wav" 2>/dev/null || echo 0; }
recording() { [ "$(recorded)" -gt 4096 ]; }
wait_for recording || fail "parecord records nothing"
for i in $(seq 50); do echo "$(date +%s.%N) $(recorded)"; sleep 0.02; done >"$W/polls"

# The hour falls on a known whole second R of real time, far enough ahead
# for the longest intro (19 s) to start after the program does.
E=$(TZ=Europe/London date -d "2026-12-18 $HOUR:00:00" +%s)
R=$(($(date +%s) + 24))
OFFSET=$((E - R))
[ "$OFFSET" -ge 0 ] && OFFSET="+$OFFSET"
TZ=Europe/London FAKETIME="$OFFSET" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
wait_window
[ "$(date +%s)" -lt $((R - 20)) ] || fail "the program started too late for the intro"
# The first stroke and one more.
while [ "$(date +%s)" -lt $((R + 6)) ]; do
  kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "the program ended during the chime"; }
  sleep 0.2
done
kill -INT "$REC"
wait "$REC" || true
kill -TERM "$APP"
expect_exit 0
[ -z "${TOCSAL_STRIKE_KEEP:-}" ] || cp "$W/rec.wav" "$TOCSAL_STRIKE_KEEP"

read -r -a A <<<"$("$ONSETS" "$W/rec.wav")" || true
[ "${A[0]:-}" = data ] || fail "the recording could not be read"
BYTES_PER_S=$((A[3] * A[5] * 2))
ONSET=("${A[@]:9}")
T0=$(awk -v d="${A[1]}" -v b="$BYTES_PER_S" '$2 > d { t = $1 - ($2 - d) / b; if (!n++ || t < m) m = t } END { printf "%.3f", m }' "$W/polls")
AT_HOUR=$(awk -v r="$R" -v t="$T0" 'BEGIN { printf "%d", (r - t) * 1000 }')
echo "$HOUR:00:00 at ${AT_HOUR} ms of the recording; onsets (ms): ${ONSET[*]}"

[ "${#ONSET[@]}" -gt "$BELLS" ] || fail "only ${#ONSET[@]} onsets were heard"
first=$((ONSET[0] - AT_HOUR))
stroke=$((ONSET[BELLS] - AT_HOUR))
[ "$first" -lt -3000 ] || fail "the intro began $first ms from the hour, not before it"
[ "$stroke" -ge -50 ] && [ "$stroke" -le 50 ] || fail "the first stroke sounded $stroke ms from $HOUR:00:00"
echo "ok: $SET, intro from $first ms, the first of $STROKES strokes $stroke ms after $HOUR:00:00"
