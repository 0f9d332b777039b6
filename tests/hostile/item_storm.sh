#!/usr/bin/env bash
# A thousand Activate calls on the tray item at once: the clock is shown
# or hidden once a tick at most, makes no window for each call, and
# answers a later start at once afterwards.
source "$(dirname "$0")/hostilelib.sh"
need xev
start_xvfb
start_openbox
start_sni_watcher

write_settings "Mute=1" "SystemTray=1" "StartMinimised=0"
start_program
wait_for test -s "$W/items" || { cat "$W/program.log" >&2; fail "no item was registered with the watcher"; }
wait_clock_shown
sleep 1
ITEM=$(tail -n 1 "$W/items")
xev -root -event substructure >"$W/root.log" 2>&1 &
PIDS+=($!)
sleep 0.5
read -r answered storm_ms < <(/usr/bin/python3 "$HERE/item_storm.py" "$ITEM" 1000)
sleep 0.5
made=$(grep -c '^CreateNotify' "$W/root.log" || true)
[ "$answered" -eq 1000 ] || fail "only $answered of 1000 Activate calls were answered"
[ "$made" -le 50 ] || fail "the storm made $made windows"
t0=$(now_ms)
/usr/bin/python3 "$HERE/channel_client.py" ask "$LOCK" || fail "a later start was not answered after the storm"
ask_ms=$(($(now_ms) - t0))
wait_clock_shown
start_redraw_watch "$WIN"
sleep 3
stop_redraw_watch
[ "$ask_ms" -le 2000 ] || fail "a later start waited $ask_ms ms after the storm"
kill -TERM "$APP"
expect_exit 0
echo "item storm: 1000 Activate calls answered in $storm_ms ms; $made windows made; a later start answered" \
  "$ask_ms ms after; longest pause between redraws after it $(longest_pause) ms"
