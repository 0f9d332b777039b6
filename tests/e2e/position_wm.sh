#!/usr/bin/env bash
# Under a real window manager, which puts the clock in a frame of its own,
# with a tray running,
# the clock's place is kept across starts: a first start shows it where
# the program put it, the end saves that place though the clock was never
# moved, and the next start shows it there again.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_openbox
# A tray in the panel, as on most desktops: the clock then leaves the taskbar.
start_trayer

on_screen() {
  xwininfo -id "$(managed_clock)" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'
}
saved_place() { tr -d '\r' <"$SETTINGS" | awk -F= '$1 == "X" {x = $2} $1 == "Y" {y = $2} END {print x "," y}'; }

start_program
wait_for clock_is Normal || fail "the first start showed no clock"
# The toolkit's own idea of the place has gone wrong within seconds of the
# show, with the clock itself still where it was put.
sleep 3
first=$(on_screen)
[ "$first" != 0,0 ] || fail "the first start put the clock at 0,0, not where the program puts it"
kill -TERM "$APP"
expect_exit 0
[ "$(saved_place)" = "$first" ] || fail "the clock was at $first, the settings saved $(saved_place)"

start_program
wait_for clock_is Normal || fail "the second start showed no clock"
at_first_place() { [ "$(on_screen)" = "$first" ]; }
wait_for at_first_place || fail "the second start put the clock at $(on_screen), not at $first"
kill -TERM "$APP"
expect_exit 0
echo "ok: shown at $first under openbox, saved there and shown there again"
