#!/usr/bin/env bash
# Twenty thousand requests of the same user in a burst: the clock is
# brought into view once a tick at most, keeps drawing, and can be
# minimised as soon as the burst is over.
source "$(dirname "$0")/hostilelib.sh"
need xev xwd
start_xvfb
start_openbox
write_settings "Mute=1" "SystemTray=0"
start_program
wait_clock_shown
sleep 1
rss_before=$(rss_kb "$APP")
xev -id "$WIN" -event structure >"$W/configure.log" 2>&1 &
PIDS+=($!)
start_redraw_watch "$WIN"
sleep 0.5
t0=$(now_ms)
/usr/bin/python3 "$HERE/channel_client.py" burst "$LOCK" 20000 >"$W/burst.log"
burst_ms=$(($(now_ms) - t0))
sleep 1
stop_redraw_watch
configures=$(grep -c '^ConfigureNotify' "$W/configure.log" || true)
per_second=$((configures * 1000 / (burst_ms + 1000)))
rss_after=$(rss_kb "$APP")
# Done with the burst, the clock stays where the user puts it.
minimise_clock
sleep 1
clock_is Iconic || fail "the clock came back by itself after the burst"
[ "$per_second" -le 60 ] || fail "$per_second ConfigureNotify a second during the burst"
pause=$(longest_pause)
[ "$pause" -le 2500 ] || fail "no redraw for $pause ms during the burst"
kill -TERM "$APP"
expect_exit 0
echo "burst: $(cat "$W/burst.log") requests in $burst_ms ms; $configures ConfigureNotify ($per_second a second);" \
  "longest pause between redraws $pause ms; minimised within a second after it; RSS $rss_before -> $rss_after kB"
