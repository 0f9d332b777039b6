#!/usr/bin/env bash
# With "Strike on the Hour" ticked, the Westminster intro starts before
# 15:00 and the first stroke of three sounds within 50 ms of 15:00:00.
# Heard on a PulseAudio null sink, under a faked clock.
# TOCSAL_STRIKE_SET, TOCSAL_STRIKE_HOUR and TOCSAL_STRIKE_BELLS (the intro's
# strikes) hear another set or hour; TOCSAL_STRIKE_KEEP names a file that
# keeps the recording.
# A sound server's stream under a busy machine can run dry: a stroke off
# the hour fails every try, a stream that ran dry once passes the next.
source "$(dirname "$0")/lib.sh"
three_tries "$@"
need_hearing
SET=${TOCSAL_STRIKE_SET:-Westminster}
HOUR=${TOCSAL_STRIKE_HOUR:-15}
BELLS=${TOCSAL_STRIKE_BELLS:-8}
STROKES=$((HOUR % 12 == 0 ? 12 : HOUR % 12))

start_xvfb
start_pulse
write_settings "ChimeName=$SET" "StrikeOnTheHour=1"
start_recording
# Far enough ahead of the hour for the longest intro (19 s) to start after
# the program does.
start_program_at "2026-12-18 $HOUR:00:00" 24
wait_window
[ "$(date +%s)" -lt $((R - 20)) ] || fail "the program started too late for the intro"
# The first stroke and one more. Meanwhile the most the server held queued
# of the program's stream: one that keeps only a few ms runs dry whenever
# the program is held up for longer, however idle the machine.
QUEUED=0
while [ "$(date +%s)" -lt $((R + 6)) ]; do
  kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "the program ended during the chime"; }
  q=$(pactl list sink-inputs 2>/dev/null | awk '/Buffer Latency:/ { print int($3 / 1000); exit }')
  [ "${q:-0}" -le "$QUEUED" ] || QUEUED=$q
  sleep 0.2
done
stop_recording
kill -TERM "$APP"
expect_exit 0
[ -z "${TOCSAL_STRIKE_KEEP:-}" ] || cp "$W/rec.wav" "$TOCSAL_STRIKE_KEEP"

[ "$QUEUED" -ge 30 ] || fail "the server held at most $QUEUED ms of the program's stream"

read_onsets
AT_HOUR=$AT_R
echo "$HOUR:00:00 at ${AT_HOUR} ms of the recording; onsets (ms): ${ONSET[*]}"

[ "${#ONSET[@]}" -gt "$BELLS" ] || fail "only ${#ONSET[@]} onsets were heard"
first=$((ONSET[0] - AT_HOUR))
stroke=$((ONSET[BELLS] - AT_HOUR))
[ "$first" -lt -3000 ] || fail "the intro began $first ms from the hour, not before it"
# A stream that runs dry puts the rest of the chime late by about as much
# (the recording cannot tell exactly): a few ms are common even on a quiet
# machine, more than the check allows prove nothing either way.
read -r _ count silent <<<"$("$ONSETS" --dropouts "${ONSET[0]}" $((ONSET[BELLS] - 20)) "$W/rec.wav")"
[ "$silent" -le 50 ] || fail "the stream ran dry $count times ($silent ms) before the stroke, which came $stroke ms from the hour"
[ "$stroke" -ge -50 ] && [ "$stroke" -le 50 ] || fail "the first stroke sounded $stroke ms from $HOUR:00:00"
echo "ok: $SET, intro from $first ms, the first of $STROKES strokes $stroke ms after $HOUR:00:00 ($silent ms dry, up to $QUEUED ms queued)"
