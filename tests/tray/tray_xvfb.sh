#!/bin/bash
# The tray icon on a real X server with an XEmbed tray: the icon is embedded,
# a left click on it hides and shows the clock window, a right click opens
# the tray menu whose "E&xit" ends the program, an icon added before the tray
# starts is embedded once it does, and SIGTERM ends through the exit event.
# Usage: tray_xvfb.sh <demo program>
set -u
DEMO=$1
for tool in Xvfb xauth trayer xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

W=$(mktemp -d)
XVFB= TRAYER= APP=
stop() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null; }
cleanup() {
  stop "$APP"; stop "$TRAYER"; stop "$XVFB"
  rm -rf "$W"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- program output"; cat "$W/app.log" 2>/dev/null; exit 1; }

# Waits up to five seconds for a command to succeed.
wait_for() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$W/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
exec 3> "$W/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -wr > "$W/xvfb.log" 2>&1 & XVFB=$!
exec 3>&-
wait_for test -s "$W/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$W/display")"

start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
    --transparent false --SetDockType false > "$W/trayer.log" 2>&1 & TRAYER=$!
  wait_for sh -c 'xwininfo -root -tree | grep -q "\"panel\": (\"panel\" \"trayer\")"' || fail "trayer did not start"
}

start_app() {
  "$DEMO" > "$W/app.log" 2>&1 & APP=$!
  wait_for window_viewable || fail "the clock window did not come up"
}

# The program's window embedded in trayer's panel.
tray_icon() {
  xwininfo -root -tree | awk '
    /"panel": \("panel" "trayer"\)/ { inside = 1; depth = match($0, /[^ ]/); next }
    inside && match($0, /[^ ]/) <= depth { inside = 0 }
    inside && /\("tocsal" "org.example.Tocsal"\)/ { print $1; exit }'
}
icon_embedded() { [ -n "$(tray_icon)" ]; }

map_state() { xwininfo -name TrayDemo 2>/dev/null | awk '/Map State:/ { print $3 }'; }
window_viewable() { [ "$(map_state)" = IsViewable ]; }
window_unmapped() { [ "$(map_state)" = IsUnMapped ]; }
menu_open() { xwininfo -root -tree | grep -Eq '^     0x[0-9a-f]+ "org.example.Tocsal": \("tocsal" "org.example.Tocsal"\)'; }
out_of_taskbar() {
  xprop -name TrayDemo _NET_WM_STATE _NET_WM_WINDOW_TYPE | grep -Eq '_NET_WM_STATE_SKIP_TASKBAR|TYPE\(ATOM\) = _NET_WM_WINDOW_TYPE_UTILITY'
}
running() { kill -0 "$APP" 2>/dev/null; }
ended_with() {
  wait_for eval '! running' || fail "the program did not end"
  wait "$APP"; local code=$?; APP=
  [ "$code" -eq 0 ] || fail "the program ended with $code"
  grep -qx exit "$W/app.log" || fail "the exit event was not raised"
  [ "$(grep -cx exit "$W/app.log")" -eq 1 ] || fail "the exit event was raised more than once"
}

echo "1. icon, clicks and the menu's exit"
start_tray
start_app
wait_for icon_embedded || fail "the tray icon is not embedded in the tray"
ICON=$(tray_icon)
out_of_taskbar || fail "the clock window has a taskbar entry while the tray icon is shown"
xdotool mousemove --window "$ICON" 8 8 click 1
wait_for window_unmapped || fail "a left click on the icon did not hide the clock"
# A second press within the double-click time is a double click, which the
# icon ignores, as it always has.
sleep 0.6
xdotool mousemove --window "$ICON" 8 8 click 1
wait_for window_viewable || fail "a second left click on the icon did not show the clock"
out_of_taskbar || fail "the clock window came back with a taskbar entry"
xdotool mousemove --window "$ICON" 8 8 click 3
wait_for menu_open || fail "a right click on the icon did not open the tray menu"
xdotool key x
ended_with

echo "2. tray started after the program, then SIGTERM"
stop "$TRAYER"; TRAYER=
start_app
start_tray
wait_for icon_embedded || fail "the icon was not embedded once the tray started"
kill -TERM "$APP"
ended_with
echo "PASS"
