#!/usr/bin/env bash
# The settings name a soundfont whose parse takes far longer than a
# soundfont should (60,000 presets, a quarter of a minute here): the clock
# keeps drawing while it loads, passes it over with one line after its few
# seconds, and chimes on time with the next soundfont. With 65,000 presets
# SIGTERM still ends the program at once, in the middle of the load.
# Presets stay below 65,536: the bag indices are 16 bits, and a font past
# them fails its parse within seconds instead of loading slowly.
source "$(dirname "$0")/hostilelib.sh"
need xwd pactl
# Seen in the sanitizer build: the crafted font's parse ended within the
# budget with FluidSynth's "Preset header indices not monotonic", so the
# slow load this checks did not happen there. The plain build runs it.
if grep -q '^TOCSAL_SANITIZE:BOOL=ON' "${TOCSAL_BINARY_DIR:-}/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: in a sanitizer build the crafted font does not load slowly"
  exit 77
fi
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "skipped: no soundfont in /usr/share/sounds/sf2"; exit 77; }
[ -x "$CRAFTSF2" ] || fail "the soundfont generator $CRAFTSF2 is not built"
"$CRAFTSF2" "$W/slow.sf2" 60000
"$CRAFTSF2" "$W/slower.sf2" 65000
start_xvfb
start_pulse

write_settings "Mute=0" "Quarter=1" "SystemTray=0" "StyleName=Normal" "ChimeName=Westminster" "SoundFont=$W/slow.sf2"
# Loaded five seconds before the chime: the start comes a little earlier.
start_program_before_chime 8
wait_window
start_redraw_watch "$WIN"
late=$(chime_late_ms 12)
sleep 1
stop_redraw_watch
pause=$(longest_pause)
[ "$late" != none ] || { cat "$W/program.log" >&2; fail "no chime was heard"; }
[ "$late" -le 1500 ] || fail "the chime came $late ms late"
[ "$pause" -le 2000 ] || fail "no redraw for $pause ms while the soundfont loaded"
said=$(grep -c 'slow.sf2 is passed over' "$W/program.log" || true)
[ "$said" -eq 1 ] || { cat "$W/program.log" >&2; fail "the slow soundfont was named $said times"; }
kill -TERM "$APP"
expect_exit 0
mv "$W/program.log" "$W/slow.log"

write_settings "Mute=0" "Quarter=1" "SystemTray=0" "StyleName=Normal" "ChimeName=Westminster" "SoundFont=$W/slower.sf2"
start_program_before_chime 7
wait_window
# Two seconds into the load.
while [ "$(date +%s)" -lt $((CHIME_AT - 3)) ]; do sleep 0.1; done
t0=$(now_ms)
kill -TERM "$APP"
expect_exit 0
ended_ms=$(($(now_ms) - t0))
[ "$ended_ms" -le 3000 ] || fail "SIGTERM took $ended_ms ms during the load"
echo "slow soundfont: 60,000 presets passed over with one line; the output opened $late ms from the chime's second;" \
  "longest pause between redraws $pause ms; with 65,000, SIGTERM two seconds into the load ended the program in $ended_ms ms"
