#!/usr/bin/env bash
# At 15:00 local time the clock with its first-run settings (chime set
# "Westminster", style "Normal", not muted) plays the Westminster intro, eight
# bells in its rhythm, then three strokes; the first bell sounds within
# 200 ms of 15:00:00. Heard on a PulseAudio null sink, under a faked clock.
# The sound server's stream under a busy machine can stretch or split a gap
# by more than the check allows: a wrong rhythm fails every try, a stream
# that stalled once passes the next.
source "$(dirname "$0")/lib.sh"
three_tries "$@"
need_hearing
# The intro's bells (quarter notes of 750 ms, the fourth a half note).
INTRO_GAPS=(750 750 750 1500 750 750 750)

start_xvfb
start_pulse
start_recording
start_program_at "2026-12-18 15:00:00" 4
wait_window
[ "$(date +%s)" -lt "$R" ] || fail "the program started too late to hear 15:00:00"
# The intro and three strokes take about 16 s; a fourth stroke would come
# before R + 22.
while [ "$(date +%s)" -lt $((R + 22)) ]; do
  kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "the program ended during the chime"; }
  sleep 0.2
done
stop_recording
kill -TERM "$APP"
expect_exit 0

read_onsets
AT_1500=$AT_R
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
