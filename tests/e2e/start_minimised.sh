#!/usr/bin/env bash
# "StartMinimised" under a real window manager: the clock can always be
# brought back. Without the tray icon, or with it but no tray on the
# desktop, it starts iconified with its taskbar entry, and activating that
# entry (what a taskbar click does) shows it. With a tray only the icon is
# shown; a left click on it shows the clock (still out of the taskbar) and
# the next one hides it again.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_openbox

# The start is over shortly after the autostart entry has been written.
started() {
  wait_for test -f "$AUTOSTART" || fail "$1: the start did not finish (no autostart entry)"
  sleep 1.5
  kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "$1: the program is gone"; }
}

for tray in 0 1; do
  echo "1.$tray no tray on the desktop, tray icon $tray"
  write_settings "Mute=1" "SystemTray=$tray" "StartMinimised=1"
  start_program
  started "tray icon $tray"
  wait_for clock_is Iconic || fail "tray icon $tray: the clock is $(clock_state), not iconified"
  in_taskbar || fail "tray icon $tray: the iconified clock has no taskbar entry"
  xdotool windowactivate "$(managed_clock)"
  wait_for clock_is Normal || fail "tray icon $tray: activating its taskbar entry did not show the clock"
  kill -TERM "$APP"
  expect_exit 0
  rm -f "$AUTOSTART"
done

echo "2. a tray"
write_settings "Mute=1" "SystemTray=1" "StartMinimised=1"
start_trayer
start_program
icon_embedded() { [ -n "$(tray_icon)" ]; }
wait_for icon_embedded || fail "the tray icon was not embedded in the tray"
started "with a tray"
ICON=$(tray_icon)
clock_is Withdrawn || fail "with a tray the clock is $(clock_state), not hidden"
xdotool mousemove --window "$ICON" 8 8 click 1
wait_for clock_is Normal || fail "a left click on the icon did not show the clock"
! in_taskbar || fail "the clock shown from the tray has a taskbar entry"
WIN=$(managed_clock)
eval "$(xdotool getwindowgeometry --shell "$WIN")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] \
  || fail "the clock was shown off the screen at $X,$Y (${WIDTH}x$HEIGHT)"
centre=$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))
[ "$centre" != "255,255,255" ] || fail "the clock window shows no clock at its centre"
# A second press within the double-click time would be a double click.
sleep 0.6
xdotool mousemove --window "$ICON" 8 8 click 1
wait_for clock_is Withdrawn || fail "a second left click on the icon did not hide the clock"
kill -TERM "$APP"
expect_exit 0
echo "ok: iconified with a taskbar entry without a tray, hidden with one; brought back each time"
