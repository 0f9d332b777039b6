#!/usr/bin/env bash
# Started with standard input and error closed, the clock has them on the
# null device, so that what it has to say (here: that its later-start
# channel cannot be made, in a session without a private runtime folder)
# goes nowhere rather than into the display connection: it keeps drawing,
# and SIGTERM ends it. A second start, which cannot reach it, says so and
# ends with 1.
source "$(dirname "$0")/hostilelib.sh"
need xwd
start_xvfb
write_settings "Mute=1" "SystemTray=0"
# A runtime folder others may enter, and a link where the program's own
# fallback folder would be.
export XDG_RUNTIME_DIR=$W/open-runtime
mkdir -p -m 755 "$XDG_RUNTIME_DIR"
mkdir -p "$(dirname "$LOCK")"
ln -s /tmp "$(dirname "$LOCK")/Channel"
sh -c 'exec "$0" <&- 2>&-' "$PROGRAM" >"$W/program.log" &
APP=$!
PIDS+=($APP)
wait_window
for fd in 0 2; do
  target=$(readlink "/proc/$APP/fd/$fd")
  [ "$target" = /dev/null ] || fail "the clock's descriptor $fd is $target, not /dev/null"
done
start_redraw_watch "$WIN"
sleep 3
stop_redraw_watch
pause=$(longest_pause)
[ "$pause" -le 2000 ] || fail "no redraw for $pause ms"
second_start
[ "$SECOND_STATUS" -eq 1 ] || fail "a second start that reached nobody ended with $SECOND_STATUS"
grep -q 'no running clock answered' "$W/second.log" || { cat "$W/second.log" >&2; fail "the second start did not say why it ended"; }
kill -TERM "$APP"
expect_exit 0
echo "closed standard input and error: both on /dev/null; longest pause between redraws $pause ms;" \
  "a second start that could not reach the clock ended with 1 after $SECOND_MS ms, saying so; SIGTERM ended the clock with 0"
