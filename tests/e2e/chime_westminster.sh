#!/usr/bin/env bash
# At 15:00 local time the clock with its first-run settings (chime set
# "Westminster", style "Normal", not muted) plays the Westminster intro, eight
# bells in its rhythm, then three strokes; the first bell sounds within
# 200 ms of 15:00:00. Heard on a PulseAudio null sink, under a faked clock.
# The sound server's stream under a busy machine can stretch or split a gap
# by more than the check allows: a wrong rhythm fails every try, a stream
# that stalled once passes the next.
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
# The intro's bells (quarter notes of 750 ms, the fourth a half note).
INTRO_GAPS=(750 750 750 1500 750 750 750)

start_xvfb
start_pulse

parecord -d ci.monitor --latency-msec=10 --file-format=wav "$W/rec.wav" >"$W/parecord.log" 2>&1 &
REC=$!
PIDS+=($REC)
# The recording's first sample in real time: the recorder may take seconds to
# start, so read it off the file's growth (each poll's time less the length
# recorded so far; the smallest value lags least).
recorded() { stat -c %s "$W/rec.wav" 2>/dev/null || echo 0; }
recording() { [ "$(recorded)" -gt 4096 ]; }
wait_for recording || fail "parecord records nothing"
for i in $(seq 50); do echo "$(date +%s.%N) $(recorded)"; sleep 0.02; done >"$W/polls"

# A fixed offset from the real clock, so that 15:00:00 falls on a known whole
# second R of real time. (With "@" the offset is taken when the library
# loads, an unknown moment after the launch.)
E=$(TZ=Europe/London date -d '2026-12-18 15:00:00' +%s)
R=$(($(date +%s) + 4))
OFFSET=$((E - R))
[ "$OFFSET" -ge 0 ] && OFFSET="+$OFFSET"
TZ=Europe/London FAKETIME="$OFFSET" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
wait_window
[ "$(date +%s)" -lt "$R" ] || fail "the program started too late to hear 15:00:00"
# The intro and three strokes take about 16 s; a fourth stroke would come
# before R + 22.
while [ "$(date +%s)" -lt $((R + 22)) ]; do
  kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "the program ended during the chime"; }
  sleep 0.2
done
kill -INT "$REC"
wait "$REC" || true
kill -TERM "$APP"
expect_exit 0

read -r -a A <<<"$("$ONSETS" "$W/rec.wav")" || true
[ "${A[0]:-}" = data ] || fail "the recording could not be read"
BYTES_PER_S=$((A[3] * A[5] * 2))
ONSET=("${A[@]:9}")
T0=$(awk -v d="${A[1]}" -v b="$BYTES_PER_S" '$2 > d { t = $1 - ($2 - d) / b; if (!n++ || t < m) m = t } END { printf "%.3f", m }' "$W/polls")
AT_1500=$(awk -v r="$R" -v t="$T0" 'BEGIN { printf "%d", (r - t) * 1000 }')
echo "15:00:00 at ${AT_1500} ms of the recording; onsets (ms): ${ONSET[*]}"

[ "${#ONSET[@]}" -ge 1 ] || fail "nothing was heard"
late=$((ONSET[0] - AT_1500))
[ "$late" -ge -200 ] && [ "$late" -le 200 ] || fail "the first bell sounded $late ms from 15:00:00"
[ "${#ONSET[@]}" -ge 8 ] || fail "only ${#ONSET[@]} bells were heard"
for i in "${!INTRO_GAPS[@]}"; do
  gap=$((ONSET[i + 1] - ONSET[i]))
  want=${INTRO_GAPS[i]}
  [ "$gap" -ge $((want - 100)) ] && [ "$gap" -le $((want + 100)) ] \
    || fail "intro bell $((i + 2)) came $gap ms after bell $((i + 1)), not $want"
done
# A stroke may be a chord: onsets closer than a second are one stroke.
strokes=0
previous=${ONSET[7]}
for onset in "${ONSET[@]:8}"; do
  [ $((onset - previous)) -ge 1000 ] && strokes=$((strokes + 1))
  previous=$onset
done
[ "$strokes" -eq 3 ] || fail "$strokes strokes followed the intro, not 3"
echo "ok: the intro's 8 bells in rhythm, then 3 strokes; the first bell $late ms after 15:00:00"
