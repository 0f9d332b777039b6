#!/usr/bin/env bash
# A dozen processes of another user flood the channel while second starts
# run: every second start brings the minimised clock back and ends with 0.
source "$(dirname "$0")/hostilelib.sh"
need_other_user
need xev xwd
start_xvfb
start_openbox
write_settings "Mute=1" "SystemTray=0"
start_program
wait_clock_shown
export TARGET_UID=$(id -u)
for i in $(seq 12); do
  "${AS_NOBODY[@]}" /usr/bin/python3 "$HERE/channel_client.py" flood "$LOCK" 60 >/dev/null 2>&1 &
  PIDS+=($!)
done
sleep 1
ROUNDS=10 restored=0 times=()
for round in $(seq $ROUNDS); do
  minimise_clock
  second_start restored
  if [ "$SECOND_STATUS" -eq 0 ] && [ "$RESTORED_MS" -ge 0 ]; then
    restored=$((restored + 1))
    times+=("$RESTORED_MS")
  else
    echo "round $round: exit $SECOND_STATUS, clock $(clock_state)" >&2
    cat "$W/second.log" >&2
  fi
done
start_redraw_watch "$(managed_clock)"
sleep 3
stop_redraw_watch
worst=$(printf '%s\n' "${times[@]}" | sort -n | tail -n 1)
[ "$restored" -eq "$ROUNDS" ] || fail "only $restored of $ROUNDS second starts restored the clock under the flood"
kill -TERM "$APP"
expect_exit 0
echo "flood: 12 processes of another user; $restored of $ROUNDS second starts restored the clock, slowest after $worst ms;" \
  "longest pause between redraws under the flood $(longest_pause) ms"
