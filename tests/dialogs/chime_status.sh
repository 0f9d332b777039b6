#!/usr/bin/env bash
# Choosing a chime set from the keyboard sounds it at once, and the chime
# list on the screen takes the colour of the chime's progress: pale yellow
# while it sounds, pale red for a chime that failed (no audio output), white
# again when it is over.
source "$(dirname "$0")/screenlib.sh"
start_xvfb
clear_of_quarter_hours
start_program
wait_window
open_settings
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
# The right end of the first row, left of the scroll bar and clear of any
# name.
x=$((X + 146)) y=$((Y + 30))
list_white() { [ "$(pixel "$x" "$y")" = "255,255,255" ]; }
list_white || fail "the idle list is $(pixel "$x" "$y"), not white"
keys Down
seen=""
for i in $(seq 100); do
  colour=$(pixel "$x" "$y")
  case $colour in 255,255,230 | 255,230,230) seen=$colour; break ;; esac
  sleep 0.1
done
[ -n "$seen" ] || fail "the chime list never showed the chime (last $colour)"
# A chime that sounds takes its intro and seven strokes; allow a minute.
for i in $(seq 600); do list_white && break; sleep 0.1; done
list_white || fail "the chime list stayed $(pixel "$x" "$y") after the chime"
close_settings
kill -TERM "$APP"
expect_exit 0
echo "ok: the chime list showed $seen during the chime and white after it"
