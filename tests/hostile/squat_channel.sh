#!/usr/bin/env bash
# Another user takes the channel's place before the clock starts: the
# clock still gets its channel, a second start brings the minimised clock
# back, and the squatter hears nobody.
source "$(dirname "$0")/hostilelib.sh"
need_other_user
need xev xwd
start_xvfb
start_openbox
write_settings "Mute=1" "SystemTray=0"
export TARGET_UID=$(id -u)
"${AS_NOBODY[@]}" /usr/bin/python3 "$HERE/channel_client.py" squat "$LOCK" >"$W/squat.log" 2>&1 &
PIDS+=($!)
wait_for grep -q "$(abstract_name)" "$W/squat.log" || fail "the squatter did not start"
start_program
wait_clock_shown
minimise_clock
second_start restored
start_redraw_watch "$(managed_clock)"
sleep 3
stop_redraw_watch
[ "$SECOND_STATUS" -eq 0 ] || { cat "$W/second.log" >&2; fail "the second start ended with $SECOND_STATUS"; }
[ "$RESTORED_MS" -ge 0 ] || fail "the second start left the clock $(clock_state)"
callers=$(grep -c '^caller' "$W/squat.log" || true)
[ "$callers" -eq 0 ] || fail "the squatter heard $callers caller(s)"
grep -q "^bound '$(channel_path)'" "$W/squat.log" && fail "the squatter could bind the channel's socket"
kill -TERM "$APP"
expect_exit 0
echo "squat: the squatter took the old abstract name, was refused the channel's socket and heard 0 callers;" \
  "second start exit $SECOND_STATUS in $SECOND_MS ms, clock restored after $RESTORED_MS ms," \
  "longest pause between redraws in the 3 s after $(longest_pause) ms"
