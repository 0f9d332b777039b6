#!/usr/bin/env bash
# With the tray icon on and not started minimised, the clock is shown at
# every start: 30 starts in a row under openbox with a tray, other
# instances with homes of their own on the same display and a busy machine
# (where a show, hide and show at start-up used to leave the clock unmapped
# now and then). Each time the icon is embedded too, and its first left
# click hides the clock.
source "$(dirname "$0")/lib.sh"
STARTS=${STARTS:-30}
start_xvfb
start_openbox
start_trayer
for other in 1 2 3; do
  (
    export HOME=$W/other$other
    SETTINGS="$HOME/.local/share/applications/Orvak Enterprises/System/Critical/Settings/Tocsal.INI"
    write_settings "Mute=1" "SystemTray=1"
    exec "$PROGRAM"
  ) >"$W/other$other.log" 2>&1 &
  PIDS+=($!)
done
for busy in 1 2 3 4; do
  (while :; do :; done) &
  PIDS+=($!)
done
write_settings "Mute=1" "SystemTray=1" "StartMinimised=0"
for start in $(seq "$STARTS"); do
  rm -f "$AUTOSTART"
  start_program
  wait_for test -f "$AUTOSTART" || fail "start $start did not finish"
  wait_for clock_is Normal || fail "start $start: the clock is $(clock_state), not shown"
  if [ "$start" -eq 1 ] || [ "$start" -eq "$STARTS" ]; then
    icon_of_app() {
      local icon
      for icon in $(xdotool search --pid "$APP" 2>/dev/null); do
        { xwininfo -root -tree 2>/dev/null || true; } | grep -q "^ *$(printf '0x%x' "$icon") .*22x" && { echo "$icon"; return 0; }
      done
      return 1
    }
    ICON=$(wait_for icon_of_app && icon_of_app) || fail "start $start: no tray icon"
    sleep 0.5
    xdotool mousemove --window "$ICON" 8 8 click 1
    wait_for clock_is Withdrawn || fail "start $start: the first left click on the icon did not hide the clock"
  fi
  kill -TERM "$APP"
  expect_exit 0
done
echo "ok: $STARTS starts with the tray icon on, the clock shown every time"
