#!/usr/bin/env bash
# Tocsal.exe's tray under Wine, on the Windows stage's display (no window
# manager; Wine's own "Wine System Tray" window shows the icon):
# - a right click on the icon opens the tray menu, with Restore greyed while
#   the clock is shown and Minimize greyed while it is hidden (a left click
#   on the icon hides it);
# - a later start brings the hidden clock back;
# - the menu's accelerator keys work: "x" chooses E&xit, which saves the
#   thirteen settings and removes the start-up shortcut;
# - the logon's end (WM_QUERYENDSESSION, then WM_ENDSESSION, sent as the
#   system sends them) ends the program the same way, saving the settings
#   and leaving the shortcut for the next logon.
#   tray_wine.sh TOCSAL_EXE SESSION_END_EXE
set -euo pipefail
exe=$1 session_end=$2
: "${DISPLAY:?needs the stage's display}" "${WINEPREFIX:?needs the stage's Wine prefix}"
work=$(mktemp -d /tmp/tocsal-traywine.XXXXXX)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  import -window root "$work/failed.png" 2>/dev/null && cp "$work/failed.png" "/tmp/tocsal-traywine-failed.png" || true
  echo "tray_wine: $*" >&2
  exit 1
}

appdata=$(timeout 60 wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
programs="$(timeout 60 winepath -u "$appdata" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs"
[ -d "$programs" ] || fail "no Start-menu Programs folder at $programs"
# Wine spells it "StartUp".
startup=$(find "$programs" -maxdepth 1 -iname startup -type d | head -n 1)
[ -n "$startup" ] || startup="$programs/StartUp"
settings="$programs/Orvak Enterprises/System/Critical/Settings"
ini="$settings/Tocsal.INI"
link="$startup/Tocsal.lnk"

wait_for() {  # seconds, then a command
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
tray_window() { xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1; }
tray_shown() { local w; w=$(tray_window); [ -n "$w" ] && viewable "$w"; }
program_windows() { xwininfo -root -tree | awk '/"tocsal.exe"/ && !/Default IME/ { print $1 }'; }
size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
# The clock: the program's square window of more than a few pixels.
clock_window() {
  local w width height
  for w in $(program_windows); do
    read -r width height <<<"$(size_of "$w")"
    if [ "$width" -gt 50 ] && [ "$width" -eq "$height" ]; then echo "$w"; return; fi
  done
}
clock_shown() { local w; w=$(clock_window); [ -n "$w" ] && viewable "$w"; }
clock_hidden() { ! clock_shown; }
# Shown where the settings file puts it: the file has been read.
clock_placed() {
  local w; w=$(clock_window)
  [ -n "$w" ] && viewable "$w" && xwininfo -id "$w" | grep -q 'Absolute upper-left X:  300'
}
# The open menu: a viewable window of the program taller than it is wide.
menu_window() {
  local w width height
  for w in $(program_windows); do
    viewable "$w" || continue
    read -r width height <<<"$(size_of "$w")"
    if [ "$height" -gt 150 ] && [ "$height" -gt "$width" ]; then echo "$w"; return; fi
  done
}
menu_open() { [ -n "$(menu_window)" ]; }
menu_closed() { ! menu_open; }
program_gone() { ! kill -0 "$pid" 2>/dev/null; }
placed_or_ended() { clock_placed || program_gone; }

click_icon() {  # button
  local w; w=$(tray_window)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 12)) $((Y + HEIGHT - 12)) click "$1"
}

# Whether a menu row holds dark (enabled) text: rows are about 16 pixels,
# the first starting below a 3-pixel border.
row_enabled() {  # shot, menu x, menu y, menu width, row
  local top=$(( $3 + 3 + 16 * $5 ))
  local dark
  dark=$(/usr/bin/convert "$1" -crop "$(( $4 - 8 ))x14+$(( $2 + 4 ))+$top" -colorspace gray -threshold 25% \
    -negate -format '%[fx:mean*w*h]' info:)
  [ "${dark%.*}" -gt 5 ]
}

