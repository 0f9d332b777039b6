#!/usr/bin/env bash
# The settings name a soundfont whose sample headers point past its end:
# it loads, but sounds nothing. It is passed over with one line for the
# next soundfont, and the chime is heard.
source "$(dirname "$0")/hostilelib.sh"
need xwd pactl parecord sox
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "skipped: no soundfont in /usr/share/sounds/sf2"; exit 77; }
[ -x "$CRAFTSF2" ] || fail "the soundfont generator $CRAFTSF2 is not built"
"$CRAFTSF2" "$W/silent.sf2" 1 past-end 520
start_xvfb
start_pulse
parecord -d ci.monitor --file-format=wav "$W/rec.wav" >"$W/parecord.log" 2>&1 &
REC=$!
PIDS+=($REC)
write_settings "Mute=0" "Quarter=1" "SystemTray=0" "StyleName=Normal" "ChimeName=Westminster" "SoundFont=$W/silent.sf2"
start_program_before_chime 7
wait_window
late=$(chime_late_ms 12)
# The output may open some seconds ahead of the chime: heard until the
# chime's first notes are in.
while [ "$(now_ms)" -lt $(((CHIME_AT + 4) * 1000)) ]; do sleep 0.1; done
kill -INT "$REC"
wait "$REC" || true
[ "$late" != none ] || { cat "$W/program.log" >&2; fail "no chime was played"; }

peak=$(sox "$W/rec.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' || fail "the chime was silent (peak $peak)"
lines=$(wc -l <"$W/program.log")
grep -q 'silent.sf2 is passed over' "$W/program.log" || { cat "$W/program.log" >&2; fail "the silent soundfont was not named"; }
[ "$lines" -le 3 ] || { head -n 20 "$W/program.log" >&2; fail "$lines lines on standard error"; }
kill -TERM "$APP"
expect_exit 0
echo "silent soundfont: passed over with $lines line(s) on standard error; the output opened $late ms from the chime's second" \
  "with a peak of $peak"
