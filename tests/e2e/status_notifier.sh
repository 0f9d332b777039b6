#!/usr/bin/env bash
# The tray icon on a StatusNotifierItem desktop: a private session bus and a
# watcher with a host (tests/e2e/sni_watcher.py stands in for the desktop).
# The program registers its item there, the clock keeps out of the taskbar,
# the host's Activate toggles the clock, and its ContextMenu opens the tray
# menu at the point (where the host's click is, under the mouse).
source "$(dirname "$0")/lib.sh"
start_xvfb
start_openbox
start_sni_watcher

write_settings "Mute=1" "SystemTray=1" "StartMinimised=0"
start_program
wait_for test -s "$W/items" || { cat "$W/program.log" >&2; fail "no item was registered with the watcher"; }
wait_for clock_is Normal || fail "the clock is $(clock_state), not shown"
wait_for eval '! in_taskbar' || fail "the clock has a taskbar entry while its item is shown"
# The start adds, removes and adds the icon again: the item that counts is
# the last one registered.
sleep 1
ITEM=$(tail -n 1 "$W/items")

item_call() {  # method x y
  dbus-send --session --print-reply --dest="$ITEM" /StatusNotifierItem "org.kde.StatusNotifierItem.$1" \
    "int32:$2" "int32:$3" >>"$W/calls.log" 2>&1 || { cat "$W/calls.log" >&2; fail "$1 failed"; }
}
item_call Activate 5 5
wait_for clock_is Withdrawn || fail "Activate did not hide the clock (it is $(clock_state))"
item_call Activate 5 5
wait_for clock_is Normal || fail "a second Activate did not show the clock (it is $(clock_state))"

xdotool mousemove 300 400
item_call ContextMenu 300 400
menu_at() {
  local w X=0 Y=0 WIDTH=0
  for w in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
    [ "$w" = "$(managed_clock)" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(X|Y|WIDTH)=')"
    [ "$WIDTH" -ge 50 ] && [ $((X - 300)) -le 2 ] && [ $((300 - X)) -le 2 ] && [ $((Y - 400)) -le 2 ] && [ $((400 - Y)) -le 2 ] && return 0
  done
  return 1
}
wait_for menu_at || fail "ContextMenu did not open the tray menu at 300,400"
xdotool key Escape
kill -TERM "$APP"
expect_exit 0
echo "ok: item $ITEM registered; Activate hid and showed the clock; ContextMenu opened the menu at the point"