open_menu_and_check_greying() {  # expected: "shown" or "hidden"
  click_icon 3
  wait_for 10 menu_open || fail "no tray menu opened on a right click on the icon"
  sleep 0.5
  local menu; menu=$(menu_window)
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  import -window root "$work/menu.png"
  if [ "$1" = shown ]; then
    ! row_enabled "$work/menu.png" "$X" "$Y" "$WIDTH" 0 || fail "Restore is not greyed while the clock is shown"
    row_enabled "$work/menu.png" "$X" "$Y" "$WIDTH" 1 || fail "Minimize is greyed while the clock is shown"
  else
    row_enabled "$work/menu.png" "$X" "$Y" "$WIDTH" 0 || fail "Restore is greyed while the clock is hidden"
    ! row_enabled "$work/menu.png" "$X" "$Y" "$WIDTH" 1 || fail "Minimize is not greyed while the clock is hidden"
  fi
}

start() {
  mkdir -p "$settings"
  printf '[Settings]\r\nSize=50\r\nMute=1\r\nX=300\r\nY=200\r\nSystemTray=1\r\n' >"$ini"
  rm -f "$link"
  timeout 120 wine "$exe" >"$work/program.log" 2>&1 &
  pid=$!
  # The start adds, removes and adds the icon again before it reads the
  # settings file, which places the clock: only then is the tray settled.
  wait_for 60 placed_or_ended
  if program_gone && grep -q 'cannot show the clock yet' "$work/program.log"; then
    echo "tray_wine: this Tocsal.exe has no message loop yet"
    exit 77
  fi
  clock_placed || fail "the clock is not shown where the settings put it: $(cat "$work/program.log")"
  wait_for 10 tray_shown || fail "no tray icon in Wine's system tray"
  wait_for 30 test -f "$link" || fail "no start-up shortcut $link"
}

ended() {  # seconds
  wait_for "$1" program_gone || fail "the program did not end"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.log")"
}

check_settings() {
  [ -f "$ini" ] || fail "no settings file"
  local keys
  keys=$(sed -n 's/\r$//; s/^\([A-Za-z]*\)=.*/\1/p' "$ini" | sort | tr '\n' ' ')
  [ "$keys" = "AllowDrag ChimeName DialName EnhancedHands Mute OnTop Quarter Size StartMinimised StyleName SystemTray X Y " ] ||
    fail "the settings file holds: $keys"
  grep -q '^SystemTray=1' "$ini" && grep -q '^X=300' "$ini" && grep -q '^Size=50' "$ini" ||
    fail "the settings were not kept: $(cat "$ini")"
}

# --- The menu, its greying and Exit by its accelerator key.
start
open_menu_and_check_greying shown
xdotool key Escape
wait_for 10 menu_closed || fail "Escape left the menu open"
click_icon 1
wait_for 20 clock_hidden || fail "a left click on the icon did not hide the clock"
open_menu_and_check_greying hidden
xdotool key Escape
wait_for 10 menu_closed || fail "Escape left the menu open"
# A later start brings the hidden clock back into view and ends at once.
timeout 60 wine "$exe" >"$work/second.log" 2>&1 || fail "the later start ended with status $?: $(cat "$work/second.log")"
wait_for 20 clock_shown || fail "a later start did not bring the clock back"
kill -0 "$pid" 2>/dev/null || fail "the running program ended on a later start"
rm -f "$ini"
click_icon 3
wait_for 10 menu_open || fail "no tray menu opened on a right click on the icon"
xdotool key x
ended 30
check_settings
[ ! -e "$link" ] || fail "Exit left the start-up shortcut"

# --- The logon's end.
start
rm -f "$ini"
out=$(timeout 60 wine "$session_end" 2>/dev/null | tr -d '\r')
grep -q 'may-end=1' <<<"$out" || fail "the program did not let the logon end: $out"
ended 30
check_settings
[ -e "$link" ] || fail "the logon's end removed the start-up shortcut"
echo "tray_wine: menu, greying, later start, Exit and the logon's end as expected"
