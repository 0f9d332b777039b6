#!/usr/bin/env bash
# No tray host. With the tray icon switched on the program still starts and
# shows its clock. Started minimised as well, it is iconified with its
# taskbar entry (nothing else could bring it back) until a tray comes up;
# then its icon appears there without a restart, the taskbar entry goes,
# and a click on the icon shows the clock.
source "$(dirname "$0")/faultlib.sh"
need trayer
start_xvfb
start_openbox

# The clock window (not the icon, nor a menu): a visible window of the
# program at least 100 pixels wide. Its id goes to WIN.
clock_shown() {
  local id
  for id in $(xdotool search --onlyvisible --class tocsal 2>/dev/null || true); do
    WIN=$id
    window_geometry
    [ "$WIDTH" -ge 100 ] && return 0
  done
  return 1
}

seed_settings "${DEFAULT_SEED[@]/SystemTray=0/SystemTray=1}"
cp "$SETTINGS" "$W/seed.ini"
start_program
wait_for clock_is Normal || fail "the clock is $(clock_state), not shown"
clock_shown || fail "the clock is not shown"
stop_program
expect_complete
[ "$(settings_values "$SETTINGS")" = "$(settings_values "$W/seed.ini")" ] || fail "the saved values differ from the ones read"
echo "ok: tray icon on without a tray: the clock was shown, the settings saved as read"

seed_settings "${DEFAULT_SEED[@]/Start*/StartMinimised=1}"
sed -i 's/^SystemTray=0/SystemTray=1/' "$SETTINGS"
start_program
sleep 2
expect_running
wait_for clock_is Iconic || fail "started minimised without a tray, the clock is $(clock_state), not iconified"
in_taskbar || fail "the iconified clock has no taskbar entry"
trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
  --transparent false --SetDockType false >"$W/trayer.log" 2>&1 &
PIDS+=($!)
for i in $(seq 50); do ICON=$(tray_icon); [ -n "$ICON" ] && break; sleep 0.1; done
[ -n "$ICON" ] || fail "the icon did not appear in the tray that came up later"
wait_for clock_is Withdrawn || fail "with the tray there, the minimised clock is $(clock_state), not hidden in the tray"
xdotool mousemove --window "$ICON" 8 8 click 1
for i in $(seq 50); do clock_shown && break; sleep 0.1; done
clock_shown || fail "a click on the icon did not show the clock"
! in_taskbar || fail "the clock shown from the tray has a taskbar entry"
stop_program
expect_complete
echo "ok: started minimised without a tray: iconified until a tray came up, then hidden with its icon there, which showed the clock"
