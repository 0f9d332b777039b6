#!/usr/bin/env bash
# Minimised without the tray icon, under a real window manager: "Minimize"
# from the clock's menu iconifies the clock (WM_STATE Iconic) and keeps its
# taskbar entry, which brings it back; the window manager iconifying it by
# itself (as a taskbar does) is followed too, and a second start of the
# program brings the iconified clock back into view, ending with status 0.
source "$(dirname "$0")/lib.sh"
write_settings "Mute=1" "SystemTray=0" "StartMinimised=0"
start_xvfb
start_openbox
start_program
wait_for clock_is Normal || fail "the clock was not shown"
in_taskbar || fail "the clock has no taskbar entry"

# Restore is greyed while the clock is shown: the first entry that Down
# reaches is Minimize.
minimize_from_menu() {
  eval "$(xdotool getwindowgeometry --shell "$(managed_clock)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_for popup_open || fail "$1: a right click on the clock opened no menu"
  sleep 0.3
  xdotool key Down Return
  wait_for clock_is Iconic || fail "$1: Minimize left the clock $(clock_state), not iconified"
  in_taskbar || fail "$1: the iconified clock has no taskbar entry"
}

echo "1. Minimize from the menu, twice (the menu follows the restore by the taskbar entry)"
for round in first second; do
  minimize_from_menu "$round"
  xdotool windowactivate "$(managed_clock)"
  wait_for clock_is Normal || fail "$round: activating the taskbar entry did not bring the clock back"
  sleep 0.3
done

echo "2. iconified by the window manager, brought back by a second start"
xdotool windowminimize "$(managed_clock)"
wait_for clock_is Iconic || fail "the window manager could not iconify the clock"
sleep 0.5
status=0
timeout 20 "$PROGRAM" >"$W/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$W/second.log" >&2; fail "the second start ended with $status"; }
wait_for clock_is Normal || fail "the second start did not bring the clock back (it is $(clock_state))"
in_taskbar || fail "the clock came back without its taskbar entry"
kill -0 "$APP" 2>/dev/null || fail "the first instance is gone"

kill -TERM "$APP"
expect_exit 0
grep -q '^StartMinimised=0' "$SETTINGS" || fail "the settings were not saved"
echo "ok: iconified with a taskbar entry by the menu and by the window manager; restored by the entry and by a second start"
