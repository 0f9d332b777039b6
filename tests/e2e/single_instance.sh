#!/usr/bin/env bash
# A second start while the program runs ends at once with status 0 (asking
# the running clock, shown here already, to come into view), maps no
# window and writes nothing below the home folder; once the first has been
# killed outright, a new start runs and shows its clock.
source "$(dirname "$0")/lib.sh"
# Muted, so that the first instance writes no chime file meanwhile.
write_settings "Mute=1"
start_xvfb
start_program
FIRST=$APP
wait_window
COPY="$DATA/Accessories/Tocsal"
[ -x "$COPY" ] || fail "the first start left no program copy"
copy_before=$(stat -c '%i %y %s' "$COPY")
watch_maps
sleep 1
touch "$W/marker"
sleep 0.1

status=0
timeout 20 "$PROGRAM" >"$W/second.log" 2>&1 || status=$?
[ "$status" -ne 124 ] || fail "the second start did not end within 20 s"
[ "$status" -eq 0 ] || { cat "$W/second.log" >&2; fail "the second start ended with $status"; }
sleep 0.5
maps=$(maps_seen)
[ "$maps" -eq 0 ] || fail "the second start mapped $maps window(s)"
[ "$(stat -c '%i %y %s' "$COPY")" = "$copy_before" ] || fail "the second start touched the program copy"
changed=$(find "$HOME" -newer "$W/marker")
[ -z "$changed" ] || fail "the second start changed: $changed"
kill -0 "$FIRST" 2>/dev/null || fail "the first instance is gone"

kill -KILL "$FIRST"
wait "$FIRST" 2>/dev/null || true
start_program
wait_for sh -c "xdotool search --onlyvisible --pid $APP --class tocsal >/dev/null" \
  || fail "after the first was killed, a new start showed no window"
kill -TERM "$APP"
expect_exit 0
echo "ok: the second start ended with 0 after mapping nothing and writing nothing; a start after SIGKILL runs"
