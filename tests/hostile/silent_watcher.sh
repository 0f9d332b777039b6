#!/usr/bin/env bash
# A StatusNotifierWatcher on the session bus that takes every call and
# never answers: the clock asked to sit in the tray still maps within
# seconds, and a second start ends at once without a word to the bus.
source "$(dirname "$0")/hostilelib.sh"
start_xvfb
start_openbox
start_sni_watcher --silent

write_settings "Mute=1" "SystemTray=1" "StartMinimised=0"
t0=$(now_ms)
start_program
for i in $(seq 150); do clock_is Normal && break; sleep 0.1; done
start_ms=$(($(now_ms) - t0))
clock_is Normal || { cat "$W/program.log" >&2; fail "the clock was not shown within 15 s"; }
[ "$start_ms" -le 5000 ] || fail "the clock took $start_ms ms to show"
WIN=$(managed_clock)
start_redraw_watch "$WIN"
minimise_clock
second_start restored
sleep 2
stop_redraw_watch
[ "$SECOND_STATUS" -eq 0 ] || { cat "$W/second.log" >&2; fail "the second start ended with $SECOND_STATUS"; }
[ "$SECOND_MS" -le 3000 ] || fail "the second start took $SECOND_MS ms"
[ "$RESTORED_MS" -ge 0 ] || fail "the second start left the clock $(clock_state)"
kill -TERM "$APP"
expect_exit 0
echo "silent watcher: the clock was shown $start_ms ms after its start; a second start ended with 0 in $SECOND_MS ms" \
  "and the clock was restored after $RESTORED_MS ms; longest pause between redraws $(longest_pause) ms"
